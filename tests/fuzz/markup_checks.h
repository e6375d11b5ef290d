// What the markup fuzz targets ask of written markup. The limits are the
// targets' own numbers, what the program promises a page, whatever the
// rewriter's constants say: raising those does not raise these.
#pragma once
#include <gumbo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage/codepage.h"

namespace fuzz {

// Elements a page's body nests at most (an element without content, such as
// br, adds no level); a message in its bubble, which may stand in a
// record's box, nests four fewer.
constexpr std::size_t kPageDepth = 128;
constexpr std::size_t kTextDepth = kPageDepth - 4;
// Formatting elements open at once, and attributes a start tag has.
constexpr std::size_t kFormattingOpen = 16;
constexpr std::size_t kAttributes = 64;

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s; written: %.400s\n", what, detail.c_str());
  std::abort();
}

inline bool IsVoid(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND: case GUMBO_TAG_BR:
    case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME: case GUMBO_TAG_HR: case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_LINK: case GUMBO_TAG_MENUITEM: case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
      return true;
    default:
      return false;
  }
}

inline bool IsFormatting(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_BIG: case GUMBO_TAG_CODE: case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT: case GUMBO_TAG_I: case GUMBO_TAG_NOBR: case GUMBO_TAG_S: case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_TT: case GUMBO_TAG_U:
      return true;
    default:
      return false;
  }
}

// The tree the parser builds from `utf8` as a div's content: how deep its
// elements nest, how many formatting elements stand open at once, and
// whether it holds what must not be written (a comment, a drawing, an
// element read by rules of its own).
struct Tree {
  std::size_t depth = 0;
  std::size_t formatting = 0;
  const char* forbidden = nullptr;
};

// The parser's memory, all given back at once (the library frees a tree by
// recursion, which a deep one would overflow), and zeroed (the library reads
// a fragment's quirks mode without setting it; zero is no quirks, as a page
// with a doctype has).
class Blocks {
 public:
  static void* Allocate(void* blocks, std::size_t size) {
    auto& all = static_cast<Blocks*>(blocks)->all_;
    all.emplace_back(new std::byte[size]());
    return all.back().get();
  }
  static void Free(void*, void*) {}

 private:
  std::vector<std::unique_ptr<std::byte[]>> all_;
};

inline Tree Read(const std::string& utf8) {
  Blocks blocks;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = Blocks::Allocate;
  options.deallocator = Blocks::Free;
  options.userdata = &blocks;
  options.fragment_context = GUMBO_TAG_DIV;
  const GumboOutput* output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  Tree tree;
  struct Step {
    const GumboNode* node;
    std::size_t depth, formatting;
  };
  std::vector<Step> steps{{output->root, 0, 0}};
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    const GumboNode* node = step.node;
    if (node->type == GUMBO_NODE_COMMENT) tree.forbidden = "a comment";
    if (node->type == GUMBO_NODE_TEMPLATE) tree.forbidden = "a template";
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    const bool root = node == output->root;
    const std::size_t depth = step.depth + (!root && !IsVoid(e.tag));
    const std::size_t formatting = step.formatting + (!root && IsFormatting(e.tag));
    tree.depth = std::max(tree.depth, depth);
    tree.formatting = std::max(tree.formatting, formatting);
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
      steps.push_back({static_cast<const GumboNode*>(e.children.data[i]), depth, formatting});
  }
  return tree;
}

// The most attributes a tag of `html` has, counted as the tokenizer counts
// them (an end tag's too, which it reads and drops): a name starts after a
// blank or '/' (a first '=' is part of it) and may take a value.
inline std::size_t MostAttributes(std::string_view html) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  std::size_t most = 0;
  for (std::size_t i = html.find('<'); i != std::string_view::npos && i < html.size(); i = html.find('<', i)) {
    ++i;
    if (i + 1 < html.size() && html[i] == '/') ++i;
    if (i >= html.size() || !((html[i] | 0x20) >= 'a' && (html[i] | 0x20) <= 'z')) continue;
    while (i < html.size() && !blank(html[i]) && html[i] != '/' && html[i] != '>') ++i;
    std::size_t count = 0;
    for (;;) {
      while (i < html.size() && (blank(html[i]) || html[i] == '/')) ++i;
      if (i >= html.size() || html[i] == '>') break;
      ++count;
      ++i;
      while (i < html.size() && !blank(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
      while (i < html.size() && blank(html[i])) ++i;
      if (i >= html.size() || html[i] != '=') continue;
      ++i;
      while (i < html.size() && blank(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const std::size_t close = html.find(html[i], i + 1);
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (i < html.size() && !blank(html[i]) && html[i] != '>') ++i;
      }
    }
    most = std::max(most, count);
  }
  return most;
}

// Written GBK markup checked against the limits: `depth` elements deep at most.
inline void CheckWritten(const std::string& gbk, std::size_t depth) {
  if (gbk.find('\0') != std::string::npos) Fail("a NUL written", gbk);
  const std::string utf8 = codepage::GbkToUtf8(gbk);
  const Tree tree = Read(utf8);
  if (tree.forbidden) Fail(tree.forbidden, gbk);
  if (tree.depth > depth) Fail("too deep a tree", gbk);
  if (tree.formatting > kFormattingOpen) Fail("too many formatting elements open", gbk);
  if (MostAttributes(utf8) > kAttributes) Fail("too many attributes", gbk);
}

}  // namespace fuzz
