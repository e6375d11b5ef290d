#include "bounds.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "tag.h"

namespace markup {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// What a tag's name means to the bounds. Each rule below acts only where
// the parser acts too (it closes, moves or ignores something there), so
// that markup the parser reads as written passes as written.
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

// Names the rules look for take the first ids, in this order; other names
// of a kind follow; names of no kind are told apart by their text.
enum Id : std::size_t {
  kP, kLi, kDd, kDt, kOption, kOptgroup, kA, kNobr, kButton, kSelect, kTable,
  kCaption, kColgroup, kCol, kTbody, kThead, kTfoot, kTr, kTd, kTh, kXmp,
  kPlaintext, kTextarea,
};
constexpr std::size_t kUnnamed = kNone;

struct Name {
  std::size_t id = kUnnamed;
  unsigned kind = 0;
};

class Names {
 public:
  static const Names& Get() {
    static const Names names;
    return names;
  }
  Name Of(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? Name{} : it->second;
  }
  std::size_t Count() const { return text_.size(); }
  std::string_view Text(std::size_t id) const { return text_[id]; }

 private:
  Names() {
    for (std::string_view name : {"p", "li", "dd", "dt", "option", "optgroup", "a", "nobr", "button", "select",
                                  "table", "caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th",
                                  "xmp", "plaintext", "textarea"})
      Mark(0, {name});
    // The parser's own lists (gumbo 0.10), where a rule depends on one.
    Mark(kVoid, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
                 "isindex", "keygen", "link", "menuitem", "meta", "param", "source", "track", "wbr"});
    Mark(kFormatting, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
    Mark(kBoundsScope | kStopsItemSearch, {"applet", "caption", "table", "td", "th", "marquee", "object"});
    Mark(kTablePart, {"caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th"});
    Mark(kClosesParagraph, {"address", "article", "aside", "blockquote", "center", "details", "dir", "div", "dl",
                            "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav",
                            "ol", "p", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
                            "listing", "form", "li", "dd", "dt", "plaintext", "table", "hr", "xmp"});
    Mark(kHeading, {"h1", "h2", "h3", "h4", "h5", "h6"});
    // Elements the parser counts as special, but address, div and p.
    Mark(kStopsItemSearch, {"article", "aside", "blockquote", "button", "center", "colgroup", "dd", "details", "dir",
                            "dl", "dt", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "li",
                            "listing", "menu", "nav", "ol", "pre", "section", "select", "summary", "tbody", "tfoot",
                            "thead", "tr", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "textarea"});
    Mark(kLeftOut,
         {"script", "style", "title", "noscript", "noembed", "noframes", "iframe", "template", "svg", "math"});
    Mark(kIgnored, {"html", "head", "body", "frameset", "form"});
  }

  void Mark(unsigned kind, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
      auto [it, added] = byName_.try_emplace(name, Name{text_.size(), 0});
      if (added) text_.push_back(name);
      it->second.kind |= kind;
    }
  }

  std::unordered_map<std::string_view, Name> byName_;
  std::vector<std::string_view> text_;  // by id
};

