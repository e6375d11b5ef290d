// One message's markup made to stand alone in a page: parsed as an HTML
// fragment (as the content of a div) and written back balanced, so that
// nothing in it reaches the markup that follows it. What it writes comes
// back unchanged from any later rewriting, alone or inside the page's own
// elements, whatever its size.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace markup {

// `gbk` (GBK text) written back as a balanced fragment in GBK: every element
// it opens is closed; comments, scripts, style and head elements, frames,
// drawings (svg, math) and templates are left out (a form or object keeps
// its content; a sound's embed element stays); text shown literally
// (plaintext, xmp) becomes preformatted text and a textarea keeps its
// escaped text, so no element leaves the parser in a raw-text state; a
// picture loses its name, which would stand for a property of the page's
// document. Start tags and plain text keep their own bytes where they can;
// the rest is escaped. It is to stand inside `levelsAround` elements of the
// page's own (a bubble's, a record's box), and nests at most
// kMaxDepth - levelsAround elements deep (bounds.h); its cost grows with the
// size of `gbk` alone.
std::string StandAloneFragment(std::string_view gbk, std::size_t levelsAround = 0);

// The same at the top of the page, with each run of top-level nodes that is
// not already such a box (an element whose start tag is `boxStart` exactly)
// put in one, so that boxes never nest by being boxed again; what is in a
// box nests at most kMaxDepth - 1 elements deep.
std::string BoxedFragment(std::string_view gbk, std::string_view boxStart, std::string_view boxEnd);

// `utf8` parsed as a div's content and written back as it is read, with no
// bounds first: what the bounded rewriting gives for markup the parser
// reads as written.
std::string ParsedAndWritten(std::string_view utf8);

}  // namespace markup
