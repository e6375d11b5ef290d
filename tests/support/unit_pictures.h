// What a unit paints of itself, answering the next open-file dialog, and what
// the window system and the keyboard send a window, for tests that cannot
// name Qt types (GBK-compiled ones).
#pragma once
#include <memory>
#include <string>

#include "tests/support/pictures.h"

namespace test_support {

// The unit widget named `utf8Name` painted alone (no child units), as
// 0xAARRGGBB pixels; empty when no widget has that name.
test::DecodedPicture PaintUnitAlone(const std::string& utf8Name);
// The same with what it holds (a list's rows): painted as it shows.
test::DecodedPicture PaintUnit(const std::string& utf8Name);

// The window captioned `utf8Window` painted whole, cut to the rectangle of
// its unit `utf8Unit`: once as it is and once with the unit hidden for the
// moment. Both empty when there is no such unit.
struct UnitAndBehind {
  test::DecodedPicture shown, behind;
};
UnitAndBehind PaintUnitAndBehind(const std::string& utf8Window, const std::string& utf8Unit);

// Saves the window captioned `utf8Window`, painted whole, as
// <screenshot folder>/<name>.png, to be looked at.
void SaveWindowPicture(const std::string& utf8Window, const std::string& name);

// What the next open-file dialog showed. Text is UTF-8.
struct FileDialogSeen {
  bool shown = false;
  std::string title;
  std::string filters;  // the name filters, joined by "\n"
};

// Answers the next open-file dialog as soon as it shows: with `path` chosen
// (UTF-8), or cancelled when `path` is empty. The result fills in once the
// dialog has been answered.
std::shared_ptr<FileDialogSeen> AnswerNextFileDialog(const std::string& path);

// The window manager's close request (as Alt+F4 makes it) to the window
// captioned `utf8Window`; false when there is no such window.
bool RequestClose(const std::string& utf8Window);
// The Escape key pressed and released in that window; false when there is none.
bool PressEscape(const std::string& utf8Window);

}  // namespace test_support
