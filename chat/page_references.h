// Where a transcript page names the files it shows and where its body lies:
// one reading shared by the history export, which packs those files, and
// the import, which writes them back, so that what one writes the other
// reads. The markers below are looked for in tags only, both markers in
// one: text that mentions them names nothing (in a page a message's text
// holds no bare "<", so a marker in it stands outside every tag).
#pragma once
#include <optional>
#include <vector>

#include "platform/runtime/types.h"

namespace chat {

// A picture: an image whose source is "file:///" + path, inside a link to
// "ckdt://{" + id + "}/" (the link ends at its "</A>" or where the next
// such link begins). A link without an image is no picture.
struct PagePicture {
  rt::Text id, path;
};

struct PagePictures {
  std::vector<PagePicture> linked;
  std::size_t paths = 0;  // every picture path, inside a link or not
};

PagePictures FindPictures(const rt::Text& html);
// The path of every sound element ("width=280 src=" + path + " loop=").
std::vector<rt::Text> FindSounds(const rt::Text& html);
// The path of the first "background-image: url(" + path + ");".
rt::Text FindBackground(const rt::Text& html);
// Whether a tag holds "background-image: url(".
bool HasBackground(const rt::Text& html);

// What lies between the page's "<body>" (and a line break right after it)
// and its last "</body>", or the end; nothing when there is no "<body>".
std::optional<rt::Text> PageBody(const rt::Text& page);

}  // namespace chat
