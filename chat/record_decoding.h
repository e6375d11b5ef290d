// Steps that decoding a packed message and importing a history share: the
// bounds on the work one record may cause, writing its files into the
// resource folder under fresh names, and pointing its HTML at them.
#pragma once
#include <string_view>
#include <vector>

#include "packed_format.h"
#include "text_routines.h"

namespace chat {

// A text field of one record that decoding takes (the HTML, a count, the
// sender's file name), and what the HTML may grow to as file names replace
// the paths in it.
inline constexpr std::size_t kMaxRecordText = 8u << 20;
inline constexpr std::size_t kMaxDecodedHtml = 4 * kMaxRecordText;

// A text field of a record; false when it is longer than kMaxRecordText
// (it is not copied whole then).
bool RecordText(ByteView field, rt::Text& text);

// Decoding replaces each file's path and id across the whole HTML, one pass
// per replacement, and an import rewrites the page once per record. One call
// may scan or write at most this many bytes that way, so that a hostile
// record cannot keep the window busy for minutes.
class DecodeBudget {
 public:
  // False, and nothing spent, when `passes` over `bytes` would exceed what is left.
  bool Spend(std::uint64_t passes, std::uint64_t bytes);
  // Whether that much is still left, spending nothing.
  bool Covers(std::uint64_t passes, std::uint64_t bytes) const;
  // One replacement over `html`, paid for; false, with `html` unchanged,
  // when over budget or when the result would pass kMaxDecodedHtml.
  bool Replace(GuardedText& html, const TextPair& pair);

 private:
  std::uint64_t left_ = 1ull << 30;
};

// `stem` + `extension`, or, when a file of that name is there,
// `stem` + "_" + n + `extension` with the first free n from 2, so that a
// decoded file never replaces one the transcript already shows. Empty when
// none is free.
rt::Text FreeResourceName(const rt::Text& stem, const rt::Text& extension);
void WriteResource(const rt::Text& name, ByteView data);

// The files of one kind in a record and their references in its HTML.
struct RecordFiles {
  std::vector<ByteView> files;
  std::vector<rt::Text> paths;
  std::vector<rt::Text> ids;  // pictures only
};

struct MarkerPair {
  const char* left;
  const char* right;
};

// Where a picture's path stands in a record's HTML, up to its quote or up to
// the end of its tag, and the id of the link around the picture.
inline constexpr MarkerPair kPicturePath{"px\" border=0 src=\"file:///", "\""};
inline constexpr MarkerPair kPictureTagPath{kPicturePath.left, "\">"};
inline constexpr MarkerPair kPictureLinkId{"<A href=\"ckdt://{", "}/\""};

enum class FilesCheck { kOk, kCount, kReferences };

// Splits `field` at `separator` (kCount unless that gives `count` files) and
// collects the paths and, with `idMarkers`, the ids of the HTML (kReferences
// unless every list has `count` items).
FilesCheck CollectFiles(ByteView field, std::string_view separator, int count, const rt::Text& html,
                        MarkerPair pathMarkers, const MarkerPair* idMarkers, RecordFiles& out);

// Names file i `folder` + timestamp + i (+ the extension of path i with
// `withExtension`), replaces in `html` every occurrence of path i and then of
// id i by that name, and, once every replacement is paid for, writes the
// files. False, with nothing written and `html` of no further use, when over
// budget.
bool PlaceFiles(GuardedText& html, rt::Text folder, const RecordFiles& files, bool withExtension,
                DecodeBudget& budget);

// The emoticon step: when the HTML has as many emoticon ids as emoticon
// picture paths, the id inside each emoticon link becomes
// EmoticonReplacement, once that is set. `pathCount` receives the number of
// paths. False when over budget.
bool ReplaceEmoticonIds(GuardedText& html, int& pathCount, DecodeBudget& budget);

}  // namespace chat
