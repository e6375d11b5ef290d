// The runtime's trace sent to a file of the test's own. The runtime reads
// where to trace once, at its first line, so a capture is made before
// anything is traced: as a global of the test program.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

namespace test {

class TraceCapture {
 public:
  TraceCapture();
  // How much has been traced so far, and what came after such a mark.
  std::size_t Mark() const { return All().size(); }
  std::string Since(std::size_t mark) const { return All().substr(mark); }

 private:
  std::string All() const;
  TempDir dir_;
};

// Runs `work` with the standard error sent to a file; what was written there.
std::string StandardErrorOf(const std::function<void()>& work);

}  // namespace test
