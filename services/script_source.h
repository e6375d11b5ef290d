// Pieces of script source built from the program's texts, so that a text
// from outside is only ever data to the script, never code.
#pragma once
#include <optional>

#include "platform/runtime/types.h"

namespace services {

// `text` as a double-quoted script string literal that reads back as its
// decoded characters (an undecodable byte as U+FFFD). The literal is printable
// ASCII: every other character is written as \uXXXX.
rt::Text ScriptStringLiteral(const rt::Text& text);

// How a member path is joined to the variable that holds the document.
enum class PathRule {
  Dot,          // root + "." + path
  DotWithRoot,  // root alone for an empty path, else as Dot
  Bracket,      // root + path when the path begins with "[", else as Dot
};

// The member expression of `path` under `root`, with every member name
// written as a string literal. A path is names joined by ".", indices in
// brackets ([6]) and quoted names in brackets (['n'] or ["n"]); anything else,
// which the script would refuse or run as code, gives nothing.
std::optional<rt::Text> MemberExpression(const rt::Text& root, const rt::Text& path,
                                         PathRule rule);

}  // namespace services
