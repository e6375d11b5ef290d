#include "page_references.h"

#include <string>
#include <string_view>

#include "platform/markup/tag.h"
#include "platform/runtime/app.h"
#include "record_decoding.h"
#include "services/text_search.h"

namespace chat {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
const char kLinkEnd[] = "</A>";
const char kBackgroundStart[] = "background-image: url(";

// From a tag's "<" to just after its ">".
struct Tag {
  std::size_t begin = kNone, end = kNone;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements whose content the tokenizer reads as text up to their end tag.
bool HoldsText(const std::string& name) {
  for (const char* element : {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"})
    if (name == element) return true;
  return false;
}

// A tag that reads "</A>", which ends a link.
bool EndsLink(std::string_view html, const Tag& tag) {
  return tag.end - tag.begin == sizeof kLinkEnd - 1 &&
         services::FindTextAt(html.substr(0, tag.end), kLinkEnd, tag.begin, true) == tag.begin;
}

// The tags of a page in order, as the tokenizer reads them: start and end
// tags, not comments, doctypes nor the text of an element that holds text.
// (In the page a message's text never holds a bare "<": it is escaped.)
class Tags {
 public:
  explicit Tags(std::string_view html) : html_(html) { Advance(); }
  // The first tag that ends after `at`: it holds `at` when it begins at or
  // before it. Null past the last tag. `at` never goes back between calls.
  const Tag* EndingAfter(std::size_t at) {
    while (tag_.begin != kNone && tag_.end <= at) Advance();
    return tag_.begin == kNone ? nullptr : &tag_;
  }

 private:
  char At(std::size_t i) const { return i < html_.size() ? html_[i] : '\0'; }
  // Just after the first `what` from `from` on, or the end of the text.
  std::size_t After(std::string_view what, std::size_t from) const {
    const std::size_t at = html_.find(what, from);
    return at == kNone ? html_.size() : at + what.size();
  }
  // Where the end tag of an element named `name` that holds text begins.
  std::size_t TextEnd(const std::string& name, std::size_t from) const {
    const std::string end = "</" + name;
    for (std::size_t at = from; (at = services::FindTextAt(html_, end, at, true)) != kNone; at += 2) {
      const char next = At(at + end.size());
      if (IsSpace(next) || next == '/' || next == '>') return at;
    }
    return html_.size();
  }

  void Advance() {
    tag_ = {};
    for (std::size_t i = scan_; (i = html_.find('<', i)) != kNone;) {
      const char next = At(i + 1);
      const bool endTag = next == '/';
      if (next == '!' || next == '?' || (endTag && !IsLetter(At(i + 2)))) {
        // A comment, a doctype or a bogus comment; "</>" is nothing.
        i = html_.compare(i, 4, "<!--") == 0 ? After("-->", i + 2)
            : html_.compare(i, 3, "</>") == 0 ? i + 3
                                               : After(">", i);
        continue;
      }
      const std::size_t nameAt = i + (endTag ? 2 : 1);
      if (!IsLetter(At(nameAt))) {  // a "<" of text
        ++i;
        continue;
      }
      const markup::Tag read = markup::ReadTag(html_, nameAt);
      tag_ = {i, read.end == kNone ? html_.size() : read.end};
      const std::string& name = read.name;
      scan_ = endTag                 ? tag_.end
              : name == "plaintext" ? html_.size()  // text to the end
              : HoldsText(name)      ? TextEnd(name, tag_.end)
                                     : tag_.end;
      return;
    }
    scan_ = html_.size();
  }

  std::string_view html_;
  std::size_t scan_ = 0;
  Tag tag_;
};

struct Found {
  std::size_t left, item, right;  // where the left marker, the item and the right marker begin
};

// The next `left` from `pos` on that lies in a tag with a `right` after it
// in the same tag; a `left` that opens a tag must open the one it lies in.
std::optional<Found> NextInTag(std::string_view html, Tags& tags, std::size_t pos, std::string_view left,
                               std::string_view right, bool ignoreCase) {
  for (;;) {
    const std::size_t l = services::FindTextAt(html, left, pos, ignoreCase);
    if (l == kNone) return std::nullopt;
    const Tag* tag = tags.EndingAfter(l);
    if (!tag) return std::nullopt;
    if (tag->begin > l) {
      pos = tag->begin;
      continue;
    }
    const std::size_t item = services::BoundaryAtOrAfter(html, l, l + left.size());
    if (item <= tag->end && (left.front() != '<' || l == tag->begin)) {
      const std::size_t r = services::FindTextAt(html.substr(0, tag->end), right, item, ignoreCase);
      if (r != kNone) return Found{l, item, r};
    }
    pos = item;
  }
}

// Every item between markers that lie in one tag, as FindAllBetween takes
// them (letters in any case, trimmed, a blank one skipped), with where its
// left marker begins.
std::vector<rt::Text> Items(std::string_view html, MarkerPair markers, std::vector<std::size_t>* starts = nullptr) {
  std::vector<rt::Text> items;
  Tags tags(html);
  for (std::size_t pos = 0;;) {
    const std::optional<Found> found = NextInTag(html, tags, pos, markers.left, markers.right, true);
    if (!found) break;
    rt::Text item = services::TrimSpaces(html.substr(found->item, found->right - found->item));
    if (item.empty()) {
      pos = found->item;
      continue;
    }
    items.push_back(std::move(item));
    if (starts) starts->push_back(found->left);
    pos = found->right;
    rt::ProcessPendingMessages();
  }
  return items;
}

// The first background style of a tag (`right` "" for its start alone).
std::optional<Found> Background(std::string_view html, std::string_view right) {
  Tags tags(html);
  return NextInTag(html, tags, 0, kBackgroundStart, right, false);
}

}  // namespace

PagePictures FindPictures(const rt::Text& html) {
  std::vector<std::size_t> linkAt, pathAt;
  const std::vector<rt::Text> ids = Items(html, kPictureLinkId, &linkAt);
  const std::vector<rt::Text> paths = Items(html, kPicturePath, &pathAt);
  PagePictures pictures;
  pictures.paths = paths.size();
  Tags tags(html);
  std::size_t p = 0;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    // The link's markup runs to its end tag, looked for no further than the next link.
    const std::size_t next = k + 1 < ids.size() ? linkAt[k + 1] : html.size();
    std::size_t end = next;
    for (const Tag* tag = tags.EndingAfter(linkAt[k]); tag && tag->begin < next; tag = tags.EndingAfter(tag->end)) {
      if (EndsLink(html, *tag)) {
        end = tag->begin;
        break;
      }
    }
    while (p < paths.size() && pathAt[p] < linkAt[k]) ++p;
    if (p < paths.size() && pathAt[p] < end) pictures.linked.push_back({ids[k], paths[p++]});
  }
  return pictures;
}

std::vector<rt::Text> FindSounds(const rt::Text& html) { return Items(html, {"width=280 src=", " loop="}); }

rt::Text FindBackground(const rt::Text& html) {
  const std::optional<Found> found = Background(html, ");");
  return found ? html.substr(found->item, found->right - found->item) : rt::Text();
}

bool HasBackground(const rt::Text& html) { return Background(html, "").has_value(); }

std::optional<rt::Text> PageBody(const rt::Text& page) {
  std::size_t from = services::FindText(page, "<body>", 0, true);
  if (from == rt::Text::npos) return std::nullopt;
  from += 6;
  if (page.compare(from, 2, "\r\n") == 0) from += 2;
  std::size_t end = page.size();
  for (std::size_t at = from; (at = services::FindTextAt(page, "</body>", at, true)) != rt::Text::npos; at += 7)
    end = at;
  return page.substr(from, end - from);
}

}  // namespace chat
