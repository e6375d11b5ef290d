#include "fragment.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bounds.h"
#include "platform/codepage/codepage.h"

#if defined(__SANITIZE_ADDRESS__)
#define MARKUP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARKUP_UNDER_ASAN 1
#endif
#endif

namespace markup {

namespace {

enum class Treatment {
  Keep,
  Drop,          // the element and everything in it
  Unwrap,        // its content without the element
  Preformatted,  // literal text shown as a pre element
};

Treatment TreatmentOf(const GumboElement& e) {
  // Drawings bring their own parsing rules; nothing of them is kept.
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return Treatment::Drop;
  switch (e.tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_TITLE: case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_HEAD:
    case GUMBO_TAG_BODY: case GUMBO_TAG_HTML: case GUMBO_TAG_META: case GUMBO_TAG_LINK: case GUMBO_TAG_BASE:
    case GUMBO_TAG_IFRAME: case GUMBO_TAG_FRAME: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_PARAM:
    case GUMBO_TAG_BGSOUND:
      return Treatment::Drop;
    // A form's end tag is matched through the parser's form pointer, not by
    // nesting; an object that cannot load shows its content.
    case GUMBO_TAG_FORM: case GUMBO_TAG_OBJECT: case GUMBO_TAG_APPLET:
      return Treatment::Unwrap;
    case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
      return Treatment::Preformatted;
    default:
      return Treatment::Keep;
  }
}

bool IsVoid(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_HR: case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
    case GUMBO_TAG_BASEFONT: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_MENUITEM:
      return true;
    default:
      return false;
  }
}

// The parser drops one line feed right after these start tags.
bool EatsLeadingNewline(GumboTag tag) {
  return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_LISTING || tag == GUMBO_TAG_TEXTAREA;
}

std::string_view Piece(const GumboStringPiece& p) { return {p.data, p.length}; }

// Characters GBK cannot hold are written as references, so that the text
// survives the conversion back.
class Escaper {
 public:
  void Append(std::string& out, std::string_view utf8, bool attribute) {
    for (std::size_t i = 0; i < utf8.size();) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"' && attribute) out += "&quot;";
        else if (c == 0) out += "&#xFFFD;";  // the parser reads a NUL as U+FFFD
        else out += static_cast<char>(c);
        ++i;
        continue;
      }
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      const std::string_view character = utf8.substr(i, length);
      if (!Whole(character, length)) {
        out += "&#xFFFD;";
        ++i;
        continue;
      }
      if (InGbk(character)) {
        out += character;
      } else {
        char ref[16];
        std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(CodePoint(character)));
        out += ref;
      }
      i += length;
    }
  }

 private:
  // A lead byte followed by all its continuation bytes: a character cut short
  // at the end of a text is no character.
  static bool Whole(std::string_view c, std::size_t length) {
    if (c.size() < length || static_cast<unsigned char>(c[0]) < 0xC0 || static_cast<unsigned char>(c[0]) > 0xF7)
      return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(c[k]) & 0xC0) != 0x80) return false;
    return true;
  }
  static char32_t CodePoint(std::string_view c) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(c[i]) & 0x3F); };
    const auto lead = static_cast<unsigned char>(c[0]);
    if (c.size() == 2) return (lead & 0x1F) << 6 | b(1);
    if (c.size() == 3) return (lead & 0x0F) << 12 | b(1) << 6 | b(2);
    return (lead & 0x07) << 18 | b(1) << 12 | b(2) << 6 | b(3);
  }
  bool InGbk(std::string_view character) {
    auto [it, added] = known_.try_emplace(std::string(character), false);
    if (added) it->second = codepage::Utf8ToGbk(character) != "?";
    return it->second;
  }
  std::unordered_map<std::string, bool> known_;
};

// A page's own box: top-level runs of nodes go into one unless they are one.
struct Box {
  std::string_view start, end;
};

// What `out` holds from `from` on, put in a box. Whitespace around and
// between boxes shows nothing: it is left out, so that boxing again changes
// nothing.
void Enclose(std::string& out, std::size_t from, const Box& box) {
  static constexpr char kSpace[] = " \t\n\f\r";
  const std::size_t first = out.find_first_not_of(kSpace, from);
  if (first == std::string::npos) {
    out.resize(from);
    return;
  }
  out.resize(out.find_last_not_of(kSpace) + 1);
  out.replace(from, first - from, box.start);
  out += box.end;
}

class Writer {
 public:
  std::string Write(const GumboNode* root, const Box* box) {
    const GumboVector& top = root->v.element.children;
    for (unsigned i = 0; i < top.length;) {
      const GumboNode* node = static_cast<const GumboNode*>(top.data[i]);
      if (box && IsBox(node, *box)) {
        out_ += box->start;
        WriteChildren(node, 0, node->v.element.children.length);
        out_ += box->end;
        ++i;
        continue;
      }
      unsigned end = i + 1;
      while (end < top.length && !(box && IsBox(static_cast<const GumboNode*>(top.data[end]), *box))) ++end;
      const std::size_t from = out_.size();
      WriteChildren(root, i, end);
      if (box) Enclose(out_, from, *box);
      i = end;
    }
    return std::move(out_);
  }

