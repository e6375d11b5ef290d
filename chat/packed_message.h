// A packed rich message: five fields joined by kFieldSeparator — the tag
// "%tp%" (pictures) or "%yp%" (voice), the HTML, the picture count or the
// sender's sound file name, the pictures each followed by kPictureSeparator
// or the sound, and the Md5Hex of everything before the last separator.
#pragma once

namespace chat {

// Error codes of ChatView::ShowMessage and ChatView::DecodePackedMessage.
enum PackedMessageError {
  kPackedEmpty = 0,           // the record has no bytes
  kPackedNoField = 1,         // it splits into no field
  kPackedBadTag = 2,          // field 1 is neither tag
  kPackedFieldCount = 3,      // not exactly 5 fields
  kPackedDigest = 4,          // field 5 is not the digest of fields 1 to 4
  kPackedPictureCount = 5,    // the count differs from the pictures of field 4
  kPackedPictureLinks = 6,    // pictures, picture link ids and paths differ in number
  kPackedArguments = 7,       // neither or both of a record and a fragment
  kPackedTooLarge = 8,        // past a bound on records (packed_format.h)
  kPackedWriteFailed = 9,     // a file or the page could not be written; none of the message's stays
  kPackedEmptyFile = 10,      // a picture or the sound of field 4 has no bytes
};

}  // namespace chat
