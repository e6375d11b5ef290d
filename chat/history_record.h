// A transcript history record: eight fields joined by kFieldSeparator — the
// tag "%lsjl%", the page's HTML, the picture count, the pictures each
// followed by kPictureSeparator, the sound count, the sounds each followed
// by kSoundSeparator, the background picture, and the Md5Hex of everything
// before the last separator. A history is one or more records joined by
// kRecordSeparator. Export and import share the bounds of packed_format.h.
#pragma once

namespace chat {

// Error codes of ChatView::ImportHistory, and of ChatView::ExportHistory for
// a page it cannot pack faithfully (8, 9, 11).
enum HistoryError {
  kHistoryEmpty = 0,           // the history has no bytes
  kHistoryNoField = 1,         // a record splits into no field
  kHistoryBadTag = 2,          // a record's field 1 is not "%lsjl%"
  kHistoryFieldCount = 3,      // a record has not exactly 8 fields
  kHistoryDigest = 4,          // field 8 is not the digest of fields 1 to 7
  kHistorySoundCount = 5,      // the sound count differs from the sounds of field 6
  kHistorySoundPaths = 6,      // the sounds differ in number from their paths
  kHistoryPictureCount = 7,    // the picture count differs from the pictures of field 4
  kHistoryPictureLinks = 8,    // pictures, picture link ids and paths differ in number
  kHistoryTooLarge = 9,        // past a bound on records or histories
  kHistoryWriteFailed = 10,    // a file could not be written (none of the record's stays) or the page
                               // (nothing of the import stays)
  kHistoryMissingFile = 11,    // the page, or a picture or sound of it, cannot be read or is empty
  kHistoryNothingAdded = 12,   // a record holds messages, but no body to add them from
};

}  // namespace chat
