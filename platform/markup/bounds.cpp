#include "bounds.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace markup {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// What a tag's name means to the bounds, looked up once per tag.
enum Kind : unsigned {
  kVoid = 1,
  kFormatting = 2,
  kBoundsScope = 4,       // an end tag does not reach past it
  kTablePart = 8,
  kClosesParagraph = 16,
  kHeading = 32,
  kStopsItemSearch = 64,  // a list item's start tag does not look past it for an open item
  kLeftOut = 128,         // left out whole: the writer drops it, its content is read by rules of its own
  kIgnored = 256,         // the parser ignores its start tag in a fragment's body
};

unsigned KindOf(std::string_view name) {
  static const std::unordered_map<std::string_view, unsigned> kinds = [] {
    std::unordered_map<std::string_view, unsigned> k;
    const auto mark = [&](unsigned kind, std::initializer_list<std::string_view> names) {
      for (std::string_view n : names) k[n] |= kind;
    };
    mark(kVoid, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
                 "isindex", "keygen", "link", "meta", "param", "source", "track", "wbr"});
    mark(kFormatting,
         {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
    mark(kBoundsScope | kStopsItemSearch, {"applet", "caption", "table", "td", "th", "marquee", "object"});
    mark(kTablePart, {"caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th"});
    mark(kClosesParagraph, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                            "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu",
                            "nav", "ol", "p", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
                            "listing", "form", "li", "dd", "dt", "plaintext", "table", "hr", "xmp"});
    mark(kHeading, {"h1", "h2", "h3", "h4", "h5", "h6"});
    mark(kStopsItemSearch, {"article", "aside", "blockquote", "button", "center", "details", "dir", "dl", "fieldset",
                            "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav",
                            "ol", "pre", "section", "select", "summary", "tbody", "tfoot", "thead", "tr", "ul", "h1",
                            "h2", "h3", "h4", "h5", "h6", "textarea"});
    mark(kLeftOut,
         {"script", "style", "title", "noscript", "noembed", "noframes", "iframe", "template", "svg", "math"});
    mark(kIgnored, {"html", "head", "body", "frameset", "form"});
    return k;
  }();
  const auto it = kinds.find(name);
  return it == kinds.end() ? 0 : it->second;
}

// A tag read as the parser's tokenizer reads it, from just after "<" or "</".
struct Tag {
  std::string name;           // lower case
  std::size_t end = kNone;    // just past its '>'; kNone when the input ends inside it
  std::size_t kept = kNone;   // where the attributes past the bound begin
};

Tag ReadTag(std::string_view s, std::size_t i) {
  Tag tag;
  const std::size_t n = s.size();
  while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>') tag.name += Lower(s[i++]);
  std::size_t attributes = 0;
  for (;;) {
    while (i < n && (IsSpace(s[i]) || (s[i] == '/' && !(i + 1 < n && s[i + 1] == '>')))) ++i;
    if (i >= n) return tag;
    if (s[i] == '/' || s[i] == '>') {
      tag.end = i + (s[i] == '/' ? 2 : 1);
      return tag;
    }
    if (attributes++ == kMaxAttributes) tag.kept = i;
    ++i;  // a name's first character may be anything, '=' too
    while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') ++i;
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n || s[i] != '=') continue;
    ++i;
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n) return tag;
    if (s[i] == '"' || s[i] == '\'') {
      const std::size_t close = s.find(s[i], i + 1);
      if (close == kNone) return tag;
      i = close + 1;
    } else {
      while (i < n && !IsSpace(s[i]) && s[i] != '>') ++i;
    }
  }
}

enum KnownId : std::size_t {
  kP, kLi, kDd, kDt, kOption, kOptgroup, kA, kNobr, kButton, kSelect, kTable,
  kCaption, kColgroup, kCol, kTbody, kThead, kTfoot, kTr, kTd, kTh, kXmp,
  kPlaintext, kTextarea, kOther,
};

