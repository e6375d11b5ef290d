// Steps that decoding a packed message and importing a history share: the
// files of one record named in the resource folder, its HTML pointed at them
// in one walk, and its files written all or none.
#pragma once
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "packed_format.h"
#include "text_routines.h"

namespace chat {

// A text field of a record; false when it is longer than kMaxRecordHtml (it
// is not copied whole then).
bool RecordText(ByteView field, rt::Text& text);

struct MarkerPair {
  const char* left;
  const char* right;
};

// Where a picture's path stands in a record's HTML, up to its quote or up to
// the end of its tag, and the id of the link around the picture.
inline constexpr MarkerPair kPicturePath{"px\" border=0 src=\"file:///", "\""};
inline constexpr MarkerPair kPictureTagPath{kPicturePath.left, "\">"};
inline constexpr MarkerPair kPictureLinkId{"<A href=\"ckdt://{", "}/\""};

// Every item between the markers, as FindAllBetween finds them.
std::vector<rt::Text> ItemsBetween(const rt::Text& html, MarkerPair markers);

// `html` with the pairs replaced in one walk (ReplaceAtOnce); false past the
// bounds on what is looked for and on what the HTML grows to.
bool ReplaceWithinBounds(const rt::Text& html, const std::vector<TextPair>& pairs, rt::Text& out);

enum class PlaceResult {
  kOk,
  kCount,        // the files of a field differ from its count
  kReferences,   // the files differ in number from their paths or ids
  kTooLarge,     // past a bound of packed_format.h
  kWriteFailed,  // a file could not be written; none of the record's stays
  kEmpty,        // a file without bytes, which would be shown without its file
};

// The error code of each result but kOk (-1) for one kind of record.
struct PlaceCodes {
  int count, references, tooLarge, writeFailed, empty;
};
int ErrorCode(PlaceResult result, const PlaceCodes& codes);

// The files of one record and the replacements that point its HTML at them:
// gathered first, then made in one walk over the HTML, then written.
class RecordFiles {
 public:
  // Files go into `folder` (a folder path ending in "/") under one timestamp.
  explicit RecordFiles(rt::Text folder);

  // Splits `field` at `separator` into `count` files (kCount otherwise);
  // kReferences unless `paths`, and `ids` when given, have `count` items.
  // File i is named folder + timestamp + i (+ the extension of path i with
  // `withExtension`) and takes the place of path i and then of id i. A file
  // without bytes is never written: with `skipEmpty` its path and id stay,
  // else it is kEmpty.
  PlaceResult AddFiles(ByteView field, std::string_view separator, int count, const std::vector<rt::Text>& paths,
                       const std::vector<rt::Text>* ids, bool withExtension, bool skipEmpty = false);
  // One file named `stem` + `extension` (stem within the folder: the
  // timestamp is added when `stamped`), taking the place of `find`; kEmpty
  // for data without bytes.
  PlaceResult AddFile(ByteView data, const rt::Text& stem, bool stamped, const rt::Text& extension,
                      const rt::Text& find);
  // A replacement that names no file.
  void AddReplacement(TextPair pair) { pairs_.push_back(std::move(pair)); }

  // `html` with every replacement made, then the files written. kTooLarge
  // (nothing written) past the bounds on the HTML and what it is searched
  // for; kWriteFailed when a file could not be written.
  PlaceResult Place(const rt::Text& html, rt::Text& out);
  // The files that Place wrote.
  std::vector<rt::Text> Written() const;

 private:
  // A name that neither a file of the folder nor another file of this record
  // has: `stem` + `extension`, else with "_2", "_3" … before the extension.
  // There always is one: a folder holds finitely many files.
  rt::Text FreeName(const rt::Text& stem, const rt::Text& extension);
  PlaceResult Count(std::size_t files, std::size_t bytes);

  rt::Text folder_, stamp_;
  std::vector<std::pair<rt::Text, ByteView>> files_;
  std::vector<TextPair> pairs_;
  std::set<rt::Text> taken_;
  std::size_t fileCount_ = 0, fileBytes_ = 0;
};

// The emoticon step: when `html` has as many emoticon ids as emoticon
// picture paths, the id inside each emoticon link becomes
// EmoticonReplacement, once that is set. The number of paths.
int AddEmoticonStep(const rt::Text& html, RecordFiles& files);

}  // namespace chat
