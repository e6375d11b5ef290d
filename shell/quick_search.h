// The quick file search: the engine's start, the search page's list, sort
// choice and status, the home search, and the actions on a result.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/runtime/types.h"
#include "platform/runtime/window.h"

void RegisterQuickSearchHandlers();

// Thread routines started by the main window's set-up.
void SearchEngineThread();
void ResultListThread();

// Writes the engine's configuration and starts the engine; a start that
// fails ends the program.
void StartSearchEngine();
// Tells the engine to exit, ends its process and deletes its configuration.
void StopSearchEngine();
// The same on the program's way out, when this run started the engine
// (its configuration is there even when the engine itself ended at once).
void StopSearchEngineAtExit();
// The same without asking the engine, for an end that cannot wait on the
// main thread; safe beside it.
void StopSearchEngineAtOnce();
// Starts `application` with `arguments` in `directory` (the application's
// own folder when empty); the new process's id, or 0. The process ends with
// the program.
int RunProcess(const rt::Text& application, const std::vector<rt::Text>& arguments, const rt::Text& directory = {});
void SetupResultList();

void ResultItemTextEntry(int code, int row);
// With code 1, asks for the texts of `row` (result row - 1): its four cells
// are set when they arrive, without waiting for the engine here.
int ResultItemText(const rt::Unit& list, int code, int row, int value);

void OnHomeSearchClick();
void OnFastSearchClick();
int OnFastSearchKey(const rt::EventArgs& args);
void OnSortChange();
void OnResultListActivate();
void OnResultListRightClick();
void OnMenuOpenFile();
void OnMenuOpenPath();
void OnSearchTimer();

void FastSearch(const rt::Text& text);
// The web search page for `text`.
rt::Text WebSearchAddress(const rt::Text& text);
bool OpenFolderAndSelect(const rt::Text& path);
