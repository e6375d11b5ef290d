// The bounded rewriting against the parser alone. Whatever the parser
// writes back as it reads it, within the page's limits, the rewriter gives
// back unchanged: alone, behind text or tags that make it long, in a
// bubble's elements and in a record's box. The bounds stop hostile cost
// and never reach markup that is balanced already.
#include <cstdint>
#include <string>

#include "platform/markup/fragment.h"
#include "tests/fuzz/markup_checks.h"

namespace {

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// `utf8` rewritten to stand inside `levels` elements of the page's own.
std::string Rewritten(const std::string& utf8, std::size_t levels) {
  return codepage::GbkToUtf8(markup::StandAloneFragment(codepage::Utf8ToGbk(utf8), levels));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string parsed =
      markup::ParsedAndWritten(codepage::GbkToUtf8(std::string(reinterpret_cast<const char*>(data), size)));
  // Markup the parser reads as written, that GBK holds as it is (no
  // character it cannot hold, no NUL) and within the limits.
  if (markup::ParsedAndWritten(parsed) != parsed || parsed.find('\0') != std::string::npos ||
      parsed.find("\xEF\xBF\xBD") != std::string::npos || codepage::GbkToUtf8(codepage::Utf8ToGbk(parsed)) != parsed)
    return 0;
  const fuzz::Tree tree = fuzz::Read(parsed);
  if (tree.forbidden || tree.depth > fuzz::kTextDepth || tree.formatting > fuzz::kFormattingOpen ||
      fuzz::MostAttributes(parsed) > fuzz::kAttributes)
    return 0;
  if (Rewritten(parsed, 4) != parsed) fuzz::Fail("balanced markup changes", parsed);
  for (const std::string& before : {std::string(16400, 't'), Repeated("<br>", 300), Repeated("<b>x</b>", 150)})
    if (Rewritten(before + parsed, 4) != before + parsed) fuzz::Fail("balanced markup changes behind a long text", parsed);
  const std::string bubble = "<div class=\"msg\"><div class=\"usermsg\"><div class=\"bubble_left\">" + parsed +
                             "</div><div class=\"msgmark_left\"></div></div></div>";
  if (Rewritten(bubble, 1) != bubble) fuzz::Fail("balanced markup changes in a bubble", parsed);
  const std::string boxed = "<div class=\"record\">" + bubble + "</div>";
  if (Rewritten(boxed, 0) != boxed) fuzz::Fail("balanced markup changes in a record's box", parsed);
  return 0;
}
