// The markup rewriter against any message: it neither crashes nor reads
// out of bounds (AddressSanitizer), and what it writes is safe to place in
// a page: no NUL, no element that would read what follows by rules of its
// own, balanced (the next message stays a message of its own), written
// again unchanged, and within the page's limits however long it is.
#include <cstdint>
#include <string>

#include "platform/markup/fragment.h"
#include "tests/fuzz/markup_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = markup::StandAloneFragment(in);
  fuzz::CheckWritten(out, fuzz::kPageDepth);
  if (markup::StandAloneFragment(out) != out) fuzz::Fail("written again, it changes", out);
  if (!markup::StandAloneFragment(out + "<i>next</i>").ends_with("<i>next</i>"))
    fuzz::Fail("the next message is drawn in", out);
  return 0;
}
