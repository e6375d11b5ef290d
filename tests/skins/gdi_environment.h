// GDI+ runs for the whole test program, as the toolkit layer runs it for the
// assistant.
#pragma once
#include <gtest/gtest.h>

#include "platform/gdiplus/startup.h"
#include "skins/gdi_object.h"

class GdiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(gdiplus::Startup()); }
  void TearDown() override { gdiplus::Shutdown(); }
};

inline ::testing::Environment* const kGdiEnvironment = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);

// A status no GDI+ call returns, to see whether an operation stored one.
constexpr std::int32_t kUntouched = 12345;
