#pragma once
// Places shared by the engine and its SDK.
#include <string>

namespace engine {

// The socket both sides use: ASSISTANT_ENGINE_SOCKET, or engine.sock in a
// folder of this user only ($XDG_RUNTIME_DIR/assistant-engine, else
// /tmp/assistant-engine-<uid>), created 0700 when `create`. Empty when that
// folder is not safe (another owner, other users may enter, a symlink).
std::string SocketPath(bool create);

// The directory of the running executable.
std::string ProgramDir();

}  // namespace engine
