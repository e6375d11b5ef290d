#include "quick_search.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "built_in.h"
#include "config.h"
#include "engine_sdk.h"
#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/msgbox.h"
#include "platform/runtime/paths.h"
#include "platform/system/admin.h"
#include "platform/system/child_process.h"
#include "platform/system/select_in_folder.h"
#include "platform/system/shell_exec.h"
#include "platform/system/terminate_process.h"
#include "result_rows.h"
#include "search_texts.h"
#include "services/text_search.h"

namespace {

const char kMain[] = "MainWindow";
const char kSearchBox[] = "编辑框EX_极速搜索";
const char kSortChoice[] = "组合框EX_极速搜索";
const char kSearchButton[] = "按钮EX_极速搜索";
const char kResultList[] = "超级列表框EX_搜索";
const char kStatus[] = "标签EX_搜索状态";

constexpr std::uint32_t kMaxResults = 400000;
constexpr unsigned kErrorIcon = 16, kWarningIcon = 48;
// An engine that has answered "exit" ends at once; one that has not by then is ended.
constexpr int kEngineEndMs = 2000;

rt::Unit Main(const char* unit) { return rt::Unit(kMain, unit); }

rt::Text DatabasePath() { return rt::ProgramDir() + "/Everything.db"; }
rt::Text EngineConfigPath() { return rt::ProgramDir() + "/Everything.ini"; }

void SetStatus(const rt::Text& text) { Main(kStatus).SetCaption(text); }

void EnableSearch(bool enabled) {
  for (const char* unit : {kSearchBox, kSearchButton, kSortChoice}) Main(unit).SetEnabled(enabled);
}

// Whether this run started the engine: a run refused as a second instance
// leaves the first one's engine and configuration alone.
std::atomic<bool> engineStartedHere{false};

// Set while a search waits for the engine: the list's old rows are not asked
// for meanwhile, and a second search is not started inside the first.
bool searching = false;

// The engine this run started has ended: asking it would only wait.
bool EngineGone() {
  const int id = SearchEngineProcessId;
  return id != 0 && !sys::ChildRunning(id);
}

std::uint32_t CurrentResult() {
  return static_cast<std::uint32_t>(Main(kResultList).Number(rt::Prop::CurrentItem) - 1);
}

}  // namespace

void RegisterQuickSearchHandlers() {
  rt::RegisterHandlers({
      {"OnHomeSearchClick", OnHomeSearchClick},
      {"OnFastSearchClick", OnFastSearchClick},
      {"OnFastSearchKey", OnFastSearchKey},
      {"OnSortChange", OnSortChange},
      {"OnResultListActivate", OnResultListActivate},
      {"OnResultListRightClick", OnResultListRightClick},
      {"OnMenuOpenFile", OnMenuOpenFile},
      {"OnMenuOpenPath", OnMenuOpenPath},
      {"OnSearchTimer", OnSearchTimer},
  });
}

void SearchEngineThread() { StartSearchEngine(); }
void ResultListThread() { SetupResultList(); }

void StartSearchEngine() {
  engineStartedHere = true;
  rt::WriteFile(EngineConfigPath(), BuiltIn("Everything.ini"));
  int id = RunProcess(rt::ProgramDir() + "/main.dll", {"-startup"});
  if (id == 0) {
    rt::MessageBox("搜索服务创建失败", kErrorIcon, "错误");
    rt::Exit(0);
  }
  // An engine that has already ended (another one holds its socket) is not
  // kept: there is nothing of ours to stop.
  if (sys::ChildRunning(id)) SearchEngineProcessId = id;
}

void StopSearchEngine() {
  // The id stays until the engine is gone, so an end that cannot wait
  // (StopSearchEngineAtOnce) still finds it meanwhile.
  int id = SearchEngineProcessId;
  const bool asked = (id == 0 || sys::ChildRunning(id)) && sdk::Everything_Exit();
  if (id != 0 && !(asked && sys::WaitChildEnded(id, kEngineEndMs))) TerminateProcessById(id);
  SearchEngineProcessId.compare_exchange_strong(id, 0);
  rt::DeleteFile(EngineConfigPath());
}

void StopSearchEngineAtOnce() {
  if (!engineStartedHere) return;
  TerminateProcessById(SearchEngineProcessId.exchange(0));
  rt::DeleteFile(EngineConfigPath());
}

void StopSearchEngineAtExit() {
  if (engineStartedHere) StopSearchEngine();
}

int RunProcess(const rt::Text& application, const std::vector<rt::Text>& arguments, const rt::Text& directory) {
  rt::Text folder = directory;
  if (folder.empty()) folder = application.substr(0, application.rfind('/') + 1);
  return sys::StartProcess(application, arguments, folder);
}

void SetupResultList() {
  rt::Unit sort = Main(kSortChoice);
  for (const char* item : {"名称升序", "名称降序", "路径升序", "路径降序", "大小升序", "大小降序"})
    sort.Call("AddItem", {rt::Text(item)});
  sort.SetNumber(rt::Prop::CurrentItem, 1);

  rt::Unit list = Main(kResultList);
  const struct {
    const char* title;
    long long width;
  } columns[] = {{"名称", 200}, {"路径", 500}, {"大小", 100}, {"格式", 100}};
  for (const auto& column : columns)
    list.Call("InsertColumn", {rt::Text(column.title), column.width, rt::Text("微软雅黑"), 12LL, 255LL, 4LL});
  list.SetItemTextCallback(ResultItemTextEntry);
  rt::StartThread(ResultRowThread);
  list.Call("Refresh");
}

