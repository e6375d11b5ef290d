// The search engine program: started by the assistant with "-startup",
// serves the SDK over its socket until asked to exit.
#include <malloc.h>

#include <cstdio>

#include "engine/config.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/server.h"

int main() {
  // A fixed mapping threshold: a block of 128 KiB or more has a mapping of
  // its own, gone when it is freed. Left to move, the threshold rises with
  // the build's large buffers, and what the walk's threads freed then stays
  // with their heaps. Queries keep their buffers themselves.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  engine::Config config = engine::LoadConfig(engine::ProgramDir());
  engine::SetFoldOptions(config.fold);
  int listen_fd = -1;
  switch (engine::Listen(config.socket, listen_fd)) {
    case engine::ListenResult::kBusy:
      std::fprintf(stderr, "the search engine is already running\n");
      return 1;
    case engine::ListenResult::kFailed:
      std::fprintf(stderr, "the search engine cannot open its socket\n");
      return 2;
    case engine::ListenResult::kOk:
      break;
  }
  // Saves cut short by an earlier engine of ours (we hold the lock now).
  engine::RemoveStaleSaves(config.database);
  engine::Engine engine(config);
  engine.Start();
  engine::Serve(engine, listen_fd);
}
