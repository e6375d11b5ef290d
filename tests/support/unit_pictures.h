// What a unit paints of itself, and answering the next open-file dialog, for
// tests that cannot name Qt types (GBK-compiled ones).
#pragma once
#include <memory>
#include <string>

#include "tests/support/pictures.h"

namespace test_support {

// The unit widget named `utf8Name` painted alone (no child units), as
// 0xAARRGGBB pixels; empty when no widget has that name.
test::DecodedPicture PaintUnitAlone(const std::string& utf8Name);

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

}  // namespace test_support
