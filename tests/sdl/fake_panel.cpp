// tessarun_fake_panel HEIGHT: a panel along the bottom of the screen, as a desktop's taskbar
// is: a window that reserves HEIGHT pixels (_NET_WM_STRUT_PARTIAL), so that the window manager
// takes them out of the desktop's usable area. It stays until it is killed. Tests use
// it to show the game a 1920 x 1080 desktop with a panel.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
  const int height = argc == 2 ? std::atoi(argv[1]) : 0;
  if (height <= 0) {
    std::fprintf(stderr, "usage: tessarun_fake_panel HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "tessarun_fake_panel: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int top = DisplayHeight(display, screen) - height;
  const Window panel = XCreateSimpleWindow(display, RootWindow(display, screen), 0, top, width,
                                           height, 0, 0, 0x404040);
  // Not a dock window: openbox moves those into a dock of its own. A plain window with no
  // title bar, placed where it asks to be, along the bottom.
  XSizeHints place{};
  place.flags = USPosition | USSize;
  place.x = 0;
  place.y = top;
  place.width = width;
  place.height = height;
  XSetWMNormalHints(display, panel, &place);
  const long noDecorations[5] = {2, 0, 0, 0, 0};  // Motif hints: decorations given, none
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, panel, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(noDecorations), 5);
  // left, right, top, bottom, then the start and end of each along its edge.
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                  12);
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
  XMapWindow(display, panel);
  XSync(display, False);
  for (;;) pause();
}
