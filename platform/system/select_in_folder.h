// Showing a file in the desktop's file manager.
#pragma once
#include "platform/runtime/types.h"

namespace sys {

// Opens the folder that holds `path` with the item selected, through the
// file manager's D-Bus interface (org.freedesktop.FileManager1); without one,
// opens the folder itself. True when either was done.
bool OpenFolderAndSelectItem(const rt::Text& path);

}  // namespace sys
