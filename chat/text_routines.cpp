#include "text_routines.h"

#include "platform/codepage/codepage.h"
#include "platform/runtime/paths.h"
#include "platform/system/folders.h"

namespace chat {

namespace {

bool MatchAt(const rt::Text& text, std::size_t at, const rt::Text& find, bool caseSensitive) {
  if (at + find.size() > text.size()) return false;
  for (std::size_t i = 0; i < find.size(); ++i) {
    unsigned char a = text[at + i], b = find[i];
    if (!caseSensitive) {
      if (a >= 'A' && a <= 'Z') a += 32;
      if (b >= 'A' && b <= 'Z') b += 32;
    }
    if (a != b) return false;
  }
  return true;
}

// Calls `onMatch` with the offset of each occurrence of `find` that begins on
// a character boundary at or after `from`, left to right without overlap, up
// to `count` of them (0: all).
template <typename OnMatch>
void ForEachMatch(const rt::Text& text, std::size_t from, int count, bool caseSensitive, const rt::Text& find,
                  OnMatch onMatch) {
  int done = 0;
  for (std::size_t i = from; i < text.size();) {
    if ((count <= 0 || done < count) && MatchAt(text, i, find, caseSensitive)) {
      onMatch(i);
      i += find.size();
      ++done;
    } else {
      i += codepage::GbkCharLength(text, i);
    }
  }
}

rt::Text ReplacePair(const rt::Text& text, std::size_t from, int count, bool caseSensitive,
                     const TextPair& pair) {
  if (pair.find.empty()) return text;
  rt::Text out = text.substr(0, from);
  std::size_t copied = from;
  ForEachMatch(text, from, count, caseSensitive, pair.find, [&](std::size_t at) {
    out.append(text, copied, at - copied);
    out += pair.replacement;
    copied = at + pair.find.size();
  });
  out.append(text, copied);
  return out;
}

const char* const kFolderNames[43] = {
    "AppData", "Cache", "CD Burning", "Cookies", "Desktop", "Favorites", "Fonts", "History",
    "Local AppData", "Local Settings", "My Music", "My Pictures", "My Video", "NetHood", "Personal",
    "PrintHood", "Programs", "Recent", "SendTo", "Start Menu", "Startup", "Templates",
    "Common Administrative Tools", "Common AppData", "Common Desktop", "Common Documents",
    "Common Favorites", "Common Programs", "Common Start Menu", "Common Startup", "Common Templates",
    "CommonMusic", "CommonPictures", "CommonVideo", "Temp", "WinDir", "System32", "USERPROFILE",
    "ALLUSERSPROFILE", "ProgramFiles", "CommonProgramFiles", "SystemDrive", "软件安装目录"};

}  // namespace

rt::Text ReplaceTextPairs(const rt::Text& text, int count, int start, bool caseSensitive,
                          std::initializer_list<TextPair> pairs) {
  std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from > text.size()) from = text.size();
  rt::Text result = text;
  for (const TextPair& pair : pairs) result = ReplacePair(result, from, count, caseSensitive, pair);
  return result;
}

rt::Text SpecialFolderPath(int number) {
  if (number < 1 || number > 43) return "/";
  if (number == 43) return rt::ProgramDir() + "/";
  rt::Text folder = sys::KnownFolder(kFolderNames[number - 1]);
  if (folder == "/") return folder;
  return folder + "/";
}

void EnsureFolder(rt::Text& path) {
  if (path.empty() || path.back() != '/') path += '/';
  sys::MakeFolders(path);
}

rt::Bytes ChatViewTextToUtf16(const rt::Text& text, bool dropZero) {
  if (text.empty()) return {};
  std::u16string units = codepage::GbkToUtf16(text);
  if (!dropZero) units.push_back(u'\0');
  rt::Bytes bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

}  // namespace chat
