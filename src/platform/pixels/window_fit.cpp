// Window and letterbox arithmetic: see window_fit.h.
#include "platform/pixels/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace tessarun::pixels {

namespace {

// a * b / c to the nearest whole number, halves up; in 64 bits so no size can overflow.
int ScaleRounded(int a, int b, int c) {
  return static_cast<int>((int64_t{a} * b * 2 + c) / (int64_t{c} * 2));
}

}  // namespace

Box Letterbox(int areaWidth, int areaHeight, int frameWidth, int frameHeight) {
  if (areaWidth <= 0 || areaHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
  int width = areaWidth, height = areaHeight;
  // Compare the shapes exactly: is the area wider than the frame?
  if (int64_t{areaWidth} * frameHeight > int64_t{areaHeight} * frameWidth)
    width = std::clamp(ScaleRounded(areaHeight, frameWidth, frameHeight), 1, areaWidth);
  else
    height = std::clamp(ScaleRounded(areaWidth, frameHeight, frameWidth), 1, areaHeight);
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

Box CentredWindow(const Box& usable, const Borders& borders, int width, int height) {
  const int outerWidth = width + borders.left + borders.right;
  const int outerHeight = height + borders.top + borders.bottom;
  return {usable.x + (usable.width - outerWidth) / 2 + borders.left,
          usable.y + (usable.height - outerHeight) / 2 + borders.top, width, height};
}

Box StartUpWindow(const Box& usable, const Borders& borders, int frameWidth, int frameHeight) {
  const int roomWidth = usable.width - borders.left - borders.right;
  const int roomHeight = usable.height - borders.top - borders.bottom;
  if (roomWidth >= frameWidth && roomHeight >= frameHeight)
    return CentredWindow(usable, borders, frameWidth, frameHeight);
  Box fit = Letterbox(roomWidth, roomHeight, frameWidth, frameHeight);
  if (fit.width < MinimumWindowWidth || fit.height < MinimumWindowHeight) {
    // A desktop too small for even the smallest window: the smallest, its top-left corner
    // kept on the desktop so the title bar can still be reached.
    Box smallest = CentredWindow(usable, borders, MinimumWindowWidth, MinimumWindowHeight);
    smallest.x = std::max(smallest.x, usable.x + borders.left);
    smallest.y = std::max(smallest.y, usable.y + borders.top);
    return smallest;
  }
  return CentredWindow(usable, borders, fit.width, fit.height);
}

}  // namespace tessarun::pixels
