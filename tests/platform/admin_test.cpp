#include "platform/system/admin.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Admin, RootOrAGroupThatMayBecomeRoot) {
  const struct {
    unsigned uid;
    std::vector<std::string> groups;
    bool admin;
  } cases[] = {
      {0, {}, true},
      {0, {"users"}, true},
      {1000, {"users", "sudo"}, true},
      {1000, {"wheel"}, true},
      {1000, {"admin"}, true},
      {1000, {"users", "audio", "adm"}, false},  // adm reads logs, nothing more
      {1000, {"sudoers", "Sudo"}, false},
      {1000, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::IsAdministratorAccount(c.uid, c.groups), c.admin) << c.uid;
}

TEST(Admin, RootIsAnAdministrator) {
  if (geteuid() != 0) GTEST_SKIP() << "not running as root";
  EXPECT_TRUE(sys::IsUserAnAdmin());
}

}  // namespace
