// The search engine program: started by the assistant with "-startup",
// serves the SDK over its socket until asked to exit.
#include <malloc.h>

#include <cstdio>

#include "engine/config.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/server.h"

int main() {
  // Large arrays always get their own mappings, so a rebuild's old index
  // and the walk's buffers go back to the system when freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
