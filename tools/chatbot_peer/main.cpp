// chatbot-peer: a chatbot service on a free port of 127.0.0.1 for trying the
// chat page without the real service; point [chatbot] endpoint of
// lvconfig.ini at the address it prints. Runs until interrupted.
#include <csignal>
#include <cstdio>

#include "tests/support/chatbot_peer.h"

int main() {
  test_support::ChatbotPeer peer;
  std::printf("%s\n", peer.Endpoint().c_str());
  std::fflush(stdout);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  int sig = 0;
  sigwait(&set, &sig);
  return 0;
}
