// The single-instance marker: held for the life of the process that made
// it, released by the system when that process dies, whatever way it ends.
#include "platform/system/named_event.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/support/other_user.h"
#include "tests/support/permission_checks.h"
#include "tests/support/shared_folders.h"
#include "tests/support/temp_dir.h"

namespace {

// The markers' locks in the user's folder that no environment moves go when
// the test program ends.
const test::SharedPrivateFolders shared("marker-");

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

// Whatever stands where the program folder's lock file goes, and whoever may
// open it, two starts in that folder with two runtime folders still meet.
TEST(NamedEvent, AProgramFolderWhoseLockFileCannotBeOpenedStillHoldsOne) {
  const struct {
    const char* what;
    // Makes the shape; false when this user cannot.
    std::function<bool(const std::string& folder, const std::string& lockFile)> make;
    bool permissionsApply;  // as for a user without root's override
  } cases[] = {
      {"a folder", [](const std::string&, const std::string& f) { return mkdir(f.c_str(), 0700) == 0; }, false},
      {"a dangling link",
       [](const std::string& d, const std::string& f) { return symlink((d + "/nowhere").c_str(), f.c_str()) == 0; },
       false},
      {"a link to a file",
       [](const std::string& d, const std::string& f) {
         test::Put(d + "/real.lock", "");
         return symlink((d + "/real.lock").c_str(), f.c_str()) == 0;
       },
       false},
      {"a read-only program folder",
       [](const std::string& d, const std::string&) { return chmod(d.c_str(), 0555) == 0; }, true},
      {"another user's lock file (left by a run as root)",
       [](const std::string&, const std::string& f) {
         test::Put(f, "");
         return chmod(f.c_str(), 0600) == 0 && test::GiveToAnotherUser(f);
       },
       true},
  };
  std::string notMade;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "marker-shape-" + std::to_string(&c - cases);
    test::TempDir program, runtime, otherRuntime;
    if (!c.make(program.Path(), program.File("." + name + ".lock"))) {
      notMade += std::string(" ") + c.what;
      continue;
    }
    setenv("ASSISTANT_PROGRAM_DIR", program.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    std::optional<test::PermissionChecks> checks;
    if (c.permissionsApply) checks.emplace();
    const pid_t holder = HoldInChild(name.c_str());
    ASSERT_GT(holder, 0) << "the first start runs";
    setenv("XDG_RUNTIME_DIR", otherRuntime.Path().c_str(), 1);
    EXPECT_NE(sys::OpenNamedEvent(name), 0) << "the second start meets the first";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    checks.reset();
    chmod(program.Path().c_str(), 0700);
  }
  if (!notMade.empty()) GTEST_SKIP() << "not made here:" << notMade << " (" << test::kGivingAwayNeedsRoot << ")";
}

}  // namespace
