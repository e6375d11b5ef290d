// A fresh folder under the system's temporary directory, removed with its content.
#pragma once
#include <string>
#include <vector>

namespace test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Whole-file helpers for tests that look at what the program wrote.
void Put(const std::string& path, const std::string& bytes);
std::string Get(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir);

}  // namespace test
