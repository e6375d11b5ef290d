// The user's and the system's well-known folders, the host name, and making
// a folder path exist.
#pragma once
#include "platform/runtime/types.h"

namespace sys {

// The folder that stands for a Windows special folder name ("AppData",
// "My Music", "Temp", "Common Startup", ... compared without regard to ASCII
// case) on this system: the XDG folder or its home equivalent; for "Temp" a
// folder of this user only (see PrivateFolder). GBK, without a trailing "/";
// "/" for the system drive. Empty for a name it does not know.
rt::Text KnownFolder(const rt::Text& name);

// Creates every missing folder of `path` (GBK), each with mode 0700; false
// when the path is no folder afterwards.
bool MakeFolders(const rt::Text& path);

// The host name as the system reports it; empty when it cannot be read.
rt::Text HostName();

}  // namespace sys
