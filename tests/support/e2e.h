// Drives the built program as a person would: its own program directory, a
// real window on the test display, clicks and keys through xdotool, and
// screenshots kept under build/screenshots/.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pictures.h"
#include "tests/support/shared_folders.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace e2e {

// True when a display is there to test on (scripts/test starts one).
bool HaveDisplay();

// Runs a command line through the shell; its standard output, trimmed.
std::string Run(const std::string& command);

class Program {
 public:
  Program();
  ~Program();  // ends the program if it still runs
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The program directory (configuration, engine files, Include/ live here).
  const std::string& Dir() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Writes a file under the program directory (folders made as needed).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

  // Starts the program; `env` adds NAME=value pairs. The engine it starts
  // indexes the program directory unless ASSISTANT_ENGINE_ROOT is given. Programs started from
  // the same object share one runtime directory (so a second start meets the
  // first) and one temporary folder (TMPDIR), both inside the program
  // directory. With `errorFile` the program's stderr goes to that file.
  int Start(const std::vector<std::string>& env = {}, const std::string& errorFile = "");
  bool Running(int pid) const;
  // The exit code once the process has ended within `ms`, -1 otherwise.
  int Wait(int pid, int ms);

  // The X window whose title is `title`, waiting up to `ms`; 0 when none.
  unsigned long WaitWindow(const std::string& title, int ms = 15000) const;
  // Lines the runtime traced so far (message boxes, unloaded windows).
  std::string Trace() const;
  bool WaitTrace(const std::string& text, int ms = 10000) const;

 private:
  test::SharedPrivateFolders shared_;  // what its starts left in the shared temporary folder goes last
  test::TempDir dir_;
  std::string runtimeDir_;
  std::vector<int> pids_;
};

// Window geometry on the screen.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
Rect Geometry(unsigned long window);
// Waits up to `ms` until the window's top left corner is at (x, y).
bool WaitAt(unsigned long window, int x, int y, int ms = 10000);
// The main window's page, below the title bar's buttons (whose hover state
// changes) and above the page buttons.
inline constexpr Rect kPageArea{10, 60, 880, 470};
// Clicks at (x, y) relative to the window's top left corner.
void Click(unsigned long window, int x, int y, int button = 1);
void DoubleClick(unsigned long window, int x, int y);
// Moves the pointer to (x, y) on the screen.
void MoveTo(int x, int y);
// Moves the pointer from (x, y) on by (dx, dy) in ten small steps, as a hand
// moves it.
void Glide(int x, int y, int dx, int dy);
// A left-button drag from (x, y) on the screen by (dx, dy). The hand rests a
// moment with the button down before it moves, as the program takes the
// pointer's place on the window when it sees the press.
void LeftDrag(int x, int y, int dx, int dy);
void Type(const std::string& utf8);
void Key(const std::string& keys);  // xdotool key names, e.g. "Return", "ctrl+a"
// Saves the whole screen as build/screenshots/<name>.png; the file's path.
std::string Screenshot(const std::string& name);
// The same, and its pixels.
test::DecodedPicture ScreenshotPixels(const std::string& name);
// The pixels of `area` (relative to the window's top left corner), row by
// row, from a screenshot saved as `name`; those off the screen read as 0.
std::vector<test::Argb> WindowArea(unsigned long window, const Rect& area, const std::string& name);
// Waits ms milliseconds (pictures need a moment to reach the screen).
void Pause(int ms);
// Whether a window with this title is shown (mapped) now.
bool WindowShown(const std::string& title);
// Whether a menu of the program (a context menu, a combo box's list) shows now.
bool MenuShown();
// The program's icon in the notification area (a small window of the
// program's inside the tray host at the top); 0 when there is none now.
unsigned long TrayIcon();
// Asks `done` every 100 ms until it says yes or `ms` have passed on the clock.
using test::WaitUntil;
// Looks at a picture until it has painted (not all black: windows map
// black), `fits` (when given) and shows the same on two looks in a row, for
// about `ms`; that picture, empty when it does not come to that.
std::vector<test::Argb> WaitSettled(const std::function<std::vector<test::Argb>()>& look,
                                    const std::function<bool(const std::vector<test::Argb>&)>& fits = nullptr,
                                    int ms = 20000);
// The main window's page (kPageArea) once it has painted, `fits` (when given)
// and no longer changes, from screenshots saved as `name`; empty when it does
// not come to that.
std::vector<test::Argb> SettledPage(unsigned long main, const std::string& name,
                                    const std::function<bool(const std::vector<test::Argb>&)>& fits = nullptr);
// A picture the build drew (build/artwork/<name>), its bytes.
std::string Artwork(const std::string& name);

}  // namespace e2e
