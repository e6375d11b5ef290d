// The files built into the program: window templates, pictures, page
// templates and configuration templates, looked up by file name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace res {

// The bytes of a built-in file; empty when there is none by that name.
std::string_view Find(std::string_view name);
std::vector<std::string> Names();

}  // namespace res