void ResultItemTextEntry(int code, int row) { ResultItemText(Main(kResultList), code, row, 0); }

int ResultItemText(const rt::Unit& list, int code, int row, int value) {
  if (code == 1 && !searching) AskResultRow(list, static_cast<std::uint32_t>(row - 1));
  return 0;
}

void OnHomeSearchClick() {
  if (!sys::IsUserAnAdmin()) {
    rt::MessageBox("本功能需管理员权限", kWarningIcon);
    return;
  }
  rt::Text text = Main("编辑框EX_搜索").Caption();
  rt::ProcessPendingMessages();
  if (text.empty()) return;
  if (Main("组合框EX1").Number(rt::Prop::CurrentItem) == 1) {
    Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 2);
    Main(kSearchBox).SetCaption(text);
    OnFastSearchClick();
  } else {
    sys::OpenUrl(WebSearchAddress(text));
  }
}

rt::Text WebSearchAddress(const rt::Text& text) {
  rt::Text host = rt::ReadIni(ConfigPath(), "search", "host", "www.baidu.com");
  return "https://" + host + "/s?wd=" + QueryEscape(text);
}

void OnFastSearchClick() {
  rt::Text text = Main(kSearchBox).Caption();
  if (text.empty()) {
    rt::MessageBox("请输入内容", kErrorIcon);
    return;
  }
  FastSearch(text);
}

int OnFastSearchKey(const rt::EventArgs& args) {
  if (args.a == 13) OnFastSearchClick();
  return 0;
}

void OnSortChange() {
  if (!Main(kSearchBox).Caption().empty()) OnFastSearchClick();
}

void FastSearch(const rt::Text& text) {
  if (searching) return;
  searching = true;
  EnableSearch(false);
  // The engine's answers are awaited off the main thread, so the window
  // keeps answering however long they take; an engine known to have ended
  // is not asked at all and the search finds nothing.
  const bool gone = EngineGone();
  if (!rt::FileExists(DatabasePath()) && !gone) {
    SetStatus("正在创建数据库...");
    rt::ProcessPendingMessages();
    rt::RunWhileProcessing([] { sdk::Everything_RebuildDB(); });
    SetStatus("正在生成数据库文件...");
    rt::ProcessPendingMessages();
    rt::RunWhileProcessing([] { sdk::Everything_SaveDB(); });
  }
  SetStatus("正在搜索...");
  rt::ProcessPendingMessages();
  unsigned start = rt::TickCount();

  rt::Bytes bytes = TextToUtf16Bytes(text);
  std::u16string search(bytes.size() / 2, u'\0');
  if (!search.empty()) std::memcpy(search.data(), bytes.data(), search.size() * 2);
  const auto sort = static_cast<std::uint32_t>(Main(kSortChoice).Number(rt::Prop::CurrentItem));
  std::uint32_t count = 0;
  ResultRows firstRows;
  ForgetResultRows();
  if (!gone)
    rt::RunWhileProcessing([&] {
      InEngineTurn([&] {
        sdk::Everything_SetSort(sort);
        sdk::Everything_SetMax(kMaxResults);
        sdk::Everything_SetSearchW(search.c_str());
        sdk::Everything_SetRequestFlags(sdk::kRequestFileName | sdk::kRequestPath | sdk::kRequestExtension |
                                        sdk::kRequestSize | sdk::kRequestAttributes);
        sdk::Everything_QueryW(1);
        count = sdk::Everything_GetNumResults();
        // The first rows shown come with the query, not after the list painted.
        firstRows = ReadResultRows(0, std::min(count, kResultRowsAtOnce));
      });
    });
  searching = false;

  rt::Unit list = Main(kResultList);
  list.Call("DeleteAllRows");
  list.Call("AddRows", {static_cast<long long>(count)});
  list.Call("Refresh");
  ShowResultRows(list, 0, firstRows);
  SetStatus(SearchStatusText(count, rt::TickCount() - start));
  EnableSearch(true);
}

// While a search waits, the rows shown are on their way out and are not asked for.
void OnResultListActivate() {
  if (!searching) sys::ShellOpen(ShownResultFullPath(CurrentResult()));
}
void OnMenuOpenFile() { OnResultListActivate(); }

void OnResultListRightClick() {
  if (Main(kResultList).Number(rt::Prop::CurrentItem) != -1) rt::PopupMenu(kMain, "搜索右键菜单", 3, 3);
}

void OnMenuOpenPath() {
  if (!searching) OpenFolderAndSelect(ShownResultFullPath(CurrentResult()));
}

bool OpenFolderAndSelect(const rt::Text& path) {
  rt::Text file = services::TrimSpaces(path);
  if (!rt::FileExists(file)) return false;
  rt::ProcessPendingMessages();
  return sys::OpenFolderAndSelectItem(file);
}

// Nothing starts this timer; it reports readiness once the database exists.
void OnSearchTimer() {
  if (!rt::FileExists(DatabasePath())) return;
  SetStatus("准备就绪");
  Main("时钟_搜索").SetNumber(rt::Prop::Period, 0);
}
