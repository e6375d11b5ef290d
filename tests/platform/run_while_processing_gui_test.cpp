// Work run while messages are processed: when the message loop ends first
// (the program is ending), the work is asked to end and then waited for;
// work that ends first is not asked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/runtime/app.h"
#include "tests/support/gui_app.h"

namespace {

TEST(RunWhileProcessing, EndingLoopAsksTheWorkToEnd) {
  // The program's own kind of application: the runtime takes it for one.
  test_support::EnsureGuiApplication();
  struct Case {
    const char* name;
    bool loopEndsFirst;
  };
  for (const Case& c : {Case{"loop ends first", true}, Case{"work ends first", false}}) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stop{false};
    bool asked = false, workEnded = false, returned = false;
    QTimer::singleShot(0, [&] {
      // Runs inside the loop below, as a last window closing would.
      if (c.loopEndsFirst) QTimer::singleShot(0, [] { QCoreApplication::quit(); });
      rt::RunWhileProcessing(
          [&] {
            // Bounded, so that work never asked fails the test instead of hanging it.
            for (int i = 0; c.loopEndsFirst && !stop && i < 3000; ++i)
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            workEnded = stop || !c.loopEndsFirst;
          },
          [&] {
            asked = true;
            stop = true;
          });
      returned = true;
      QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_EQ(asked, c.loopEndsFirst);
    EXPECT_TRUE(workEnded);
  }
}

}  // namespace
