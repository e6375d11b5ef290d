#pragma once
// A generated folder tree for the engine's tests, and an independent walk of
// it (the oracle): names with CJK, spaces, upper case, diacritics, a
// newline, invalid UTF-8, a file of 5 GiB, and a folder chain whose paths
// exceed 511 bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace enginetest {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/engine-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

inline void WriteFile(const std::string& path, size_t size) {
  std::ofstream f(path, std::ios::binary);
  f << std::string(size, 'x');
}

inline void MakeDir(const std::string& path) { mkdir(path.c_str(), 0755); }

// Builds the tree under root; returns nothing, the oracle reads it back.
inline void MakeTree(const std::string& root, int folders = 30, int files_per_folder = 12) {
  static const char* kWords[] = {"报告", "文档 草稿", "Photo", "photo", "Café", "naïve", "Привет", "ПРИВЕТ",
                                 "ÅNGSTRÖM", "data", "Data Set", "été", "中文 名字", "ZEBRA", "a b c"};
  static const char* kExt[] = {".txt", ".PNG", ".tar.gz", "", ".md", ".日志"};
  std::mt19937 rng(7);
  std::vector<std::string> dirs = {root};
  for (int d = 0; d < folders; ++d) {
    std::string parent = dirs[rng() % dirs.size()];
    std::string dir = parent + "/" + kWords[rng() % 15] + " " + std::to_string(d);
    MakeDir(dir);
    dirs.push_back(dir);
  }
  int n = 0;
  for (const std::string& dir : dirs) {
    for (int k = 0; k < files_per_folder; ++k, ++n) {
      std::string name = std::string(kWords[rng() % 15]) + "_" + std::to_string(n) + kExt[rng() % 6];
      WriteFile(dir + "/" + name, (n % 5 == 0) ? rng() % 5000 : 0);
    }
  }
  WriteFile(root + "/new\nline.txt", 3);
  WriteFile(root + "/bad\xff\xfe name.bin", 11);
  WriteFile(root + "/.profile", 1);
  std::string deep = root;
  for (int level = 0; level < 10; ++level) {
    deep += "/level " + std::to_string(level) + " " + std::string(50, 'd');
    MakeDir(deep);
  }
  WriteFile(deep + "/deep file.txt", 123);
  symlink("报告_0.txt", (root + "/link to report").c_str());
  // Sizes beyond 32 bits, two of them equal, and so for the folders above
  // them (sparse: no data written; where that fails the oracle reads what
  // is there).
  MakeDir(root + "/big");
  const std::pair<const char*, int64_t> sparse[] = {
      {"/sparse 5GiB.bin", 5}, {"/big/sparse 6GiB.bin", 6}, {"/big/also 6GiB.bin", 6}};
  for (const auto& [name, gib] : sparse) {
    WriteFile(root + name, 0);
    if (truncate((root + name).c_str(), gib << 30) != 0) return;
  }
}

struct OracleEntry {
  std::string folder;  // full path of the folder holding it
  std::string name;
  bool is_folder = false;
  uint64_t size = 0;   // a folder's: the sum of the files under it
  std::string FullPath() const { return folder == "/" ? "/" + name : folder + "/" + name; }
};

// Every entry under root (root itself excepted).
inline uint64_t Walk(const std::string& dir, std::vector<OracleEntry>& out) {
  uint64_t total = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  for (const std::string& name : names) {
    struct stat st;
    std::string path = dir + "/" + name;
    if (lstat(path.c_str(), &st) != 0) continue;
    OracleEntry entry{dir, name, S_ISDIR(st.st_mode), S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size)};
    size_t at = out.size();
    out.push_back(entry);
    if (entry.is_folder) out[at].size = Walk(path, out);
    total += out[at].size;
  }
  return total;
}

// Every entry under root by full path, with its size.
inline std::map<std::string, uint64_t> OnDisk(const std::string& root) {
  std::vector<OracleEntry> entries;
  Walk(root, entries);
  std::map<std::string, uint64_t> out;
  for (const auto& e : entries) out[e.FullPath()] = e.size;
  return out;
}

}  // namespace enginetest
