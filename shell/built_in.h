// The program's built-in files as the units and files take them.
#pragma once
#include <string_view>

#include "platform/runtime/types.h"

// A copy of the built-in file's bytes; empty when there is none by that name.
rt::Bytes BuiltIn(std::string_view name);
