// One tag read as an HTML tokenizer reads it: its name, its attributes (a
// quoted value may hold ">") and where it ends. The bounds and the pages'
// own readers share it, so that both see the same tags.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace markup {

struct Tag {
  std::string name;                              // lower case
  std::size_t end = std::string_view::npos;      // just past its '>'; npos when the text ends inside it
  std::size_t kept = std::string_view::npos;     // where the attributes past kMaxAttributes begin
};

// The tag whose name begins at `i` (just after "<" or "</") in `s`.
Tag ReadTag(std::string_view s, std::size_t i);

}  // namespace markup
