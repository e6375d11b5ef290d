// Markup bounded before the HTML parser sees it. The parser's work per tag
// grows with the elements open and the attributes seen so far, and it frees
// its tree by recursion; so a long message reaches it with every element it
// opens closed in order, no deeper than a page needs, and no tag with more
// attributes than a page uses.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace markup {

// Elements open at once; deeper start tags are left out, their content kept.
constexpr std::size_t kMaxDepth = 128;
// Formatting elements (b, i, a, font...) open at once: the parser reopens
// all of them in every block it starts.
constexpr std::size_t kMaxFormatting = 16;
// Names of elements; elements of further names are left out.
constexpr std::size_t kMaxNames = 1024;
// Elements written for a text of `bytes` bytes: the parser spends about a
// microsecond on each, so a text gets 65536 whatever its size and one more
// for every 32 of its bytes (a page of paragraphs has one for every 33).
// Start tags past them are left out, their content kept.
constexpr std::size_t ElementsFor(std::size_t bytes) { return (std::size_t{1} << 16) + bytes / 32; }
// Attributes a start tag keeps.
constexpr std::size_t kMaxAttributes = 64;
// Markup this small, with this few tags, goes to the parser as written:
// whatever it holds, its cost stays small.
constexpr std::size_t kAsWrittenBytes = 16 << 10;
constexpr std::size_t kAsWrittenTags = 256;

// `utf8` as written when small, else balanced as above with at most
// `elements` elements: comments, scripts, styles, frames, drawings and
// templates left out, literal text (xmp, plaintext) as preformatted text, a
// textarea's text escaped.
std::string Bounded(std::string_view utf8, std::size_t elements);

}  // namespace markup
