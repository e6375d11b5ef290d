// The search engine's SDK functions the program calls, each bound by name in
// "everything32.dll" (the program directory first) at its first call.
#pragma once
#include <cstdint>

#include "platform/runtime/dll.h"

namespace sdk {

inline constexpr char kLibrary[] = "everything32.dll";

// Sort ids 1 to 6: name, path, size; each ascending then descending.
inline rt::DllFunction<void(std::uint32_t)> Everything_SetSort{kLibrary, "Everything_SetSort"};
inline rt::DllFunction<void(std::uint32_t)> Everything_SetMax{kLibrary, "Everything_SetMax"};
inline rt::DllFunction<void(const char16_t*)> Everything_SetSearchW{kLibrary, "Everything_SetSearchW"};
inline rt::DllFunction<void(std::uint32_t)> Everything_SetRequestFlags{kLibrary, "Everything_SetRequestFlags"};
inline rt::DllFunction<int(int)> Everything_QueryW{kLibrary, "Everything_QueryW"};
inline rt::DllFunction<std::uint32_t()> Everything_GetNumResults{kLibrary, "Everything_GetNumResults"};
// The result readers below: once the engine failed to give a row (it died or
// stopped answering), every row not read yet reads as empty at once, until
// the next query.
// Copies the full path, cut to size - 1 characters and terminated.
inline rt::DllFunction<std::uint32_t(std::uint32_t, char16_t*, std::uint32_t)> Everything_GetResultFullPathNameW{
    kLibrary, "Everything_GetResultFullPathNameW"};
inline rt::DllFunction<int(std::uint32_t, std::int64_t*)> Everything_GetResultSize{kLibrary,
                                                                                  "Everything_GetResultSize"};
// Strings that stay valid until the next query.
inline rt::DllFunction<const char16_t*(std::uint32_t)> Everything_GetResultPathW{kLibrary,
                                                                                "Everything_GetResultPathW"};
inline rt::DllFunction<const char16_t*(std::uint32_t)> Everything_GetResultExtensionW{
    kLibrary, "Everything_GetResultExtensionW"};
inline rt::DllFunction<int()> Everything_RebuildDB{kLibrary, "Everything_RebuildDB"};
inline rt::DllFunction<int()> Everything_SaveDB{kLibrary, "Everything_SaveDB"};
inline rt::DllFunction<int()> Everything_Exit{kLibrary, "Everything_Exit"};

// Request flags: file name, path, extension, size, attributes.
inline constexpr std::uint32_t kRequestFileName = 0x1, kRequestPath = 0x2, kRequestExtension = 0x8,
                               kRequestSize = 0x10, kRequestAttributes = 0x100;

}  // namespace sdk