 private:
  static bool IsBox(const GumboNode* node, const Box& box) {
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_DIV &&
           StartTagIn(node->v.element) == box.start;
  }

  // The children `from` to `to` of `parent`.
  void WriteChildren(const GumboNode* parent, unsigned from, unsigned to) {
    // Children are visited from an explicit stack: a message may nest
    // elements deeper than the call stack could follow.
    struct Step {
      const GumboNode* node;
      std::string close;  // written after the node's children; empty for a node itself
      bool literal;       // text in it is escaped, never copied
    };
    std::vector<Step> steps;
    auto pushChildren = [&](const GumboNode* node, bool literal, unsigned first, unsigned last) {
      const GumboVector& children = node->v.element.children;
      for (unsigned i = last; i-- > first;)
        steps.push_back({static_cast<const GumboNode*>(children.data[i]), "", literal});
    };
    const auto all = [&](const GumboNode* node, bool literal) {
      pushChildren(node, literal, 0, node->v.element.children.length);
    };
    pushChildren(parent, false, from, to);
    while (!steps.empty()) {
      Step step = std::move(steps.back());
      steps.pop_back();
      if (!step.close.empty() || step.node == nullptr) {
        out_ += step.close;
        continue;
      }
      const GumboNode* node = step.node;
      switch (node->type) {
        case GUMBO_NODE_TEXT: case GUMBO_NODE_WHITESPACE: case GUMBO_NODE_CDATA:
          WriteText(node, step.literal);
          break;
        case GUMBO_NODE_ELEMENT: {
          const GumboElement& e = node->v.element;
          switch (TreatmentOf(e)) {
            case Treatment::Drop:
              break;
            case Treatment::Unwrap:
              all(node, step.literal);
              break;
            case Treatment::Preformatted:
              out_ += "<pre>";
              steps.push_back({nullptr, "</pre>", true});
              all(node, true);
              break;
            case Treatment::Keep: {
              const std::string name = Name(e);
              WriteStartTag(e, name);
              if (IsVoid(e.tag)) break;
              steps.push_back({nullptr, EndTag(e, name), false});
              all(node, step.literal || e.tag == GUMBO_TAG_TEXTAREA);
              break;
            }
          }
          break;
        }
        default:  // comments, templates
          break;
      }
    }
  }

  // The lower-case name that a tag's text gives, read as the tokenizer
  // reads it: up to a space, '/' or '>' (a vertical tab is part of it).
  static std::string NameIn(std::string_view text) {
    std::string lower;
    for (std::size_t i = text.starts_with("</") ? 2 : text.starts_with('<') ? 1 : 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>') break;
      if (c == '\0') lower += "\xEF\xBF\xBD";  // as the parser reads it
      else lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
  }

  // A start tag's own text: the library counts an empty end tag ("</>")
  // before it as part of it.
  static std::string_view StartTagIn(const GumboElement& e) {
    const std::string_view text = Piece(e.original_tag);
    for (std::size_t i = text.find('<'); i != std::string_view::npos && i + 1 < text.size(); i = text.find('<', i + 1)) {
      const char c = text[i + 1];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return text.substr(i);
    }
    return {};
  }

  static std::string Name(const GumboElement& e) {
    if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
    std::string name = NameIn(StartTagIn(e));
    return name.empty() ? "span" : name;
  }

  // The end tag as written when it names the element, else a plain one.
  static std::string EndTag(const GumboElement& e, const std::string& name) {
    GumboStringPiece written = e.original_end_tag;
    if (written.length > 3 && written.data[1] == '/' && written.data[written.length - 1] == '>' &&
        Piece(written).find('\0') == std::string_view::npos && NameIn(Piece(written)) == name)
      return std::string(Piece(written));
    return "</" + name + ">";
  }

  void WriteStartTag(const GumboElement& e, const std::string& name) {
    // A named picture would stand for a property of the page's document
    // (document.body...), which the view's scripts read.
    const bool named = e.tag == GUMBO_TAG_IMG && gumbo_get_attribute(&e.attributes, "name");
    const std::string_view original = StartTagIn(e);
    // A start tag as written reads back as the same token.
    if (!named && original.size() > 1 && original.front() == '<' && original.back() == '>' &&
        original.find('\0') == std::string_view::npos) {
      out_ += original;
      return;
    }
    out_ += "<" + name;
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      if (named && std::string_view(a->name) == "name") continue;
      out_ += " ";
      out_ += a->name;
      out_ += "=\"";
      escaper_.Append(out_, a->value, true);
      out_ += "\"";
    }
    out_ += ">";
  }

