#pragma once
// The engine's Unix socket: one instance per socket (a lock file beside
// it), owner-only permissions, and the peer's user checked on every
// connection. Each connection is served on its own thread; a request, once
// begun, must arrive whole within a time-out, and when all places are
// taken the connection idle the longest is closed to make room.
#include <string>

#include "engine/engine.h"

namespace engine {

enum class ListenResult { kOk, kBusy, kFailed };

// Takes the instance lock and binds the socket (mode 0600).
ListenResult Listen(const std::string& socket_path, int& listen_fd);

// Accepts and serves connections; ends the process on an exit request, or
// on TERM, HUP or INT, removing the socket and its lock file.
void Serve(Engine& engine, int listen_fd);

}  // namespace engine