class Balancer {
 public:
  Balancer(std::string_view in, std::size_t elements) : in_(in), elementsLeft_(elements) {
    out_.reserve(in.size() + in.size() / 8);
    // The names the rules below look for take the first ids, in this order.
    for (const char* name : {"p", "li", "dd", "dt", "option", "optgroup", "a", "nobr", "button", "select", "table",
                             "caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th", "xmp",
                             "plaintext", "textarea", ""})
      Id(name);
  }

  std::string Run() {
    for (std::size_t i = 0; i < in_.size();) {
      const std::size_t lt = in_.find('<', i);
      out_.append(in_.substr(i, lt == kNone ? kNone : lt - i));
      if (lt == kNone) break;
      i = Markup(lt);
    }
    Close(0);
    return std::move(out_);
  }

 private:
  struct Open {
    std::size_t id;  // of its name
    bool shown;      // written out; an element past the bounds is not
    bool formatting;
  };

  // Names by number, so that finding the open elements of a name is an index.
  // Names of no kind past kMaxNames share one id, and their elements are
  // left out.
  std::size_t Id(const std::string& name) {
    if (names_.size() >= kMaxNames && !ids_.contains(name) && KindOf(name) == 0) return kOther;
    const auto [it, added] = ids_.try_emplace(name, names_.size());
    if (added) {
      names_.push_back(name);
      kinds_.push_back(KindOf(name));
      at_.emplace_back();
    }
    return it->second;
  }

  // Reads the markup at `lt` and returns where the next text begins.
  std::size_t Markup(std::size_t lt) {
    const std::size_t n = in_.size();
    const char next = lt + 1 < n ? in_[lt + 1] : '\0';
    if (IsAlpha(next)) return StartTag(lt);
    if (next == '/' && lt + 2 < n && IsAlpha(in_[lt + 2])) return EndTag(lt);
    if (in_.substr(lt, 4) == "<!--") return CommentEnd(lt + 4);
    if (next == '!' || next == '?' || (next == '/' && lt + 2 < n)) {
      const std::size_t gt = in_.find('>', lt + 2);
      return gt == kNone ? n : gt + 1;
    }
    // A '<' of the text: escaped, so that what follows it once markup is
    // left out cannot make it a tag.
    out_ += "&lt;";
    return lt + 1;
  }

  std::size_t CommentEnd(std::size_t from) {
    if (in_.substr(from, 1) == ">") return from + 1;
    if (in_.substr(from, 2) == "->") return from + 2;
    for (std::size_t p = in_.find("--", from); p != kNone; p = in_.find("--", p + 1)) {
      if (in_.substr(p + 2, 1) == ">") return p + 3;
      if (in_.substr(p + 2, 2) == "!>") return p + 4;
    }
    return in_.size();
  }

  // Where the end tag of `name` that ends raw text begins, from `from`.
  std::size_t RawTextEnd(std::string_view name, std::size_t from) const {
    for (std::size_t p = in_.find("</", from); p != kNone; p = in_.find("</", p + 2)) {
      const std::size_t after = p + 2 + name.size();
      if (after >= in_.size()) return kNone;
      bool same = true;
      for (std::size_t k = 0; same && k < name.size(); ++k) same = Lower(in_[p + 2 + k]) == name[k];
      if (same && (IsSpace(in_[after]) || in_[after] == '/' || in_[after] == '>')) return p;
    }
    return kNone;
  }

  // Past the end tag at `p` (from RawTextEnd).
  std::size_t PastEndTag(std::size_t p) const {
    if (p == kNone) return in_.size();
    const std::size_t end = ReadTag(in_, p + 2).end;
    return end == kNone ? in_.size() : end;
  }

  std::string_view Written(std::size_t lt, const Tag& tag) const {
    return in_.substr(lt, (tag.kept == kNone ? tag.end : tag.kept) - lt);
  }

  // Counts one more element written; false when none are left, where start
  // tags are left out and their content kept.
  bool TakeElement() { return elementsLeft_ > 0 && elementsLeft_--; }

  void WriteStartTag(std::size_t lt, const Tag& tag) {
    out_ += Written(lt, tag);
    if (tag.kept != kNone) out_ += '>';
  }

