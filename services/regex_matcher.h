// Runs one regular expression over one subject text and then replaces its
// matches in that same subject.
#pragma once
#include <memory>
#include <vector>

#include "platform/regexp/regexp.h"
#include "platform/runtime/types.h"

namespace services {

class RegexMatcher {
 public:
  RegexMatcher() = default;
  // A copy shares the expression object and the matches of the last search.
  RegexMatcher(const RegexMatcher&) = default;
  RegexMatcher& operator=(const RegexMatcher&) = default;

  // Searches `subject`; false only when the search fails (an invalid pattern,
  // the match limit), true also when nothing matched. Letter case is ignored
  // unless `caseSensitive`; with `quoteMarker` every "#引号" in the pattern
  // stands for a double quote.
  bool Match(const rt::Text& pattern, const rt::Text& subject, bool caseSensitive = false,
             bool multiline = true, bool global = true, bool quoteMarker = false);
  // The last subject with the last expression's matches replaced; empty
  // before any match and after a failed one.
  rt::Text Replace(const rt::Text& replacement = {}) const;
  // The matches of the last search; empty when it failed.
  const std::vector<regexp::Match>& Matches() const;

 private:
  std::shared_ptr<regexp::RegExp> regExp_;
  std::shared_ptr<const std::vector<regexp::Match>> matches_;
  rt::Text subject_;
};

}  // namespace services
