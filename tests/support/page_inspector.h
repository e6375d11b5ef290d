// Asks the web page of a running program what its scripts would see and which
// fonts drew its text, through the web engine's remote debugging port (the
// program started with QTWEBENGINE_REMOTE_DEBUGGING=<port>). Nothing in the
// program helps: the answers are the page's own.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class Connection;

class PageInspector {
 public:
  // Attaches to the first page whose address contains `addressText`,
  // waiting up to `ms` for the engine and the page.
  PageInspector(int port, const std::string& addressText, int ms = 20000);
  ~PageInspector();
  PageInspector(const PageInspector&) = delete;
  PageInspector& operator=(const PageInspector&) = delete;

  bool Attached() const { return connection_ != nullptr; }
  // String(expression) as the page computes it; empty when it failed.
  std::string Evaluate(const std::string& expression);
  // The family names of the fonts that drew the text of the first element
  // matching `selector`.
  std::vector<std::string> Fonts(const std::string& selector);

 private:
  // Sends one protocol command (params as JSON text) and returns the JSON
  // text of its result; empty on failure.
  std::string Command(const std::string& method, const std::string& params);

  int fd_ = -1;
  std::unique_ptr<Connection> connection_;
  int lastId_ = 0;
};

}  // namespace test_support
