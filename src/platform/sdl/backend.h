// What the files of the SDL backend share among themselves. The game never sees this header:
// it knows only platform/platform.h.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixels/canvas.h"

namespace tessarun::sdl {

// The blitter and its pictures (platform/pixels/) are shared with the web backend.
using namespace tessarun::pixels;

// --- window.cpp ---
// The game's window, or nullptr before InitPlatform and after EndPlatform.
SDL_Window* Window();
// Shows the window if it is still hidden.
void ShowWindow();
// Places the window again once the window manager has told its borders, which it does a moment
// after the window is shown; called as events are handled.
void SettleWindow();
// Desktop fullscreen, or back to the window (F11 and Alt+Enter).
void ToggleFullscreen();

// --- events.cpp ---
// A newly opened window: open and active.
void StartEvents();

// --- present.cpp ---
// Picks the fastest way to show frames in `window` and gets a width x height drawing area
// ready. False, with SDL's error set, when nothing works.
bool StartPresenting(SDL_Window* window, int width, int height);
void StopPresenting();
// The canvas the draws go to: a width x height drawing area while presenting is started.
Canvas& FrameCanvas();
// Shows the last presented frame again (the window was uncovered while the game stands still).
void ShowLastFrameAgain();
// The window's size changed under us: the drawing area is shown anew.
void WindowSizeChanged();
// The pacer starts measuring afresh: the window moved to another display.
void RestartPacing();
// "window surface" or "streaming texture (<renderer>)", for the figures we report.
const char* RenderingPathName();
// When the last PresentFrame was entered, began the hand-over to the window system (after any
// sleep of the pacer) and returned: NowNanoseconds() times, for the pacing probe.
struct FrameTimes {
  int64_t presentEntered = 0;
  int64_t handOverStarted = 0;
  int64_t handOverEnded = 0;
};
const FrameTimes& LastFrameTimes();
// For the benchmark: while on, PresentFrame finishes the frame in memory and returns at once,
// neither pacing nor handing it over, so that the drawing of frames can be timed back to back.
void SetDrawOnly(bool on);

// --- keyboard.cpp ---
// A key pressed or let go: F11 and Alt+Enter switch fullscreen.
void HandleKey(const SDL_KeyboardEvent& key);

// --- sound.cpp ---
// Opens the sound device if there is one; without one the game plays silently.
void OpenSound();
void CloseSound();
// Holds every playing sound where it is, or lets it go on.
void PauseSound(bool paused);
// Starts the plays asked for while their sound was still being decoded, once it is.
void StartWaitingPlays();

// --- text.cpp ---
void CloseText();

// --- images.cpp ---
void ReleasePictures();

// --- system_linux.cpp, system_windows.cpp: what the operating system gives beyond SDL ---
// A monotonic clock in nanoseconds, and a sleep to an absolute time on it, precise to well
// under a millisecond: the pacer sleeps to each frame's deadline with it.
int64_t NowNanoseconds();
void SleepUntilNanoseconds(int64_t time);
// For the decoding threads: they run below the game's thread (and the window system).
void LowerThisThreadsPriority();
// False where there is surely no GPU, so no renderer is even tried: loading a software one to
// find out what it is costs much of start-up.
bool MayHaveGpu();
// Whether there is a window system to show a message box on (Linux: an X or Wayland display).
bool HasWindowSystem();
// While on, a process forked by the game (SDL's message box on X, which shows it from a process
// of its own) ends when the game's does, however that ends.
void ForkedProcessesEndWithThisOne(bool on);
// Whether what the program writes to stdout (or, with standardError, to stderr) reaches anyone:
// a terminal, a file, a pipe. Where it does not, the command line's text goes to a message box.
bool OutputReachesSomeone(bool standardError);
// Fresh memory about to be written whole: map all its pages now rather than one fault at a time.
void MapAllPages(void* memory, size_t bytes);
// The font file for text (a monospaced face with Japanese glyphs) and the face's index in it;
// an empty path when there is none.
struct FontFile {
  std::string path;  // UTF-8
  int index = 0;
};
FontFile FindFontFile();

}  // namespace tessarun::sdl
