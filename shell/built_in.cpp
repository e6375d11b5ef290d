#include "built_in.h"

#include "resources/resources.h"

rt::Bytes BuiltIn(std::string_view name) {
  const std::string_view bytes = res::Find(name);
  return rt::Bytes(bytes.begin(), bytes.end());
}
