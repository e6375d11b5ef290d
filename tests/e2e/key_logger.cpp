// Another program on the test display: a plain X window titled by its first
// argument that appends the name of each key pressed in it to the file named
// by its second, one a line.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 320, 200, 1,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, argv[1]);
  XSelectInput(display, window, KeyPressMask | ExposureMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != KeyPress) continue;
    const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
    if (FILE* log = std::fopen(argv[2], "a")) {
      std::fprintf(log, "%s\n", name ? name : "?");
      std::fclose(log);
    }
  }
}
