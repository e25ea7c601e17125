// What the game asks of the machine it runs on: a window to draw in, pictures, one sound,
// the keyboard and a millisecond clock. Plain free functions and constants, nothing of any
// library behind them, so the game never sees how a backend does its work.
//
// Three backends implement every function here:
//   platform/sdl/       the real game: an SDL2 window, SDL_mixer sound, SDL_ttf text;
//   platform/web/       the game in a browser page: a canvas, WebAudio, the page's keys;
//   platform/headless/  tests and replays: no window, no sound device, a virtual clock.
// Watching files for saves and where the program lies are the system's more than the window's:
// platform/system/ has them once per system (inotify and /proc/self/exe on Linux, change
// notifications and the module's name on Windows, nothing in the browser), and every backend of
// that system links it; a program with no backend (the board) can link it alone.
//
// Handles of pictures and sounds are positive integers; 0 and -1 name nothing. Functions that
// return int give 0 on success and -1 on failure unless their comment says otherwise.
#pragma once

// Keys, as DirectInput scan codes: the numbers the game was first written against.
constexpr int KeyEscape = 0x01;
constexpr int KeyEnter = 0x1C;
constexpr int KeyB = 0x30;
constexpr int KeySpace = 0x39;
constexpr int KeyLeft = 0xCB;
constexpr int KeyRight = 0xCD;
// Read only while a run is watched, where they steer its playing (shell/watch.h).
constexpr int KeyUp = 0xC8;
constexpr int KeyDown = 0xD0;
constexpr int KeyPageUp = 0xC9;
constexpr int KeyPageDown = 0xD1;
constexpr int KeyHome = 0xC7;

// Colour value as MakeColor builds it: 0xRRGGBB.
using Color = unsigned int;

// --- Start-up and shutdown -------------------------------------------------------------------
// Before InitPlatform: run in a window (windowed 1) with this title; not windowed (0), the
// frame fills the desktop instead. The title names the game's message boxes too, those shown
// before any window included.
int SetWindowed(int windowed);
int SetWindowTitle(const char* title);
// Before InitPlatform: the window's icon, from a PNG file. One that cannot be read leaves the
// window system's own icon, and InitPlatform says so on stderr.
int SetWindowIcon(const char* path);
// Before InitPlatform: the window's interior at start, as the player asked for it, in place of
// the size that fits the desktop. Whatever the window's size, the drawing area of SetScreenMode
// is shown whole in it, scaled and centred.
int SetWindowInterior(int width, int height);
// No window interior is smaller than this: the frame at a quarter of its size on each side is
// already hard to play, and a window dragged smaller would show nothing a player can use.
constexpr int MinimumWindowWidth = 480;
constexpr int MinimumWindowHeight = 270;
// Window, drawing, sound and keys ready: 0, or -1 when no window can be opened. A machine
// without a sound device still starts; its sound handles are then -1.
int InitPlatform();
// Why the last InitPlatform failed, as one line of text ("" after a success).
const char* PlatformError();
// Every later drawing goes off-screen; only PresentFrame shows it.
int DrawToBackBuffer();
// Drawing area width x height. The window's interior is that size too where the desktop has
// room for it, and otherwise the largest of the same shape that fits; the player may resize
// the window or make it fullscreen, and the drawing area is shown whole, scaled, in any case.
// The refresh rate is asked for but has no effect in a window.
int SetScreenMode(int width, int height, int colourBits, int refreshRate);
// Releases everything and closes the window.
int EndPlatform();
// The folder that holds the running program, as UTF-8 text, or "" where the system does not
// say. The game's files may lie there or beside it when it is started from elsewhere.
const char* ExecutableFolder();
// Where this system's installs put the game's files, relative to the program's folder, when
// not in that folder itself: "../share/tessarun" on Linux (bin/tessarun and share/tessarun/
// under one prefix); "" where they lie beside the program (Windows: the player's folder holds
// everything) or the system has no installs (the browser, tests).
const char* InstalledFilesFolder();
// The folder where the player's runs of the game are kept, as UTF-8 text (it may not exist
// yet), or "" where this system keeps none: on Linux $XDG_DATA_HOME/tessarun/runs (by default
// ~/.local/share/tessarun/runs), on Windows %APPDATA%\Tessarun\runs, in the browser a folder
// of the page's file system kept in the page's own storage. The headless backend keeps none.
const char* RunsFolder();
// Before the game reads RunsFolder() to keep a run: where the folder lives elsewhere than on a
// disk (the browser's page storage, which the game in another tab of the same site keeps its
// runs in too) the backend reads in what has been kept there since, and returns once it has,
// so that the game decides the best run with what is kept now. A disk folder is always current.
void RefreshRunsFolder();
// After the game has written runs into RunsFolder(): where the folder lives elsewhere than on a
// disk (the browser's page storage) the backend stores there now the files written, each on
// its own, without waiting for it; nothing kept there is deleted or put back older.
void RunsFolderWritten();
// Tells the player that the game cannot go on: `text` on stderr and, where there is a window
// system, `boxText` in a message box (the same message naming its file by the whole path: a
// box is read by a player who may not know which folder the game was started in). Returns
// once the player has read it.
void ShowErrorMessage(const char* text, const char* boxText);
// Before any window: text for whoever started the program about its command line, `text` on
// stdout (the help, the version) or, with isError, on stderr (an argument refused). Where
// that stream reaches no one (the Windows game, a GUI program, started by a double-click or
// from a shortcut has no console, and nothing redirects it), `boxText` is shown in a message
// box instead, as information or, with isError, as an error. Returns once shown.
void ShowCommandLineText(const char* text, int isError, const char* boxText);

