#include "engine/config.h"

#include <cstdlib>
#include <fstream>

#include "engine/volumes.h"

namespace engine {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

Config LoadConfig(const std::string& program_dir) {
  Config config;
  bool fixed = true, removable = false;
  std::ifstream ini(program_dir + "/Everything.ini");
  std::string line;
  bool in_section = false;
  while (std::getline(ini, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      in_section = line == "[Everything]";
      continue;
    }
    size_t eq = line.find('=');
    if (!in_section || eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    bool on = Trim(line.substr(eq + 1)) == "1";
    if (key == "match_case") config.fold.match_case = on;
    else if (key == "match_diacritics") config.fold.match_diacritics = on;
    else if (key == "auto_include_fixed_volumes") fixed = on;
    else if (key == "auto_include_removable_volumes") removable = on;
    else if (key == "index_size") config.sizes = on;
  }
  std::string root = Env("ASSISTANT_ENGINE_ROOT");
  if (!root.empty()) {
    config.roots.push_back(root);
  } else {
    config.roots = LocalVolumes(fixed, removable);
  }
  config.database = Env("ASSISTANT_ENGINE_DB");
  if (config.database.empty()) config.database = program_dir + "/Everything.db";
  config.socket = SocketPath(true);
  config.watch = Env("ASSISTANT_ENGINE_WATCH");
  return config;
}

}  // namespace engine
