// Text routines of the packed records: collecting every item between two
// markers, file-name pieces, and removing markup.
#pragma once
#include <vector>

#include "platform/runtime/date_time.h"
#include "platform/runtime/types.h"

namespace chat {

struct BetweenOptions {
  bool caseSensitive = false;
  int maxLength = 0;  // items must be shorter; 0 for no limit
  rt::Text prefix, suffix;
  bool includeLeft = false, includeRight = false;
  int start = 1;  // 1-based
  // Receives where the left marker of each item kept begins (0-based).
  std::vector<std::size_t>* starts = nullptr;
};

// Replaces `items` by every text between `left` and the next `right` after
// it, trimmed of ASCII and full-width spaces, with the prefix and suffix put
// around it. A blank item is skipped and the search goes on right after its
// left marker; otherwise it goes on at the right marker. Pending window
// messages are processed after each item. The number of items; none for an
// empty left marker.
int FindAllBetween(const rt::Text& subject, const rt::Text& left, const rt::Text& right, std::vector<rt::Text>& items,
                   const BetweenOptions& options = {});

// Year, month, day, hour, minute and second in decimal without leading
// zeros, run together.
rt::Text TimestampText(const rt::DateTime& t);
rt::Text TimestampText();

// The last dot of the path's file name and what follows it; empty without
// one. Both "/" and "\" end a folder name, so the result holds neither.
rt::Text FileExtension(const rt::Text& path);

// Script and style blocks, tags and character entities removed, in the
// caller's text too.
rt::Text StripHtml(rt::Text& text);

}  // namespace chat
