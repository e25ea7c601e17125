// What the files of the web backend share among themselves. The game never sees this header:
// it knows only platform/platform.h.
#pragma once

#include <cstdint>

#include "platform/pixels/canvas.h"

namespace tessarun::web {

// The blitter and its pictures (platform/pixels/) are shared with the SDL backend.
using namespace tessarun::pixels;

// Pictures and the frame are in the canvas's byte order, R, G, B, A (the little-endian word
// 0xAABBGGRR), so that the frame goes to the canvas as it is; the blitter never tells red from
// blue.
constexpr uint32_t CanvasPixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  return (alpha & 0xFF) << 24 | (blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF);
}

// --- present.cpp ---
// The canvas the draws go to: the drawing area of SetScreenMode once it is set.
Canvas& FrameCanvas();
// Whether this frame is drawn at half its size, on a machine too slow for the whole frame (see
// present.cpp): the draws then put pictures at half their size at half their places.
bool DrawingAtHalfSize();
// A place on the frame at half size: half of it, rounded down.
constexpr int Half(int place) { return place >= 0 ? place / 2 : -((1 - place) / 2); }

// --- events.cpp ---
// Watches the page being hidden and shown (another tab, a minimised browser).
void StartEvents();
void StopEvents();

// --- keyboard.cpp ---
void StartKeyboard();
void StopKeyboard();

// --- touch.cpp ---
// The keys the page's touch controls hold, read once a frame.
void ReadTouchControls();
bool TouchHoldsKey(int key);

// --- gamepad.cpp ---
// The keys the gamepads hold, read once a frame.
void ReadGamepads();
bool GamepadHoldsKey(int key);

// --- runs_folder.cpp ---
// Tells the page which runs the folder holds as the game starts (runs_folder.js has loaded
// them from the page's storage before main).
void StartRunsFolder();

// --- images.cpp ---
// Decodes the next picture not yet decoded, if any, once the game has shown a first picture:
// called between frames, so start-up does not wait for pictures the first screens do not show.
void DecodeNextPicture();

}  // namespace tessarun::web
