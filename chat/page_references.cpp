#include "page_references.h"

#include <algorithm>
#include <string_view>

#include "packed_texts.h"
#include "record_decoding.h"
#include "services/text_helpers.h"
#include "services/text_search.h"

namespace chat {

namespace {

const char kLinkEnd[] = "</A>";
const char kBackgroundStart[] = "background-image: url(";

// Every item between the markers with where its left marker begins.
std::vector<rt::Text> Items(const rt::Text& html, MarkerPair markers, std::vector<std::size_t>& starts) {
  std::vector<rt::Text> items;
  BetweenOptions options;
  options.starts = &starts;
  FindAllBetween(html, markers.left, markers.right, items, options);
  return items;
}

}  // namespace

PagePictures FindPictures(const rt::Text& html) {
  std::vector<std::size_t> linkAt, pathAt;
  const std::vector<rt::Text> ids = Items(html, kPictureLinkId, linkAt);
  const std::vector<rt::Text> paths = Items(html, kPicturePath, pathAt);
  PagePictures pictures;
  pictures.paths = paths.size();
  std::size_t p = 0;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    // The link's markup runs to its end tag, searched no further than the next link.
    const std::size_t next = k + 1 < ids.size() ? linkAt[k + 1] : html.size();
    const std::string_view span = std::string_view(html).substr(0, next);
    const std::size_t close = services::FindTextAt(span, kLinkEnd, linkAt[k], true);
    const std::size_t end = close == std::string_view::npos ? next : close;
    while (p < paths.size() && pathAt[p] < linkAt[k]) ++p;
    if (p < paths.size() && pathAt[p] < end) pictures.linked.push_back({ids[k], paths[p++]});
  }
  return pictures;
}

std::vector<rt::Text> FindSounds(const rt::Text& html) {
  std::vector<rt::Text> paths;
  FindAllBetween(html, "width=280 src=", " loop=", paths);
  return paths;
}

rt::Text FindBackground(const rt::Text& html) { return services::TextBetween(html, kBackgroundStart, ");"); }

bool HasBackground(const rt::Text& html) { return services::FindText(html, kBackgroundStart, 0) != rt::Text::npos; }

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
