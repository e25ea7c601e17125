// Text in the default font: a monospaced face with Japanese glyphs (FindFontFile finds it),
// drawn unsmoothed like the bitmap fonts of old games.
//
// A line is rendered once and kept as a picture (text_lines.h).
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixels/text_lines.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

// The size before the game sets one.
constexpr int DefaultTextSize = 16;
struct FontSize {
  int pixels;
  TTF_Font* font;
};

struct TextState {
  bool searched = false;  // the system asked for a font
  std::string fontFile;   // "" when no font was found
  int fontIndex = 0;
  bool ttfStarted = false;
  std::vector<FontSize> fonts;  // opened as sizes are first used
  int size = DefaultTextSize;
  TextLines lines;
};

TextState text;

void FindFont() {
  text.searched = true;
  const FontFile found = FindFontFile();
  text.fontFile = found.path;
  text.fontIndex = found.index;
  if (text.fontFile.empty()) std::fprintf(stderr, "tessarun: no font found for text\n");
}

TTF_Font* FontOfSize(int pixels) {
  for (const FontSize& open : text.fonts)
    if (open.pixels == pixels) return open.font;
  if (!text.searched) FindFont();
  if (text.fontFile.empty()) return nullptr;
  if (!text.ttfStarted) {
    if (TTF_Init() != 0) return nullptr;
    text.ttfStarted = true;
  }
  TTF_Font* font = TTF_OpenFontIndex(text.fontFile.c_str(), pixels, text.fontIndex);
  if (font) text.fonts.push_back({pixels, font});
  return font;
}

// The line as a picture: the glyphs' pixels in the colour, all else fully transparent.
std::optional<Picture> Render(TTF_Font* font, const char* line, Color color) {
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, line, SDL_Color{255, 255, 255, 255});
  if (!glyphs) return std::nullopt;
  Uint32 background = 0;
  SDL_GetColorKey(glyphs, &background);
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(glyphs->w) * glyphs->h);
  const uint32_t ink = 0xFF000000 | (color & 0xFFFFFF);
  for (int y = 0; y < glyphs->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(glyphs->pixels) + y * glyphs->pitch;
    for (int x = 0; x < glyphs->w; ++x)
      (*pixels)[static_cast<size_t>(y) * glyphs->w + x] = row[x] == background ? 0 : ink;
  }
  Sheet sheet{std::move(pixels), glyphs->w, glyphs->h};
  SDL_FreeSurface(glyphs);
  return WholePicture(sheet);
}

const Picture* CachedLine(const char* line, Color color) {
  TTF_Font* font = FontOfSize(text.size);
  if (!font) return nullptr;
  return text.lines.Find(line, text.size, color, [&] { return Render(font, line, color); });
}

}  // namespace

void CloseText() {
  for (const FontSize& open : text.fonts) TTF_CloseFont(open.font);
  if (text.ttfStarted) TTF_Quit();
  text = TextState{};
}

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int SetTextSize(int pixels) {
  if (pixels <= 0) return -1;
  text.size = pixels;
  return 0;
}

int DrawText(int x, int y, const char* line, Color color) {
  if (!line) return -1;
  if (!FontOfSize(text.size)) return -1;
  if (const Picture* picture = CachedLine(line, color)) FrameCanvas().Draw(*picture, x, y, true);
  return 0;
}

int DrawTextFormat(int x, int y, Color color, const char* format, int value) {
  if (!format) return -1;
  char line[256];
  FormatLine(line, format, value);
  return DrawText(x, y, line, color);
}
