#include "resources.h"

#include <cstring>

extern "C" {
// Laid down by the generated assembly: a table of (name, begin, end) triples
// closed by a null name.
extern const char* const assistant_resource_table[];
}

namespace res {

std::string_view Find(std::string_view name) {
  for (const char* const* e = assistant_resource_table; e[0]; e += 3) {
    if (name == e[0]) return std::string_view(e[1], static_cast<std::size_t>(e[2] - e[1]));
  }
  return {};
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const char* const* e = assistant_resource_table; e[0]; e += 3) names.emplace_back(e[0]);
  return names;
}

}  // namespace res
