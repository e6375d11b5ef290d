#include <cctype>

#include "platform/inet/inet.h"

namespace inet {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string ProxyFor(const std::string& proxyList, const std::string& scheme) {
  std::size_t pos = 0;
  while (pos < proxyList.size()) {
    const std::size_t end = proxyList.find_first_of(" ;", pos);
    const std::string entry = proxyList.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? proxyList.size() : end + 1;
    if (entry.empty()) continue;
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) return entry;
    if (SameIgnoringCase(entry.substr(0, equals), scheme)) return entry.substr(equals + 1);
  }
  return {};
}

}  // namespace inet
