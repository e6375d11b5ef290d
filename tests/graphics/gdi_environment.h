// GDI+ runs for the whole test program, as the toolkit layer runs it for the
// assistant.
#pragma once
#include <gtest/gtest.h>

#include "platform/gdiplus/startup.h"
#include "graphics/gdi_object.h"

// A test program that lays text out keeps GDI+ running to its end:
// GdiplusShutdown ends fontconfig, and fontconfig aborts when pango's and
// cairo's font caches still hold its data, as they do after text was laid out.
class GdiEnvironment : public ::testing::Environment {
 public:
  explicit GdiEnvironment(bool shutDown = true) : shutDown_(shutDown) {}
  void SetUp() override { ASSERT_TRUE(gdiplus::Startup()); }
  void TearDown() override {
    if (shutDown_) gdiplus::Shutdown();
  }

 private:
  bool shutDown_;
};

// A status no GDI+ call returns, to see whether an operation stored one.
constexpr std::int32_t kUntouched = 12345;
