#pragma once
// The searchable form of a name: case folded and, unless diacritics must
// match, stripped of combining marks, so a query is a plain byte search.
#include <string>
#include <string_view>

namespace engine {

struct FoldOptions {
  bool match_case = false;
  bool match_diacritics = false;
};

// Set once, before any folding (the engine reads it from its ini file).
void SetFoldOptions(FoldOptions options);

// Appends the folded form of a UTF-8 name. Bytes that are not valid UTF-8
// are kept as they are; the result never holds a zero byte.
void FoldName(std::string_view name, std::string& out);

}  // namespace engine
