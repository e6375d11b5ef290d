// Files and folders of another user, for the cases about what is not the
// running user's own.
#pragma once
#include <sys/types.h>

#include <string>

namespace test {

// A user other than the one running the tests, and not root (whom the
// program trusts): nobody unless that is who runs them, else another user
// the system knows, else an id nobody uses.
struct OtherUser {
  uid_t uid;
  gid_t gid;
};
OtherUser AnotherUser();

// Gives `path` itself (a link is not followed) to AnotherUser(); false when
// this process may not, as only root may.
bool GiveToAnotherUser(const std::string& path);

// Why a case that could not give a file away skips.
inline constexpr char kGivingAwayNeedsRoot[] = "giving a file to another user needs root: not tested";

}  // namespace test
