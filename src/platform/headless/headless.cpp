// The headless backend: every platform function, with no window, no sound device and a virtual
// clock. Pictures are decoded whole (picture_file.h; the real game gives the same pixels), so
// sizes, frame cutting, missing files and sheets too small come out as in the game; nothing is
// ever drawn to pixels.
#include "platform/headless/headless.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/picture_file.h"

namespace {

struct Picture {
  std::string source;
  int width;
  int height;
};

struct Backend {
  std::vector<Picture> pictures;    // handle n is pictures[n - 1]
  std::vector<std::string> sounds;  // handle n is sounds[n - 1]
  bool keys[256] = {};
  bool windowClosed = false;
  bool windowActive = true;
  std::string failInitReason;
  std::string initError;
  std::string lastErrorMessage;
  std::string lastErrorBoxText;
  headless::CommandLineText lastCommandLineText;
  std::function<void()> frameEndHook;
  std::function<void()> pumpHook;
  bool frameEnded = false;
  int64_t presentedFrames = 0;
  int64_t waitedMillis = 0;
  int textSize = 0;
  bool recording = false;
  std::vector<headless::DrawCall> drawing;  // the frame being drawn
  std::vector<headless::DrawCall> lastFrame;
  std::vector<headless::SoundEvent> soundEvents;
  std::vector<headless::WaitEvent> waits;
};

Backend backend;

const Picture* FindPicture(int image) {
  if (image <= 0 || image > static_cast<int>(backend.pictures.size())) return nullptr;
  return &backend.pictures[image - 1];
}

bool ValidSound(int sound) { return sound > 0 && sound <= static_cast<int>(backend.sounds.size()); }

int AddPicture(std::string source, int width, int height) {
  backend.pictures.push_back({std::move(source), width, height});
  return static_cast<int>(backend.pictures.size());
}

// Draws are kept only while recording, and made into records only then: a replay makes
// thousands of them a frame.
void Record(headless::DrawCall call) { backend.drawing.push_back(std::move(call)); }

// The end of a presented frame is noticed by the next call the game makes between frames.
void EndFrameIfPresented() {
  if (!backend.frameEnded) return;
  backend.frameEnded = false;
  if (backend.frameEndHook) backend.frameEndHook();
}

int DrawResult(int image) { return FindPicture(image) ? 0 : -1; }

}  // namespace

// --- Start-up and shutdown ---

int SetWindowed(int) { return 0; }
int SetWindowTitle(const char*) { return 0; }
int SetWindowIcon(const char*) { return 0; }
// No window: nothing to size.
int SetWindowInterior(int width, int height) { return width > 0 && height > 0 ? 0 : -1; }

int InitPlatform() {
  if (!backend.failInitReason.empty()) {
    backend.initError = backend.failInitReason;
    backend.failInitReason.clear();
    return -1;
  }
  backend.initError.clear();
  return 0;
}

const char* PlatformError() { return backend.initError.c_str(); }
int DrawToBackBuffer() { return 0; }
int SetScreenMode(int, int, int, int) { return 0; }

int EndPlatform() {
  EndFrameIfPresented();
  return 0;
}

// Tests and replays name their files themselves.
// Tests and replays keep no runs of their own.
const char* RunsFolder() { return ""; }
void RefreshRunsFolder() {}
void RunsFolderWritten() {}

// No window: stderr only, and what a message box would have shown is kept for tests.
void ShowErrorMessage(const char* text, const char* boxText) {
  std::fprintf(stderr, "%s\n", text);
  backend.lastErrorMessage = text;
  backend.lastErrorBoxText = boxText ? boxText : text;
}

// The streams always reach someone here.
void ShowCommandLineText(const char* text, int isError, const char* boxText) {
  std::fputs(text, isError ? stderr : stdout);
  backend.lastCommandLineText = {text, isError != 0, boxText ? boxText : text};
}

// --- Pictures ---

int LoadImage(const char* path) {
  int width, height;
  if (!headless::ReadPictureSize(path, width, height)) return -1;
  return AddPicture(path, width, height);
}

int LoadImageFrames(const char* path, int count, int across, int down, int frameWidth,
                    int frameHeight, int* handles) {
  for (int i = 0; i < count; ++i) handles[i] = -1;
  int width, height;
  if (!headless::ReadPictureSize(path, width, height)) return -1;
  const bool fits = across > 0 && down > 0 && frameWidth > 0 && frameHeight > 0 &&
                    static_cast<int64_t>(across) * frameWidth <= width &&
                    static_cast<int64_t>(down) * frameHeight <= height;
  if (!fits) return -2;
  for (int i = 0; i < count && i < across * down; ++i)
    handles[i] = AddPicture(std::string(path) + "#" + std::to_string(i), frameWidth, frameHeight);
  return 0;
}

// --- Sound ---

int LoadSound(const char* path, int) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const bool empty = std::fgetc(f) == EOF;
  std::fclose(f);
  if (empty) return -1;
  backend.sounds.push_back(path);
  return static_cast<int>(backend.sounds.size());
}

