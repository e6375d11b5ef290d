#include "entry.h"

#include "chat_page.h"
#include "config.h"
#include "globals.h"
#include "greeting.h"
#include "login_window.h"
#include "main_window.h"
#include "quick_search.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/msgbox.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/window.h"
#include "platform/system/named_event.h"
#include "skin_window.h"
#include "tray.h"

namespace {
const char kInstanceMarker[] = "rizezizivurad";
}

int ProgramEntry() {
  InitAllGlobals();
  rt::AddExitCallback(FreeAllGlobals);
  // 退出助手 and the signals do not destroy the main window: stop the engine on the way out.
  rt::AddExitCallback(StopSearchEngineAtExit);
  // An end that cannot wait for the main thread still leaves no engine behind.
  rt::AddUrgentExitCallback(StopSearchEngineAtOnce);
  RegisterMainWindowHandlers();
  RegisterLoginWindowHandlers();
  RegisterChatPageHandlers();
  RegisterQuickSearchHandlers();
  RegisterSkinHandlers();
  RegisterTrayHandlers();
  RegisterGreetingHandlers();
  rt::RegisterHandlers({{"OnMainWindowDestroy", OnMainWindowDestroy}, {"OnMenuExit", OnMenuExit}});
  StartupRoutine();
  rt::RunMessageLoop();
  return 0;
}

int StartupRoutine() {
  if (sys::OpenNamedEvent(kInstanceMarker) != 0) {
    rt::MessageBox("不能重复运行", 0);
    rt::Exit(0);
  }
  sys::CreateNamedEvent(kInstanceMarker);
  // Without the file no account is recorded: the login window need not wait
  // for the first-run write, which may wait for another writer's lock.
  if (!rt::FileExists(ConfigPath())) StartDefaultConfig();
  rt::Text id = rt::ReadIni(ConfigPath(), "sign up", "ID", "");
  if (id.empty()) {
    rt::LoadWindow("LoginWindow");
    rt::ProcessPendingMessages();
  } else {
    rt::LoadWindow("MainWindow");
  }
  return 0;
}

void OnMainWindowDestroy() {
  // The account was recorded at the login; a save refused now leaves that
  // file whole and is traced by the writer, with no message as the program ends.
  SaveAccount();
  StopSearchEngine();
  RemoveTrayIcon();
  // Nothing could bring a destroyed main window back: end the program
  // instead of running on without a window.
  rt::Exit(0);
}

void OnMenuExit() { rt::Exit(0); }

void StartThread(void (*routine)()) { rt::StartThread(routine); }
