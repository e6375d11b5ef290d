#pragma once
// Places shared by the engine and its SDK.
#include <string>

namespace engine {

// The socket both sides use: ASSISTANT_ENGINE_SOCKET, or engine.sock in a
// folder of this user only: $XDG_RUNTIME_DIR/assistant-engine, else
// /tmp/assistant-engine-<uid> (see SocketFolder). Empty when there is none.
std::string SocketPath(bool create);

// The folder `name` in parent when it is safe (a folder, not a link, this
// user's, closed to others); made 0700 when `create` and missing. When it
// is not safe (another user made it first), a folder of ours named
// name + ".XXXXXX" in parent, the first in name order, made when `create`
// and none is there: both sides find the same one.
std::string SocketFolder(const std::string& parent, const std::string& name, bool create);

// The directory of the running executable.
std::string ProgramDir();

}  // namespace engine
