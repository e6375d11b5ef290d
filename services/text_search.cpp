#include "services/text_search.h"

#include "platform/codepage/codepage.h"

namespace services {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `what` lies in `text` at the character boundary `at`. Only
// single-byte characters of the text are folded, so a trail byte that looks
// like a letter never matches another case.
bool MatchesAt(std::string_view text, std::string_view what, std::size_t at, bool ignoreCase) {
  if (text.size() - at < what.size()) return false;
  std::size_t k = 0;
  while (k < what.size()) {
    std::size_t len = codepage::GbkCharLength(text, at + k);
    if (len == 1 && ignoreCase) {
      if (FoldAscii(text[at + k]) != FoldAscii(what[k])) return false;
      ++k;
      continue;
    }
    for (std::size_t j = 0; j < len && k < what.size(); ++j, ++k) {
      if (text[at + k] != what[k]) return false;
    }
  }
  return true;
}

bool IsSpaceAt(std::string_view text, std::size_t i, std::size_t len) {
  return (len == 1 && text[i] == ' ') ||
         (len == 2 && text[i] == '\xA1' && text[i + 1] == '\xA1');
}

}  // namespace

std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t boundary, std::size_t at) {
  while (boundary < at && boundary < text.size()) boundary += codepage::GbkCharLength(text, boundary);
  return boundary;
}

std::size_t FindTextAt(std::string_view text, std::string_view what, std::size_t boundary, bool ignoreCase) {
  if (what.empty()) return boundary <= text.size() ? boundary : std::string_view::npos;
  for (std::size_t i = boundary; i < text.size(); i += codepage::GbkCharLength(text, i)) {
    if (MatchesAt(text, what, i, ignoreCase)) return i;
  }
  return std::string_view::npos;
}

std::size_t FindText(std::string_view text, std::string_view what, std::size_t from,
                     bool ignoreCase) {
  if (from > text.size()) return std::string_view::npos;
  return FindTextAt(text, what, BoundaryAtOrAfter(text, 0, from), ignoreCase);
}

rt::Text ReplaceAll(std::string_view text, std::string_view what, std::string_view with, bool ignoreCase) {
  if (what.empty()) return rt::Text(text);
  rt::Text out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = FindTextAt(text, what, pos, ignoreCase);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(with);
    pos = BoundaryAtOrAfter(text, hit, hit + what.size());
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<rt::Text> SplitText(std::string_view text, std::string_view separator) {
  std::vector<rt::Text> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t hit = FindTextAt(text, separator, pos, false);
    if (hit == std::string_view::npos) {
      pieces.emplace_back(text.substr(pos));
      break;
    }
    pieces.emplace_back(text.substr(pos, hit - pos));
    pos = BoundaryAtOrAfter(text, hit, hit + separator.size());
  }
  return pieces;
}

rt::Text TrimSpaces(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t len = codepage::GbkCharLength(text, begin);
    if (!IsSpaceAt(text, begin, len)) break;
    begin += len;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    std::size_t len = codepage::GbkCharLength(text, i);
    if (!IsSpaceAt(text, i, len)) end = i + len;
    i += len;
  }
  return rt::Text(text.substr(begin, end - begin));
}

}  // namespace services
