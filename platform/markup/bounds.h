// Markup bounded before the HTML parser sees it. The parser's work per tag
// grows with the elements open and the attributes seen so far, and each
// formatting element it keeps open it reopens in every block; so markup
// reaches it with every element it opens closed in order, no deeper than a
// page needs, and no tag with more attributes than a page uses. Markup that
// is already so, as the rewriter writes it, passes unchanged: the bounds
// stop hostile cost and never reach an honest answer's content.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace markup {

// Elements a page's body nests at most; what stands inside the page's own
// elements nests less (fragment.h). Deeper start tags are left out, their
// content kept.
constexpr std::size_t kMaxDepth = 128;
// Formatting elements (b, i, a, font...) open at once: the parser reopens
// all of them in every block it starts.
constexpr std::size_t kMaxFormatting = 16;
// Attributes a start tag keeps.
constexpr std::size_t kMaxAttributes = 64;

// `utf8` balanced as above with at most `depth` elements open at once:
// comments, scripts, styles, frames, drawings and templates left out,
// literal text (xmp, plaintext) as preformatted text, a textarea's text
// escaped. One pass, whatever the size.
std::string Bounded(std::string_view utf8, std::size_t depth);

}  // namespace markup
