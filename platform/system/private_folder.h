// A folder that only this user can reach, for the single-instance lock and
// the program's temporary files.
#pragma once
#include <string>

namespace sys {

// A real folder (not a symbolic link) owned by this user with mode 0700.
bool IsPrivateFolder(const std::string& dir);

// $XDG_RUNTIME_DIR when it is private; otherwise the first private one of
// <base>/assistant-<uid>, <base>/assistant-<uid>-1, ... -15, a missing one
// made 0700 on the way. Every start walks the same names in the same order,
// so two starts meet in the same folder even when another user has taken
// the first names. Empty when none of them is private.
std::string PrivateFolder(const std::string& base = "/tmp");

// The same, but where no environment can move it: /run/user/<uid> when it is
// private, else the series under `base`.
std::string OwnFolder(const std::string& base = "/tmp");

}  // namespace sys
