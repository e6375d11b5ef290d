#include "packed_format.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/system/hash.h"

namespace chat {

const std::string_view kFieldSeparator = "%#djd￥%&%……j￥%%&*……&%%￥￥#&*^%$$#jd%";
const std::string_view kPictureSeparator = "%！@#￥%……srg&*（#￥sdrg……&*%g…gg…&*%";
const std::string_view kSoundSeparator = "%！@#￥%……srg&fth5sdrgrg……&*%g…gg…&*%";
const std::string_view kRecordSeparator = "%&（——NIUHNUIO（*YhJHK（*……&IYhi￥……%";

const char kTransformKey[] = "3f9a1c7e5b2d4068a1e9c3b7d5f20486";

namespace {

constexpr int kMaxHashBuffer = 1024;

// The ASCII form of the GBK character at `i` (full-width forms folded), or
// 0 for any other character; `length` receives its size in bytes.
char FoldedAt(const rt::Text& text, std::size_t i, std::size_t& length) {
  auto lead = static_cast<unsigned char>(text[i]);
  length = codepage::GbkCharLength(text, i);
  if (length == 1) return lead < 0x80 ? static_cast<char>(lead) : 0;
  auto trail = static_cast<unsigned char>(text[i + 1]);
  if (lead == 0xA1 && trail == 0xA1) return ' ';
  // Row A3 holds the full-width forms of "!" to "~" in ASCII order.
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return static_cast<char>(trail - 0xA1 + '!');
  return 0;
}

}  // namespace

rt::Bytes DecodePackedData(const rt::Bytes& data, const rt::Text&) { return data; }
rt::Bytes EncodePackedData(const rt::Bytes& data, const rt::Text&) { return data; }

rt::Text ComputeHash(ByteView data, unsigned algorithm, int length) {
  rt::Bytes digest = sys::HashData(algorithm, data);
  if (digest.empty() || length < static_cast<int>(digest.size()) || length > kMaxHashBuffer) return {};
  digest.resize(static_cast<std::size_t>(length), 0);
  static const char kDigits[] = "0123456789ABCDEF";
  rt::Text hex;
  for (std::uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

rt::Text Md5Hex(ByteView data, bool upperCase, bool shortForm) {
  rt::Text hex = ComputeHash(data, sys::kHashMd5, 16);
  if (!upperCase)
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'A' && c <= 'F' ? c + 32 : c; });
  return shortForm && hex.size() == 32 ? hex.substr(8, 16) : hex;
}

bool NextPiece(ByteView data, std::string_view separator, std::size_t& from, ByteView& piece) {
  // Past the end once the last piece was taken; a trailing separator leaves `from` at the end.
  if (from >= data.size()) return false;
  const auto* sep = reinterpret_cast<const std::uint8_t*>(separator.data());
  auto hit = std::search(data.begin() + from, data.end(), sep, sep + separator.size());
  const auto at = static_cast<std::size_t>(hit - data.begin());
  piece = data.subspan(from, at - from);
  from = hit == data.end() ? data.size() + 1 : at + separator.size();
  return true;
}

std::vector<ByteView> SplitBytes(ByteView data, std::string_view separator, std::size_t maxPieces) {
  std::vector<ByteView> pieces;
  std::size_t from = 0;
  for (ByteView piece; pieces.size() <= maxPieces && NextPiece(data, separator, from, piece);) pieces.push_back(piece);
  return pieces;
}

rt::Text PieceText(ByteView piece) {
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(piece.data(), 0, piece.size()));
  std::size_t n = zero ? static_cast<std::size_t>(zero - piece.data()) : piece.size();
  return rt::Text(reinterpret_cast<const char*>(piece.data()), n);
}

bool TextIs(ByteView piece, std::string_view text) {
  return piece.size() >= text.size() && std::memcmp(piece.data(), text.data(), text.size()) == 0 &&
         (piece.size() == text.size() || piece[text.size()] == 0);
}

int ReadCount(const rt::Text& text) {
  std::size_t i = 0, length = 0;
  auto next = [&] { return i < text.size() ? FoldedAt(text, i, length) : '\0'; };
  char c = next();
  while (c && std::strchr(" \t\n\v\f\r", c)) i += length, c = next();
  bool negative = c == '-';
  if (c == '+' || c == '-') i += length, c = next();
  long long value = 0;
  for (; c >= '0' && c <= '9'; i += length, c = next())
    value = std::min(value * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
  if (negative) value = -value;
  return static_cast<int>(std::clamp(value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

int CheckRecord(ByteView record, std::initializer_list<std::string_view> tags, std::size_t fieldCount,
                std::vector<ByteView>& fields) {
  fields = SplitBytes(record, kFieldSeparator);
  if (fields.empty()) return 1;
  if (std::none_of(tags.begin(), tags.end(), [&](std::string_view tag) { return TextIs(fields[0], tag); })) return 2;
  if (fields.size() != fieldCount) return 3;
  const ByteView& last = fields[fieldCount - 2];
  ByteView signedPart = record.first(static_cast<std::size_t>(last.data() - record.data()) + last.size());
  const rt::Text digest = Md5Hex(signedPart);
  if (digest.empty() || !TextIs(fields.back(), digest)) return 4;
  return -1;
}

}  // namespace chat
