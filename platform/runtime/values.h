// What a window unit's properties and commands take and give.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "types.h"

namespace rt {

// Unit properties read and written through the runtime.
enum class Prop {
  Caption,        // text of a label, button, edit box; the window's title
  Left, Top, Width, Height,
  Visible, Enabled,
  Picture,        // a picture's bytes (normal face of a button, a page control's background)
  HoverPicture,   // face while the pointer is over a button
  DownPicture,    // face while pressed or highlighted
  Highlight,      // a picture button's selected state (0 or 1)
  CurrentPage,    // page control, counted from 1
  CurrentItem,    // combo box, counted from 1; list: current row from 1, -1 for none
  Position,       // window: 1 minimised, 2 maximised, 3 centred (after restoring), 0 normal
  Period,         // timer, milliseconds; 0 stops it
  TextColor,      // colour value red | green << 8 | blue << 16
  FontSize,       // points
  DisplaySetting, // a toolkit setting without effect here
};

using Value = std::variant<std::monostate, long long, Text, Bytes>;

inline long long AsNumber(const Value& v) {
  if (auto p = std::get_if<long long>(&v)) return *p;
  return 0;
}
inline Text AsText(const Value& v) {
  if (auto p = std::get_if<Text>(&v)) return *p;
  if (auto p = std::get_if<long long>(&v)) return std::to_string(*p);
  return {};
}
inline Bytes AsBytes(const Value& v) {
  if (auto p = std::get_if<Bytes>(&v)) return *p;
  if (auto p = std::get_if<Text>(&v)) return ToBytes(*p);
  return {};
}

// Arguments an event hands to its handler (mouse button and position, key
// code, hot-key id, row), in the order the event defines.
struct EventArgs {
  long long a = 0, b = 0, c = 0;
};
using Handler = std::function<int(const EventArgs&)>;

// A list's item-text callback: (code, row) asks the program to fill the cells
// of that row.
using ItemTextCallback = std::function<void(int code, int row)>;

// A program routine that a web page calls by name with one text.
using PageFunction = std::function<void(const Text& argument)>;

}  // namespace rt