// --- Pictures -------------------------------------------------------------------------------
// A whole PNG file as one picture: its handle, or -1.
int LoadImage(const char* path);
// Cuts a sheet into count frames of frameWidth x frameHeight, `across` to a row and `down`
// rows, left to right and then top to bottom, and stores their handles in handles[0..count).
// A file that cannot be read as a picture (missing, no picture, damaged) or a sheet too small
// for across x down frames gives -1 in every entry, and the function returns -1 for the first
// and -2 for the second, so that the game can say which.
int LoadImageFrames(const char* path, int count, int across, int down, int frameWidth,
                    int frameHeight, int* handles);

// --- Sound ----------------------------------------------------------------------------------
// An MP3 file that can play up to maxPlays times at once: its handle, or -1.
int LoadSound(const char* path, int maxPlays);
// Plays the sound once from its start and returns at once.
int PlaySoundOnce(int sound);
// Stops every play of the sound.
int StopSound(int sound);

// --- Window and frames ----------------------------------------------------------------------
// Handles window events. 0 while the window is open, non-zero once it has been closed.
// While the window is not the active one it waits here, sound paused, until it is again, or
// until a watched file (WatchFiles) is saved: then it returns 0 with the window still inactive
// and the sound still paused, so that the game can show the save and wait here again.
int PumpMessages();
// 1 while the window is the active one, 0 while the game is to stand still (another window has
// the focus, or it is minimised).
int WindowIsActive();
// The draw target all black.
int ClearScreen();
// Transparent drawing leaves out pixels of zero alpha, and in a picture without alpha its pure
// black pixels; opaque drawing puts down every pixel. Drawing with handle 0 or -1 does nothing
// and returns -1.
// At natural size, top-left corner at (x, y).
int DrawImage(int x, int y, int image, int transparent);
// Covering x1 <= x < x2 and y1 <= y < y2.
int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
// Centred on (x, y), scaled, turned by angle (radians), mirrored left to right if mirror.
int DrawImageScaled(int x, int y, double scale, double angle, int image, int transparent,
                    int mirror);
// Shows the frame drawn since the last one and holds the game to 60 frames a second.
int PresentFrame();

// --- Text -----------------------------------------------------------------------------------
// Size in pixels of the default font: a monospaced face with Japanese glyphs, not smoothed.
// A size of 0 or less is refused and the last size stays.
int SetTextSize(int pixels);
// The same packing in every backend, so it lives here: each part is taken modulo 256.
constexpr Color MakeColor(int red, int green, int blue) {
  return (static_cast<Color>(red & 0xFF) << 16) | (static_cast<Color>(green & 0xFF) << 8) |
         static_cast<Color>(blue & 0xFF);
}
// UTF-8 text in the default font, top-left corner at (x, y).
int DrawText(int x, int y, const char* text, Color color);
// printf formatting of one integer, then as DrawText.
int DrawTextFormat(int x, int y, Color color, const char* format, int value)
    __attribute__((format(printf, 4, 0)));

// --- Keys and time --------------------------------------------------------------------------
// 1 while the key is held, else 0.
int IsKeyDown(int key);
// A free-running millisecond clock: not zero at start, never negative (it wraps to 0 after
// about 24 days).
int GetMillis();
// Waits, still handling window events; returns at once, with -1, once the window is closed.
int WaitMillis(int milliseconds);

// --- Watching files ---------------------------------------------------------------------------
// Watches the files at paths[0..count) (UTF-8) for saves, in place of any watched before (count
// 0 watches none). A save written in place, or written beside the file and renamed over it, is
// seen, as is a file removed or made anew. Returns 0, or -1 when a file's folder cannot be
// watched: then nothing is. In the browser, where no one saves the page's files while it plays,
// nothing is watched and 0 is returned.
int WatchFiles(const char* const* paths, int count);
// 1 when a watched file may have changed since the last call, else 0. It may say so for a save
// that changed nothing, or, where the system tells only that a folder changed (Windows), for
// another file of the folder: the caller reads the files to know. Costs a system call or two
// and allocates nothing, so the game may ask between any two frames.
int WatchedFilesChanged();
