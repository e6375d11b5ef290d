// The program directory and conversions of the program's paths.
#pragma once
#include <string>

#include "types.h"

namespace rt {

// The directory of the executable, no trailing separator, as GBK text.
// ASSISTANT_PROGRAM_DIR overrides it (tests place the program elsewhere).
Text ProgramDir();
std::string ProgramDirUtf8();

// A path as the program holds it (GBK) to the file system's (UTF-8), and back.
std::string NativePath(const Text& path);
Text ProgramPath(const std::string& native);

// The folder of a file system path, no trailing separator: "." for a bare
// name, "/" for a name at the root.
std::string NativeFolderOf(const std::string& native);

}  // namespace rt
