// The program's main window with its chat page, on Qt's offscreen
// platform, in a program directory of its own that asks the chatbot at
// `endpoint`: what the chat page's tests and benchmark drive.
#pragma once
#include <string>

#include "platform/runtime/window.h"
#include "shell/chat_page.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "tests/support/gui_app.h"

namespace test_support {

// False when the main window did not load.
inline bool LoadChatPage(const std::string& dir, const std::string& endpoint) {
  UseProgramDir(dir, "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n"
                     "[sign up]\r\nID=xiao\r\n[chatbot]\r\nendpoint=" + endpoint + "\r\n");
  EnsureGuiApplication();
  AnswerMessageBoxes();
  InitAllGlobals();
  RegisterMainWindowHandlers();
  RegisterChatPageHandlers();
  return rt::LoadWindow("MainWindow");
}

}  // namespace test_support
