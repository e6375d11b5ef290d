// Whether the user may administer this machine.
#pragma once
#include <string>
#include <vector>

namespace sys {

// True for root, or for a member of a group that may become root
// ("sudo", "wheel" or "admin").
bool IsUserAnAdmin();
// The same decision for a user id and the names of its groups.
bool IsAdministratorAccount(unsigned uid, const std::vector<std::string>& groups);

}  // namespace sys
