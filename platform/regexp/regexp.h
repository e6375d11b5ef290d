// A regular-expression object standing in for the platform's: the
// properties IgnoreCase, Multiline, Global and Pattern, Execute and Replace
// over GBK texts. Patterns and replacements use PCRE2 syntax ($1, ${1}, $$).
// A search that backtracks beyond the match limit fails like an invalid
// pattern instead of running on.
#pragma once
#include <optional>
#include <vector>

#include "platform/runtime/types.h"

namespace regexp {

struct Match {
  std::size_t firstIndex = 0;  // in characters, from 0
  rt::Text value;
};

class RegExp {
 public:
  bool ignoreCase = false;
  bool multiline = false;
  bool global = false;
  rt::Text pattern;

  // The matches (only the first without Global); nothing when the pattern is
  // invalid or the search fails.
  std::optional<std::vector<Match>> Execute(const rt::Text& subject) const;
  // `subject` with the matches replaced; nothing on failure.
  std::optional<rt::Text> Replace(const rt::Text& subject, const rt::Text& replacement) const;
};

}  // namespace regexp