class Balancer {
 public:
  Balancer(std::string_view in, std::size_t depth)
      : in_(in), depth_(depth), names_(Names::Get()), at_(names_.Count()) {
    out_.reserve(in.size() + in.size() / 8);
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
  // An element written and open. Start tags past the bounds are left out
  // and never open: their end tags find an open element of their name or
  // none, as stray end tags do.
  struct Open {
    Name name;
    std::string text;  // the name of an element of no kind
  };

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

  // A tag as written, with no more attributes than the bound (an end tag's
  // are read and dropped by the parser, which takes its time for them too).
  std::string Written(std::size_t lt, const Tag& tag) const {
    std::string written(in_.substr(lt, (tag.kept == kNone ? tag.end : tag.kept) - lt));
    if (tag.kept != kNone) written += '>';
    return written;
  }

  void WriteStartTag(std::size_t lt, const Tag& tag) { out_ += Written(lt, tag); }

  bool Room() const { return open_.size() < depth_; }

  std::size_t StartTag(std::size_t lt) {
    const Tag tag = ReadTag(in_, lt + 1);
    if (tag.end == kNone) return in_.size();  // the parser drops a tag the input ends in
    const Name name = names_.Of(tag.name);
    if (name.kind & kLeftOut) return PastEndTag(RawTextEnd(tag.name, tag.end));
    if (name.id == kXmp || name.id == kPlaintext) return Literal(tag, name.id);
    if (name.id == kTextarea) return TextArea(lt, tag);
    if (name.kind & kClosesParagraph) CloseParagraph();
    if (name.kind & kIgnored) return tag.end;
    if (!ClosePeers(name)) return tag.end;
    if (name.kind & kVoid) {
      WriteStartTag(lt, tag);
      return tag.end;
    }
    const bool formatting = name.kind & kFormatting;
    if (!Room() || (formatting && formatting_ >= kMaxFormatting)) return tag.end;
    WriteStartTag(lt, tag);
    Push(name, tag.name);
    return tag.end;
  }

  // Text shown literally, as preformatted text.
  std::size_t Literal(const Tag& tag, std::size_t id) {
    CloseParagraph();
    const std::size_t close = id == kPlaintext ? kNone : RawTextEnd(tag.name, tag.end);
    const std::string_view text = in_.substr(tag.end, close == kNone ? kNone : close - tag.end);
    const bool pre = Room();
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
    const bool shown = Room();
    if (shown) WriteStartTag(lt, tag);
    // References in it are read as in text; a '<' must not start a tag.
    for (char c : text) c == '<' ? out_ += "&lt;" : out_ += c;
    if (shown) out_ += "</textarea>";
    return PastEndTag(close);
  }

  std::size_t EndTag(std::size_t lt) {
    const Tag tag = ReadTag(in_, lt + 2);
    if (tag.end == kNone) return in_.size();
    if (tag.name == "br") {  // read as a line break by the parser
      out_ += "<br>";
      return tag.end;
    }
    const Name name = names_.Of(tag.name);
    const std::size_t at = name.id == kUnnamed ? LastNamed(tag.name) : Last(name.id);
    const bool table = name.id == kTable || (name.kind & kTablePart);
    const std::vector<std::size_t>& bounds = table ? tables_ : scopes_;
    if (at != kNone && (bounds.empty() || at >= bounds.back())) {
      Close(at, Written(lt, tag));
    } else if (name.id == kP && Room()) {  // the parser makes an empty paragraph of it
      out_ += "<p></p>";
    }
    return tag.end;
  }

  // Closes what an element's start tag closes before it opens. False when
  // the parser would ignore the tag.
  bool ClosePeers(const Name& name) {
    const std::size_t id = name.id;
    const Name top = open_.empty() ? Name{} : open_.back().name;
    if (id == kLi) {
      CloseItem(Last(kLi));
    } else if (id == kDd || id == kDt) {
      CloseItem(After(kNone, {kDd, kDt}));
    } else if ((name.kind & kHeading) && (top.kind & kHeading)) {
      Close(open_.size() - 1);
    } else if (id == kOption || id == kOptgroup) {
      if (top.id == kOption) Close(open_.size() - 1);
    } else if (id == kA || id == kNobr || id == kButton || id == kSelect) {
      if (const std::size_t at = Last(id); InScope(at)) Close(at);
    } else if (id == kTable) {
      // A table straight in a table (not in a cell) ends that table.
      if (!tables_.empty() && After(tables_.back(), {kTd, kTh, kCaption}) == kNone) Close(tables_.back());
    } else if (name.kind & kTablePart) {
      if (tables_.empty()) return false;
      const std::size_t table = tables_.back();
      // The sections the parser opens for a row or a column itself are
      // written, so that a table reads back as it is written.
      if (id == kTd || id == kTh) {
        Close(After(table, {kTd, kTh}));
        CloseAbove(Innermost(table, {kTr, kTbody, kThead, kTfoot}));
        if (open_.back().name.id == kTable) Imply(kTbody);
        if (open_.back().name.id != kTr) Imply(kTr);
      } else if (id == kTr) {
        Close(After(table, {kTr, kTd, kTh}));
        CloseAbove(Innermost(table, {kTbody, kThead, kTfoot}));
        if (open_.back().name.id == kTable) Imply(kTbody);
      } else if (id == kCol) {
        CloseAbove(Innermost(table, {kColgroup}));
        if (open_.back().name.id == kTable) Imply(kColgroup);
      } else {
        CloseAbove(table);
      }
    }
    return true;
  }

  // An element the parser puts in where the text has none.
  void Imply(std::size_t id) {
    if (!Room()) return;
    out_ += '<';
    out_ += names_.Text(id);
    out_ += '>';
    Push(names_.Of(names_.Text(id)), {});
  }

  void CloseParagraph() {
    const std::size_t p = Last(kP);
    if (InScope(p) && After(p, {kButton}) == kNone) Close(p);
  }

  // The parser looks for an open item from the top down and stops at the
  // first element of the special kinds; the item itself is one.
  void CloseItem(std::size_t at) {
    if (at != kNone && (stops_.empty() || stops_.back() <= at)) Close(at);
  }

  bool InScope(std::size_t at) const { return at != kNone && (scopes_.empty() || scopes_.back() <= at); }

  std::size_t Last(std::size_t id) const { return at_[id].empty() ? kNone : at_[id].back(); }

  // The last open element of no kind named `name`: there are at most
  // `depth_` to look through.
  std::size_t LastNamed(std::string_view name) const {
    for (std::size_t at = open_.size(); at-- > 0;)
      if (open_[at].name.id == kUnnamed && open_[at].text == name) return at;
    return kNone;
  }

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

  // The last open element of `ids` past the table at `table`, or the table.
  std::size_t Innermost(std::size_t table, std::initializer_list<std::size_t> ids) const {
    const std::size_t at = After(table, ids);
    return at == kNone ? table : at;
  }

  void Push(const Name& name, const std::string& text) {
    const std::size_t at = open_.size();
    if (name.id != kUnnamed) at_[name.id].push_back(at);
    if (name.kind & kBoundsScope) scopes_.push_back(at);
    if (name.kind & kStopsItemSearch) stops_.push_back(at);
    if (name.id == kTable) tables_.push_back(at);
    open_.push_back({name, name.id == kUnnamed ? text : std::string()});
    formatting_ += (name.kind & kFormatting) != 0;
  }

  // Closes the element at `at` and every element opened after it; `written`
  // is the end tag as the text has it for the element at `at`.
  void Close(std::size_t at, std::string_view written = {}) {
    while (at != kNone && open_.size() > at) {
      const Open& e = open_.back();
      const std::size_t top = open_.size() - 1;
      if (top == at && !written.empty()) {
        out_ += written;
      } else {
        out_ += "</";
        out_ += e.name.id == kUnnamed ? std::string_view(e.text) : names_.Text(e.name.id);
        out_ += '>';
      }
      if (e.name.id != kUnnamed) at_[e.name.id].pop_back();
      formatting_ -= (e.name.kind & kFormatting) != 0;
      for (std::vector<std::size_t>* positions : {&scopes_, &stops_, &tables_})
        if (!positions->empty() && positions->back() == top) positions->pop_back();
      open_.pop_back();
    }
  }

  void CloseAbove(std::size_t at) { Close(at + 1); }

  std::string_view in_;
  const std::size_t depth_;
  const Names& names_;
  std::string out_;
  std::vector<Open> open_;
  std::vector<std::vector<std::size_t>> at_;  // positions of the open elements of each named kind
  std::vector<std::size_t> scopes_, stops_, tables_;              // positions of open elements of each kind
  std::size_t formatting_ = 0;
};

}  // namespace

std::string Bounded(std::string_view utf8, std::size_t depth) { return Balancer(utf8, depth).Run(); }

}  // namespace markup