  void WriteText(const GumboNode* node, bool literal) {
    const GumboText& t = node->v.text;
    const GumboNode* parent = node->parent;
    const bool first = parent && parent->type == GUMBO_NODE_ELEMENT && node->index_within_parent == 0;
    const bool eatsNewline = first && (literal || EatsLeadingNewline(parent->v.element.tag));
    // Plain text keeps its own bytes (its line ends, its references): without
    // a '<' it cannot join what follows into markup.
    const std::string_view original = Piece(t.original_text);
    if (!literal && !eatsNewline && original.find('<') == std::string_view::npos &&
        original.find('\0') == std::string_view::npos) {
      out_ += original;
      return;
    }
    const std::string_view text = t.text;
    if (eatsNewline && !text.empty() && text.front() == '\n') out_ += '\n';
    escaper_.Append(out_, text, false);
  }

  std::string out_;
  Escaper escaper_;
};

// The parser's memory, given back all at once: the parser's own freeing
// follows the tree by recursion, and its many small blocks come faster from
// a few large ones. It is given out zeroed: the library reads its document's
// quirks mode without setting it when it parses a fragment, and zero is the
// mode a page with a doctype has (a table then ends an open paragraph).
class Arena {
 public:
  static void* Allocate(void* arena, std::size_t size) { return static_cast<Arena*>(arena)->Take(size); }
  static void Free(void*, void*) {}
  // Everything given out is free again (the tree of a parse once written).
  void Reset() {
    used_ = 0;
    left_ = 0;
  }

 private:
  void* Take(std::size_t size) {
#if MARKUP_UNDER_ASAN
    // Each block its own allocation, so that a read past one is caught.
    blocks_.emplace_back(new std::byte[size]());
    return blocks_.back().get();
#else
    size = (size + 15) & ~std::size_t{15};
    while (size > left_) {
      // The blocks of an earlier parse serve again before new ones are made.
      if (used_ < blocks_.size() && sizes_[used_] >= size) {
        next_ = blocks_[used_].get();
        left_ = sizes_[used_++];
        break;
      }
      const std::size_t block = std::max<std::size_t>(size, std::size_t{1} << 20);
      blocks_.emplace(blocks_.begin() + static_cast<std::ptrdiff_t>(used_), new std::byte[block]);
      sizes_.insert(sizes_.begin() + static_cast<std::ptrdiff_t>(used_), block);
      next_ = blocks_[used_].get();
      left_ = sizes_[used_++];
    }
    void* taken = std::memset(next_, 0, size);
    next_ += size;
    left_ -= size;
    return taken;
#endif
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t used_ = 0;  // blocks taken since the last Reset
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

// Markup parsed as the content of a div and written back.
std::string Rewrite(std::string_view markup, Arena& arena, const Box* box = nullptr) {
  arena.Reset();
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = Arena::Allocate;
  options.deallocator = Arena::Free;
  options.userdata = &arena;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  const GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
  return Writer().Write(output->root, box);
}

// `gbk` bounded to `depth`, parsed and written back, until it reads back as
// itself.
std::string Balanced(std::string_view gbk, std::size_t depth, const Box* box) {
  const std::string utf8 = codepage::GbkToUtf8(gbk);
  // What is written must read back as the same tree, or a later end tag
  // could close an element of the page; a tree the parser would build
  // otherwise gets one more round, and if it still moves, the message shows
  // as text.
  const std::string read = Bounded(utf8, depth);
  Arena arena;
  std::string written = Rewrite(read, arena, box);
  // Written text that bounds to what the parser read is read as the same
  // tree: it needs no second parse. Balanced markup within the bounds, as
  // the rewriter writes it, bounds to itself.
  if (std::string bounded = Bounded(written, depth); bounded != read) {
    std::string again = Rewrite(bounded, arena, box);
    if (again != written) {
      written = std::move(again);
      if (Rewrite(Bounded(written, depth), arena, box) != written) {
        written.clear();
        Escaper().Append(written, utf8, false);
        if (box) Enclose(written, 0, *box);
      }
    }
  }
  // U+FFFD (what undecodable bytes became) is the one character of the text
  // that GBK cannot hold: it becomes '?' here as in the conversion, which
  // would take microseconds for each.
  std::string shown;
  shown.reserve(written.size());
  for (std::size_t from = 0;;) {
    const std::size_t at = written.find("\xEF\xBF\xBD", from);
    shown.append(written, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    shown += '?';
    from = at + 3;
  }
  return codepage::Utf8ToGbk(shown);
}

}  // namespace

std::string StandAloneFragment(std::string_view gbk, std::size_t levelsAround) {
  return Balanced(gbk, kMaxDepth - std::min(levelsAround, kMaxDepth), nullptr);
}

std::string BoxedFragment(std::string_view gbk, std::string_view boxStart, std::string_view boxEnd) {
  const Box box{boxStart, boxEnd};
  return Balanced(gbk, kMaxDepth, &box);
}

std::string ParsedAndWritten(std::string_view utf8) {
  Arena arena;
  return Rewrite(utf8, arena);
}

}  // namespace markup
