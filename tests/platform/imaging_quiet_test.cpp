// A damaged picture makes its decoding library speak; what it says goes to
// the trace and nothing reaches the standard error.
#include <gtest/gtest.h>

#include "platform/imaging/image.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/trace_capture.h"

namespace {

const test::TraceCapture trace;

TEST(ImagingQuiet, LibraryMessagesGoToTheTraceNotTheStandardError) {
  for (const test::NamedPicture& p : test::DamagedPictures()) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(img::CheckHeader(p.bytes));
    const std::size_t mark = trace.Mark();
    EXPECT_EQ(test::StandardErrorOf([&] {
                img::Image image;
                image.DecodeFromBin(p.bytes);
              }),
              "");
    EXPECT_NE(trace.Since(mark).find("picture " + p.library + ": "), std::string::npos) << trace.Since(mark);
  }
}

}  // namespace
