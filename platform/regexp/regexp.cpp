#include "platform/regexp/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string>

#include "platform/codepage/codepage.h"

namespace regexp {
namespace {

// Enough for any sound pattern over a chat message; a pattern that
// backtracks without end stops here with PCRE2_ERROR_MATCHLIMIT.
constexpr uint32_t kMatchLimit = 1000000;

struct Code {
  explicit Code(const RegExp& re) {
    std::string utf8 = codepage::GbkToUtf8(re.pattern);
    uint32_t options = PCRE2_UTF;
    if (re.ignoreCase) options |= PCRE2_CASELESS;
    if (re.multiline) options |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), options, &error,
                         &offset, nullptr);
    context = pcre2_match_context_create(nullptr);
    if (context) pcre2_set_match_limit(context, kMatchLimit);
  }
  ~Code() {
    pcre2_code_free(code);
    pcre2_match_context_free(context);
  }
  bool Ok() const { return code && context; }
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
};

// Characters before byte offsets of one UTF-8 text, counted on from the last
// offset asked for, so a global search counts each byte once.
class CharacterCounter {
 public:
  explicit CharacterCounter(const std::string& utf8) : utf8_(utf8) {}
  std::size_t Before(std::size_t offset) {
    if (offset < offset_) offset_ = count_ = 0;
    for (; offset_ < offset; ++offset_) {
      if ((static_cast<unsigned char>(utf8_[offset_]) & 0xC0) != 0x80) ++count_;
    }
    return count_;
  }

 private:
  const std::string& utf8_;
  std::size_t offset_ = 0;
  std::size_t count_ = 0;
};

}  // namespace

std::optional<std::vector<Match>> RegExp::Execute(const rt::Text& subject) const {
  Code re(*this);
  if (!re.Ok()) return std::nullopt;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(re.code, nullptr), &pcre2_match_data_free);
  if (!data) return std::nullopt;
  std::string text = codepage::GbkToUtf8(subject);
  auto sptr = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::vector<Match> matches;
  CharacterCounter characters(text);
  PCRE2_SIZE start = 0;
  uint32_t flags = 0;
  uint32_t checked = 0;
  while (start <= text.size()) {
    int rc = pcre2_match(re.code, sptr, text.size(), start, flags | checked, data.get(), re.context);
    if (rc == PCRE2_ERROR_NOMATCH) {
      // After an empty match, try again one character on.
      if (flags == 0) break;
      flags = 0;
      ++start;
      while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        ++start;
      }
      continue;
    }
    if (rc < 0) return std::nullopt;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    matches.push_back({characters.Before(ovector[0]),
                       codepage::Utf8ToGbk(text.substr(ovector[0], ovector[1] - ovector[0]))});
    if (!global) break;
    start = ovector[1];
    flags = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    // The first search checked the whole subject; checking it again at every
    // match would make a global search quadratic.
    checked = PCRE2_NO_UTF_CHECK;
  }
  return matches;
}

std::optional<rt::Text> RegExp::Replace(const rt::Text& subject,
                                        const rt::Text& replacement) const {
  Code re(*this);
  if (!re.Ok()) return std::nullopt;
  std::string text = codepage::GbkToUtf8(subject);
  std::string with = codepage::GbkToUtf8(replacement);
  uint32_t options = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNKNOWN_UNSET |
                     PCRE2_SUBSTITUTE_UNSET_EMPTY;
  if (global) options |= PCRE2_SUBSTITUTE_GLOBAL;
  std::string out(text.size() + with.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    int rc = pcre2_substitute(re.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                              options, nullptr, re.context,
                              reinterpret_cast<PCRE2_SPTR>(with.data()), with.size(),
                              reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return codepage::Utf8ToGbk(out);
    }
    if (rc != PCRE2_ERROR_NOMEMORY) return std::nullopt;
    out.resize(length);  // the size needed, with room for the terminating zero
  }
  return std::nullopt;
}

}  // namespace regexp
