// One message's markup made to stand alone in a page: parsed as an HTML
// fragment (as the content of a div) and written back balanced, so that
// nothing in it reaches the markup that follows it.
#pragma once
#include <string>
#include <string_view>

namespace markup {

// `gbk` (GBK text) written back as a balanced fragment in GBK: every element
// it opens is closed; comments, scripts, style and head elements, frames,
// drawings (svg, math) and templates are left out (a form or object keeps
// its content; a sound's embed element stays); text shown literally (plaintext, xmp) becomes
// preformatted text and a textarea keeps its escaped text, so no element
// leaves the parser in a raw-text state; a picture loses its name, which
// would stand for a property of the page's document. Start tags and plain text keep
// their own bytes where they can; the rest is escaped. Long markup is kept within
// bounds on depth, attributes and elements first (bounds.h), so that the cost
// grows with the size of `gbk` alone.
std::string StandAloneFragment(std::string_view gbk);

}  // namespace markup
