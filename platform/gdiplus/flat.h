// The flat functions of GDI+, declared here and bound by name in libgdiplus
// at their first call through the runtime's DLL-function table.
#pragma once
#include "platform/gdiplus/types.h"
#include "platform/runtime/dll.h"

#define GDIPLUS_FLAT(name, ...) \
  inline ::rt::DllFunction<::gdiplus::Status(__VA_ARGS__)> name { ::gdiplus::kLibrary, #name }
