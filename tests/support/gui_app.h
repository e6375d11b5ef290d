// A widget application for tests of windows and units, and a way to answer
// message boxes as a person would. No Qt type is named here, so GBK-compiled
// tests can include it.
#pragma once
#include <string>

namespace test_support {

// Makes `dir` the program directory, with `config` as its configuration, the
// runtime's trace in "trace", the runtime folder in it (UseRuntimeDirIn),
// and a stand-in for the search engine that the main window starts, which
// ends at once.
void UseProgramDir(const std::string& dir, const std::string& config);

// Makes <dir>/runtime (private) the runtime folder, so that what the program
// keeps there (the transcript's folder) goes with the test's own folder
// rather than staying in the user's.
void UseRuntimeDirIn(const std::string& dir);

// Creates the process's widget application once (on the platform that
// QT_QPA_PLATFORM names); it lives until the end. Without a runtime folder
// named, the process gets one of its own (UseRuntimeDirIn).
void EnsureGuiApplication();

// From now on every message box is closed with its default button as soon
// as it shows.
void AnswerMessageBoxes();

}  // namespace test_support
