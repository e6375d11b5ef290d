// What the program makes in the user's private folders of the shared
// temporary folder (/tmp/assistant-<uid>, -1, ...), where its single-instance
// locks lie whatever the environment says: a test clears what it made there.
#pragma once
#include <string>
#include <vector>

namespace test {

// Those folders that appear while it lives go when it ends: the files in
// them that no process holds a lock on (or whose names begin with
// `ownPrefix`, the test's own), then each folder left empty. A folder that
// was there before, or a file another run still holds, stays.
class SharedPrivateFolders {
 public:
  explicit SharedPrivateFolders(std::string ownPrefix = {});
  ~SharedPrivateFolders();
  SharedPrivateFolders(const SharedPrivateFolders&) = delete;
  SharedPrivateFolders& operator=(const SharedPrivateFolders&) = delete;

 private:
  std::string ownPrefix_;
  std::vector<std::string> before_;
};

}  // namespace test
