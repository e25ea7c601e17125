// Start-up, shutdown and messages in the browser. The page (web/site/index.html) holds a canvas
// with the id "game", which the game draws into; the window's title is the page's title. The
// page's size, fullscreen and letterbox are the page's business; present.cpp scales the frame to
// the canvas's box.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

struct Page {
  bool started = false;
  std::string error;
};

Page page;

// Only looked for: present.cpp chooses the kind of drawing context (a canvas keeps the first).
EM_JS(int, FindCanvas, (), {
  const canvas = document.getElementById('game');
  return canvas && canvas.getContext ? 1 : 0;
});

EM_JS(void, SetPageTitle, (const char* title), { document.title = UTF8ToString(title); });

// The page shows the message over the game (and keeps it); a page without the hook still has
// the console.
EM_JS(void, ShowMessageOnPage, (const char* text), {
  const message = UTF8ToString(text);
  if (Module['showMessage']) Module['showMessage'](message);
});

}  // namespace

}  // namespace tessarun::web

using namespace tessarun::web;

// A page is always "windowed": fullscreen is the player's choice, through the page.
int SetWindowed(int) { return 0; }

int SetWindowTitle(const char* title) {
  if (!title) return -1;
  SetPageTitle(title);
  return 0;
}

// The page's icon is a link in index.html.
int SetWindowIcon(const char*) { return 0; }

// The page's size is the browser window's; the frame is scaled into it whatever it is.
int SetWindowInterior(int width, int height) { return width > 0 && height > 0 ? 0 : -1; }

int InitPlatform() {
  if (!FindCanvas()) {
    page.error = "the page has no canvas \"game\" to draw in";
    return -1;
  }
  page.error.clear();
  page.started = true;
  StartEvents();
  StartKeyboard();
  StartRunsFolder();
  return 0;
}

const char* PlatformError() { return page.error.c_str(); }

int DrawToBackBuffer() { return 0; }

// The page learns that the game has ended from the program's exit (Module.onExit), after this.
int EndPlatform() {
  if (!page.started) return 0;
  page.started = false;
  StopKeyboard();
  StopEvents();
  return 0;
}

// The game's files are in the page's own file system, in its working directory.

// The page shows the short text: the whole path would name a folder of the page's own file
// system, which means nothing to the player.
void ShowErrorMessage(const char* text, const char*) {
  if (!text) return;
  std::fprintf(stderr, "%s\n", text);
  ShowMessageOnPage(text);
}

// A page has no command line of its own: what it might say goes to the browser's console.
void ShowCommandLineText(const char* text, int isError, const char*) {
  if (text) std::fputs(text, isError ? stderr : stdout);
}