  std::size_t StartTag(std::size_t lt) {
    const Tag tag = ReadTag(in_, lt + 1);
    if (tag.end == kNone) return in_.size();  // the parser drops a tag the input ends in
    const std::string& name = tag.name;
    const std::size_t id = Id(name);
    const unsigned kind = kinds_[id];
    if (kind & kLeftOut) return PastEndTag(RawTextEnd(name, tag.end));
    if (id == kXmp || id == kPlaintext) return Literal(tag);
    if (id == kTextarea) return TextArea(lt, tag);
    if (kind & kClosesParagraph) CloseParagraph();
    if (kind & kIgnored) return tag.end;
    if (!ClosePeers(id, kind)) return tag.end;
    if (kind & kVoid) {
      if (TakeElement()) WriteStartTag(lt, tag);
      return tag.end;
    }
    const bool formatting = kind & kFormatting;
    const bool shown =
        id != kOther && shown_ < kMaxDepth && !(formatting && formatting_ >= kMaxFormatting) && TakeElement();
    if (shown) WriteStartTag(lt, tag);
    Push(id, kind, shown);
    return tag.end;
  }

  // Text shown literally, as preformatted text.
  std::size_t Literal(const Tag& tag) {
    CloseParagraph();
    const std::size_t close = Id(tag.name) == kPlaintext ? kNone : RawTextEnd(tag.name, tag.end);
    const std::string_view text = in_.substr(tag.end, close == kNone ? kNone : close - tag.end);
    const bool pre = shown_ < kMaxDepth && TakeElement();
    if (pre) out_ += text.starts_with('\n') ? "<pre>\n" : "<pre>";
    for (char c : text) {
      if (c == '&') out_ += "&amp;";
      else if (c == '<') out_ += "&lt;";
      else out_ += c;
    }
    if (pre) out_ += "</pre>";
    return PastEndTag(close);
  }

  std::size_t TextArea(std::size_t lt, const Tag& tag) {
    if (const std::size_t select = Last(kSelect); select != kNone) Close(select);
    const std::size_t close = RawTextEnd(tag.name, tag.end);
    const std::string_view text = in_.substr(tag.end, close == kNone ? kNone : close - tag.end);
    const bool shown = shown_ < kMaxDepth && TakeElement();
    if (shown) WriteStartTag(lt, tag);
    // References in it are read as in text; a '<' must not start a tag.
    for (char c : text) c == '<' ? out_ += "&lt;" : out_ += c;
    if (shown) out_ += "</textarea>";
    return PastEndTag(close);
  }

  std::size_t EndTag(std::size_t lt) {
    const Tag tag = ReadTag(in_, lt + 2);
    if (tag.end == kNone) return in_.size();
    const std::string& name = tag.name;
    if (name == "br") {  // read as a line break by the parser
      if (TakeElement()) out_ += "<br>";
      return tag.end;
    }
    const std::size_t id = Id(name);
    const std::size_t at = Last(id);
    const bool table = id == kTable || (kinds_[id] & kTablePart);
    const std::vector<std::size_t>& bounds = table ? tables_ : scopes_;
    if (at != kNone && (bounds.empty() || at >= bounds.back())) {
      Close(at, in_.substr(lt, tag.end - lt));
    } else if (id == kP && TakeElement()) {  // the parser makes an empty paragraph of it
      out_ += "<p></p>";
    }
    return tag.end;
  }

  // Closes what an element's start tag closes before it opens. False when
  // the parser would ignore the tag.
  bool ClosePeers(std::size_t id, unsigned kind) {
    const std::size_t top = open_.empty() ? kNone : open_.back().id;
    if (id == kLi) CloseItem(Last(kLi));
    else if (id == kDd || id == kDt) CloseItem(After(kNone, {kDd, kDt}));
    else if ((kind & kHeading) && top != kNone && (kinds_[top] & kHeading)) Close(open_.size() - 1);
    else if (id == kOption || id == kOptgroup) {
      if (top == kOption) Close(open_.size() - 1);
      if (id == kOptgroup && !open_.empty() && open_.back().id == kOptgroup) Close(open_.size() - 1);
    } else if (id == kA || id == kNobr || id == kButton || id == kSelect) {
      if (const std::size_t at = Last(id); InScope(at)) Close(at);
    } else if (id == kTable) {
      // A table straight in a table (not in a cell) ends that table.
      if (!tables_.empty() && After(tables_.back(), {kTd, kTh, kCaption}) == kNone) Close(tables_.back());
    } else if (kind & kTablePart) {
      if (tables_.empty()) return false;
      const std::size_t table = tables_.back();
      if (id == kTd || id == kTh) {
        Close(After(table, {kTd, kTh}));
        CloseAbove(Innermost(table, {kTr, kTbody, kThead, kTfoot}));
      } else if (id == kTr) {
        Close(After(table, {kTr, kTd, kTh}));
        CloseAbove(Innermost(table, {kTbody, kThead, kTfoot}));
      } else if (id == kCol) {
        CloseAbove(Innermost(table, {kColgroup}));
      } else {
        CloseAbove(table);
      }
    }
    return true;
  }