int PlaySoundOnce(int sound) {
  if (!ValidSound(sound)) return -1;
  if (backend.recording)
    backend.soundEvents.push_back({headless::SoundEvent::Play, sound, backend.presentedFrames});
  return 0;
}

int StopSound(int sound) {
  if (!ValidSound(sound)) return -1;
  if (backend.recording)
    backend.soundEvents.push_back({headless::SoundEvent::Stop, sound, backend.presentedFrames});
  return 0;
}

// --- Window and frames ---

int PumpMessages() {
  EndFrameIfPresented();
  if (backend.pumpHook) backend.pumpHook();
  return backend.windowClosed ? -1 : 0;
}

int WindowIsActive() { return backend.windowActive ? 1 : 0; }

int ClearScreen() {
  if (backend.recording) Record({.kind = headless::DrawCall::Clear});
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  if (backend.recording)
    Record({.kind = headless::DrawCall::Image,
            .x1 = x,
            .y1 = y,
            .image = image,
            .transparent = transparent != 0});
  return DrawResult(image);
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
  if (backend.recording)
    Record({.kind = headless::DrawCall::Stretched,
            .x1 = x1,
            .y1 = y1,
            .x2 = x2,
            .y2 = y2,
            .image = image,
            .transparent = transparent != 0});
  return DrawResult(image);
}

int DrawImageScaled(int x, int y, double scale, double angle, int image, int transparent,
                    int mirror) {
  if (backend.recording)
    Record({.kind = headless::DrawCall::Scaled,
            .x1 = x,
            .y1 = y,
            .image = image,
            .transparent = transparent != 0,
            .mirror = mirror != 0,
            .scale = scale,
            .angle = angle});
  return DrawResult(image);
}

int PresentFrame() {
  ++backend.presentedFrames;
  backend.frameEnded = true;
  if (backend.recording) {
    backend.lastFrame.swap(backend.drawing);
    backend.drawing.clear();
  }
  return 0;
}

// --- Text ---

int SetTextSize(int pixels) {
  if (pixels <= 0) return -1;
  backend.textSize = pixels;
  return 0;
}

int DrawText(int x, int y, const char* text, Color color) {
  if (backend.recording)
    Record({.kind = headless::DrawCall::Text,
            .x1 = x,
            .y1 = y,
            .textSize = backend.textSize,
            .color = color,
            .text = text});
  return 0;
}

int DrawTextFormat(int x, int y, Color color, const char* format, int value) {
  if (!backend.recording) return 0;
  char line[256];
  std::snprintf(line, sizeof line, format, value);
  return DrawText(x, y, line, color);
}

// --- Keys and time ---

int IsKeyDown(int key) { return key >= 0 && key < 256 && backend.keys[key] ? 1 : 0; }

int GetMillis() {
  // One refresh of a 60 Hz display per presented frame, plus what was waited; wraps like the
  // real clock, past 2^31 - 1 back to 0.
  int64_t millis =
      headless::StartMillis + backend.presentedFrames * int64_t{1000} / 60 + backend.waitedMillis;
  return static_cast<int>(millis % (int64_t{1} << 31));
}

int WaitMillis(int milliseconds) {
  EndFrameIfPresented();
  if (backend.windowClosed) return -1;
  if (backend.recording) backend.waits.push_back({milliseconds, backend.presentedFrames});
  if (milliseconds > 0) backend.waitedMillis += milliseconds;
  return 0;
}

// --- The controls ---

namespace headless {

void Reset() { backend = Backend{}; }

void SetKeyDown(int key, bool down) {
  if (key >= 0 && key < 256) backend.keys[key] = down;
}

void ReleaseAllKeys() {
  for (bool& key : backend.keys) key = false;
}

void CloseWindow() { backend.windowClosed = true; }
void SetWindowActive(bool active) { backend.windowActive = active; }
void FailNextInit(const char* reason) { backend.failInitReason = reason; }
const std::string& LastErrorMessage() { return backend.lastErrorMessage; }
const std::string& LastErrorBoxText() { return backend.lastErrorBoxText; }
const CommandLineText& LastCommandLineText() { return backend.lastCommandLineText; }
void SetFrameEndHook(std::function<void()> hook) { backend.frameEndHook = std::move(hook); }
void SetPumpHook(std::function<void()> hook) { backend.pumpHook = std::move(hook); }
int64_t PresentedFrames() { return backend.presentedFrames; }
void SetRecording(bool on) { backend.recording = on; }
const std::vector<DrawCall>& FrameDraws() { return backend.lastFrame; }
const std::vector<SoundEvent>& SoundEvents() { return backend.soundEvents; }
const std::vector<WaitEvent>& Waits() { return backend.waits; }

int ImageWidth(int image) {
  const Picture* picture = FindPicture(image);
  return picture ? picture->width : 0;
}

int ImageHeight(int image) {
  const Picture* picture = FindPicture(image);
  return picture ? picture->height : 0;
}

std::string ImageSource(int image) {
  const Picture* picture = FindPicture(image);
  return picture ? picture->source : std::string();
}

}  // namespace headless
