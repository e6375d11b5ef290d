// The byte layout that packed rich messages and transcript histories share:
// fixed separator texts, the split rule, the pass-through transforms, the
// count fields and the digest that closes a record.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/types.h"

namespace chat {

using ByteView = std::span<const std::uint8_t>;

// Separators of 43 GBK bytes, compared byte for byte.
extern const std::string_view kFieldSeparator;
extern const std::string_view kPictureSeparator;
extern const std::string_view kSoundSeparator;
extern const std::string_view kRecordSeparator;

// The key every call site hands the transforms, which do not read it.
extern const char kTransformKey[];

// A copy of `data`: records hold their fields in plain form.
rt::Bytes DecodePackedData(const rt::Bytes& data, const rt::Text& key);
rt::Bytes EncodePackedData(const rt::Bytes& data, const rt::Text& key);

// Upper-case hex of the digest of `data` by a platform hash algorithm, read
// into a zeroed buffer of `length` bytes; empty for an unknown algorithm, a
// buffer shorter than the digest or one above 1 KB.
rt::Text ComputeHash(ByteView data, unsigned algorithm, int length);
// MD5 as 32 lower-case hex digits (upper case on request); the short form is
// the middle 16.
rt::Text Md5Hex(ByteView data, bool upperCase = false, bool shortForm = false);

// Bounds on one record, the same for the export that writes it and for every
// reader, so that whatever the transcript exports reads back: an ordinary
// long transcript fits, a hostile record is refused before it costs much.
inline constexpr std::size_t kMaxRecordHtml = 64u << 20;  // a text field: the HTML, a count, a name
// What the HTML may grow to as file names take the place of paths.
inline constexpr std::size_t kMaxDecodedHtml = 2 * kMaxRecordHtml;
inline constexpr std::size_t kMaxRecordFiles = 20000;  // pictures and sounds
inline constexpr std::size_t kMaxRecordFileBytes = 512u << 20;  // their bytes and the background's
// The distinct texts that decoding looks for in the HTML (paths, ids, names).
inline constexpr std::size_t kMaxReferenceBytes = 8u << 20;
// A history of records joined by kRecordSeparator.
inline constexpr std::size_t kMaxHistoryBytes = 1u << 30;

// Pieces between the non-overlapping occurrences of `separator`, scanning
// from the start: an empty piece before a leading or between two adjacent
// separators counts, an empty one after a trailing separator does not, and
// empty data has none. The pieces view `data`. At most `maxPieces` + 1 are
// given: one more means there are more than `maxPieces`.
std::vector<ByteView> SplitBytes(ByteView data, std::string_view separator,
                                 std::size_t maxPieces = static_cast<std::size_t>(-1));
// The piece at `from` and, in `from`, where the next one begins; false when
// none is left. Splits as SplitBytes does, one piece at a time.
bool NextPiece(ByteView data, std::string_view separator, std::size_t& from, ByteView& piece);
// A piece read as text: up to its first zero byte.
rt::Text PieceText(ByteView piece);
// Whether the piece read as text is `text`; nothing is copied.
bool TextIs(ByteView piece, std::string_view text);

// A count field as a decimal integer: full-width forms count as ASCII, then
// leading blanks, an optional sign and the leading digits; 0 without a
// number. Saturates at the limits of a 32-bit integer.
int ReadCount(const rt::Text& text);

// A record split at kFieldSeparator once its field 1 is one of `tags`, it has
// exactly `fieldCount` fields, and its last field is the Md5Hex of every byte
// before the last field's separator. Codes as both records number them: 1 no
// field, 2 another tag, 3 another field count, 4 another digest.
int CheckRecord(ByteView record, std::initializer_list<std::string_view> tags, std::size_t fieldCount,
                std::vector<ByteView>& fields);

}  // namespace chat
