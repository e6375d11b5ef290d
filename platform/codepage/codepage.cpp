#include "codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace codepage {
namespace {

const char* IconvName(unsigned codePage) {
  switch (codePage) {
    case kGbk: return "CP936";
    case kUtf8: return "UTF-8";
    default: return nullptr;
  }
}

// Input bytes handed to iconv at a time. The library answers a character
// it cannot convert after converting again what it was handed before it,
// so that a text of such characters (emoji, U+FFFD) took time with the
// square of its length; in small pieces it takes time with its length.
constexpr std::size_t kPiece = 64;

// One pass of iconv that replaces what cannot be converted: an undecodable
// input unit becomes `replacement` in the output and the input moves on by
// `skip` bytes.
std::string Convert(const char* from, const char* to, std::string_view in,
                    std::string_view replacement, std::size_t skip) {
  std::string out;
  if (in.empty() || !from || !to) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  out.reserve(in.size());
  char buf[kPiece * 4 + 16];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    std::size_t piece = left < kPiece ? left : kPiece;
    const std::size_t handed = piece;
    std::size_t rc = iconv(cd, &src, &piece, &dst, &room);
    left -= handed - piece;
    out.append(buf, dst - buf);
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character cut at the piece's end comes whole with the next piece.
    if (errno == EINVAL && piece < left) continue;
    // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
    out.append(replacement);
    std::size_t step = skip < left ? skip : left;
    // A UTF-16 surrogate pair is one character.
    if (skip == 2 && left >= 4 && (static_cast<unsigned char>(src[1]) & 0xFC) == 0xD8) step = 4;
    src += step;
    left -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

std::u16string FromBytes(const std::string& utf16le) {
  std::u16string out(utf16le.size() / 2, u'\0');
  std::memcpy(out.data(), utf16le.data(), out.size() * 2);
  return out;
}

}  // namespace

std::u16string ToUtf16(unsigned codePage, std::string_view bytes) {
  static const std::string kReplacement("\xFD\xFF", 2);  // U+FFFD, little endian
  return FromBytes(Convert(IconvName(codePage), "UTF-16LE", bytes, kReplacement, 1));
}

std::string FromUtf16(unsigned codePage, std::u16string_view text) {
  std::string_view raw(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return Convert("UTF-16LE", IconvName(codePage), raw, "?", 2);
}

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("CP936", "UTF-8", gbk, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToGbk(std::string_view utf8) {
  // Through UTF-16 so that undecodable input and unencodable characters are
  // replaced the same way as in the two-step Windows conversion.
  return FromUtf16(kGbk, ToUtf16(kUtf8, utf8));
}

std::u16string GbkToUtf16(std::string_view gbk) { return ToUtf16(kGbk, gbk); }
std::string Utf16ToGbk(std::u16string_view text) { return FromUtf16(kGbk, text); }

}  // namespace codepage
