// The markup rewriter against any message: it neither crashes nor reads
// out of bounds (AddressSanitizer), and what it writes is safe to place in
// a page: no NUL, no element that would read what follows by rules of its
// own, balanced (the next message stays a message of its own), written
// again unchanged, and no deeper than the bounds once they apply.
#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/markup/bounds.h"
#include "platform/markup/fragment.h"

namespace {

// Past the size written as is, the parser's tree stays this shallow: tables
// and the formatting elements it reopens add to the bound on open elements.
constexpr std::size_t kDeepest = 3 * markup::kMaxDepth + 8;

void Fail(const char* what, const std::string& out) {
  std::fprintf(stderr, "%s; written: %.300s\n", what, out.c_str());
  std::abort();
}

// The tree the parser builds from `utf8` as a div's content: its depth,
// and whether it holds what must not be written (a comment, a drawing, an
// element read by rules of its own).
struct Tree {
  std::size_t depth = 0;
  const char* forbidden = nullptr;
};

Tree Read(const std::string& utf8) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  GumboOutput* output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  Tree tree;
  std::vector<std::pair<const GumboNode*, std::size_t>> nodes{{output->root, 0}};
  while (!nodes.empty()) {
    const auto [node, depth] = nodes.back();
    nodes.pop_back();
    tree.depth = std::max(tree.depth, depth);
    if (node->type == GUMBO_NODE_COMMENT) tree.forbidden = "a comment";
    if (node->type == GUMBO_NODE_TEMPLATE) tree.forbidden = "a template";
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML) tree.forbidden = "a drawing";
    switch (e.tag) {
      case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_XMP:
      case GUMBO_TAG_TITLE: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_NOEMBED:
      case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_FRAMESET:
        tree.forbidden = gumbo_normalized_tagname(e.tag);
        break;
      default:
        break;
    }
    for (unsigned i = 0; i < e.children.length; ++i)
      nodes.push_back({static_cast<const GumboNode*>(e.children.data[i]), depth + 1});
  }
  // The library frees a tree by recursion: one too deep is left (the run
  // fails on it anyway).
  if (tree.depth <= kDeepest) gumbo_destroy_output(&options, output);
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = markup::StandAloneFragment(in);
  if (out.find('\0') != std::string::npos) Fail("a NUL written", out);
  if (const char* forbidden = Read(codepage::GbkToUtf8(out)).forbidden) Fail(forbidden, out);
  if (markup::StandAloneFragment(out) != out) Fail("written again, it changes", out);
  if (!markup::StandAloneFragment(out + "<i>next</i>").ends_with("<i>next</i>"))
    Fail("the next message is drawn in", out);
  const std::string utf8 = codepage::GbkToUtf8(in);
  const std::string bounded = markup::Bounded(utf8, markup::ElementsFor(utf8.size()));
  if (bounded != utf8 && Read(bounded).depth > kDeepest) Fail("too deep a tree", out);
  return 0;
}
