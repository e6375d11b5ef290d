// The fixed texts of the transcript page: its header, the link script that
// closes it, the bubble template and the style sheet template.
#pragma once

namespace chat {

// Four lines: doctype, html and head, the style sheet link with the content
// language, the content type (GBK) with the page policy; ends in "<body>".
extern const char kPageHeader[];
// The script that routes every link click to the page function "OpenWithE".
extern const char kLinkScript[];
// The script element of kLinkScript followed by "</body></html>".
extern const char kPageTail[];
// A message bubble's template before and after its text, with the
// placeholders %time%, %position%, %uid%, %head%, %nickname% and %msgmark%.
extern const char kBubbleHead[];
extern const char kBubbleTail[];
// What a packed message or a history record stands in, in place of a
// bubble: a box that holds its layout and painting (styled by the sheet).
extern const char kRecordBoxStart[];
extern const char kRecordBoxEnd[];
// The style sheet with its placeholders %backgroundconfig%, %right_bubble%,
// %right_segmentation%, %left_bubble%, %left_segmentation%.
extern const char kSheetTemplate[];
extern const char kTransparentBackground[];
// With %backgroundcolor% and %backgroundpic%.
extern const char kColourBackground[];

}  // namespace chat
