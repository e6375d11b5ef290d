#include "tests/support/chat_driver.h"

#include <iconv.h>

#include "tests/support/e2e.h"

namespace e2e {

std::string Gbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  iconv(cd, &src, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void Ask(unsigned long window, const std::string& question) {
  Click(window, kInputX, kInputY);
  Type(question);
  Key("Return");
}

std::string ChatPage(const Program& program) { return program.Read("bubble_massage/msg"); }

bool WaitChatPage(const Program& program, const std::string& part, int times) {
  return WaitUntil([&] { return Count(ChatPage(program), part) >= times; }, 15000);
}

bool WaitChatPageCleared(const Program& program) {
  return WaitUntil([&] { return ChatPage(program).find("bubble_") == std::string::npos; }, 5000);
}

}  // namespace e2e
