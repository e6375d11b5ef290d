// The AI assistant page of the running program, driven as a person would:
// where its units lie in the main window, and the texts its page holds (GBK).
#pragma once
#include <string>

namespace e2e {

class Program;

// Main window positions: the page control lies at (10, 12), the chat page's
// group box at (0, 132) in it, the input box at (8, 343) in that, the clear
// button at (510, 343).
inline constexpr int kNavY = 539 + 35;
inline constexpr int kNavHome = 10 + 92, kNavChat = 194 + 92;
inline constexpr int kInputX = 10 + 8 + 100, kInputY = 12 + 132 + 343 + 21;
inline constexpr int kClearX = 10 + 510 + 100, kClearY = kInputY;
// A point of the transcript view, above the input box.
inline constexpr int kTranscriptX = 10 + 450, kTranscriptY = 12 + 132 + 150;

std::string Gbk(const std::string& utf8);
// How often `part` occurs in `text`.
int Count(const std::string& text, const std::string& part);
// Clicks into the input box, types `question` (ASCII) and presses Enter.
void Ask(unsigned long window, const std::string& question);
// The transcript page the program keeps in its folder.
std::string ChatPage(const Program& program);
// Waits up to 15 s until that page holds `part` `times` times.
bool WaitChatPage(const Program& program, const std::string& part, int times = 1);
// Waits up to 5 s until that page holds no bubble.
bool WaitChatPageCleared(const Program& program);

}  // namespace e2e
