#pragma once
// Where the engine finds its files and what it indexes: the ini file the
// program writes, the program directory, and the per-user socket folder.
// ASSISTANT_ENGINE_ROOT, ASSISTANT_ENGINE_SOCKET and ASSISTANT_ENGINE_DB point
// engine and SDK at a chosen folder and files (tests); ASSISTANT_ENGINE_WATCH
// ("fanotify", "inotify", "poll") picks the change watcher.
#include <string>
#include <vector>

#include "engine/fold.h"
#include "engine/paths.h"

namespace engine {

struct Config {
  std::vector<std::string> roots;
  std::string database;
  std::string socket;
  std::string watch;  // forced watcher, empty for the best one available
  bool sizes = true;
  FoldOptions fold;
};

// Reads program_dir + "/Everything.ini" and the environment.
Config LoadConfig(const std::string& program_dir);

}  // namespace engine