  void CloseParagraph() {
    const std::size_t p = Last(kP);
    if (InScope(p) && After(p, {kButton}) == kNone) Close(p);
  }

  void CloseItem(std::size_t at) {
    if (at != kNone && (stops_.empty() || stops_.back() < at)) Close(at);
  }

  bool InScope(std::size_t at) const { return at != kNone && (scopes_.empty() || scopes_.back() <= at); }

  std::size_t Last(std::size_t id) const { return at_[id].empty() ? kNone : at_[id].back(); }

  // The last open element of `ids` past position `from` (all of them for
  // kNone), or kNone.
  std::size_t After(std::size_t from, std::initializer_list<std::size_t> ids) const {
    std::size_t last = kNone;
    for (std::size_t id : ids) {
      const std::size_t at = Last(id);
      if (at != kNone && (from == kNone || at > from) && (last == kNone || at > last)) last = at;
    }
    return last;
  }

  // The last open element of `names` past the table at `table`, or the table.
  std::size_t Innermost(std::size_t table, std::initializer_list<std::size_t> ids) const {
    const std::size_t at = After(table, ids);
    return at == kNone ? table : at;
  }

  void Push(std::size_t id, unsigned kind, bool shown) {
    const std::size_t at = open_.size();
    const bool formatting = kind & kFormatting;
    at_[id].push_back(at);
    if (kind & kBoundsScope) scopes_.push_back(at);
    if (kind & kStopsItemSearch) stops_.push_back(at);
    if (id == kTable) tables_.push_back(at);
    open_.push_back({id, shown, formatting});
    if (shown) ++shown_, formatting_ += formatting;
  }

  // Closes the element at `at` and every element opened after it; `written`
  // is the end tag as the text has it for the element at `at`.
  void Close(std::size_t at, std::string_view written = {}) {
    while (at != kNone && open_.size() > at) {
      const Open& e = open_.back();
      const std::size_t top = open_.size() - 1;
      if (e.shown) {
        if (top == at && !written.empty()) {
          out_ += written;
        } else {
          out_ += "</";
          out_ += names_[e.id];
          out_ += '>';
        }
        --shown_, formatting_ -= e.formatting;
      }
      at_[e.id].pop_back();
      for (std::vector<std::size_t>* positions : {&scopes_, &stops_, &tables_})
        if (!positions->empty() && positions->back() == top) positions->pop_back();
      open_.pop_back();
    }
  }

  void CloseAbove(std::size_t at) { Close(at + 1); }

  std::string_view in_;
  std::string out_;
  std::vector<Open> open_;
  std::unordered_map<std::string, std::size_t> ids_;
  std::vector<std::string> names_;
  std::vector<unsigned> kinds_;
  std::vector<std::vector<std::size_t>> at_;  // positions of the open elements of each name
  std::vector<std::size_t> scopes_, stops_, tables_;              // positions of open elements of each kind
  std::size_t elementsLeft_;
  std::size_t shown_ = 0, formatting_ = 0;
};

}  // namespace

std::string Bounded(std::string_view utf8, std::size_t elements) {
  const auto tags = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '<'));
  if (utf8.size() <= kAsWrittenBytes && tags <= kAsWrittenTags) return std::string(utf8);
  return Balancer(utf8, elements).Run();
}

}  // namespace markup
