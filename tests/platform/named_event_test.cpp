// The single-instance marker: held for the life of the process that made
// it, released by the system when that process dies, whatever way it ends.
#include "platform/system/named_event.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

// A child process that takes the marker, tells the parent, and waits.
pid_t HoldInChild(const char* name) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    bool ok = sys::OpenNamedEvent(name) == 0 && sys::CreateNamedEvent(name) != 0;
    char c = ok ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  (void)!read(ready[0], &c, 1);
  close(ready[0]);
  return c == 'y' ? pid : -1;
}

TEST(NamedEvent, AnotherLivingHolderIsSeenUntilItDies) {
  test::TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  setenv("ASSISTANT_PROGRAM_DIR", dir.Path().c_str(), 1);
  pid_t holder = HoldInChild("marker-a");
  ASSERT_GT(holder, 0);
  EXPECT_NE(sys::OpenNamedEvent("marker-a"), 0);
  EXPECT_EQ(sys::OpenNamedEvent("marker-b"), 0);  // another name is free

  kill(holder, SIGKILL);  // a crash leaves no marker behind
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(sys::OpenNamedEvent("marker-a"), 0);
  EXPECT_NE(sys::CreateNamedEvent("marker-a"), 0);
  // This process holds it now; a look-up here does not see itself as another.
  EXPECT_EQ(sys::OpenNamedEvent("marker-a"), 0);
}

// Whatever runtime folder each start is given, two in one program folder
// meet; starts in other program folders with other runtime folders do not.
TEST(NamedEvent, OneProgramFolderHoldsOneWhateverTheRuntimeFolder) {
  test::TempDir program, otherProgram, runtime, otherRuntime;
  setenv("ASSISTANT_PROGRAM_DIR", program.Path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  pid_t holder = HoldInChild("marker-c");
  ASSERT_GT(holder, 0);
  const struct {
    const char* what;
    const std::string* program;
    const char* runtime;  // null: not set
    bool seen;
  } cases[] = {
      {"the same folders", &program.Path(), runtime.Path().c_str(), true},
      {"no runtime folder", &program.Path(), nullptr, true},
      {"an empty runtime folder", &program.Path(), "", true},
      {"another runtime folder", &program.Path(), otherRuntime.Path().c_str(), true},
      {"another program and runtime folder", &otherProgram.Path(), otherRuntime.Path().c_str(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("ASSISTANT_PROGRAM_DIR", c.program->c_str(), 1);
    if (c.runtime)
      setenv("XDG_RUNTIME_DIR", c.runtime, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(sys::OpenNamedEvent("marker-c") != 0, c.seen);
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

}  // namespace
