// The naive SDL renderer path: see naive_renderer.h.
#include "naive_renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "stage/level_file.h"

namespace bench {

namespace {

// Side in pixels of a level cell and of a sheet tile alike, so tiles are drawn unscaled.
constexpr int Tile = 40;
// The scene of play_scene.cpp.
constexpr int ScrollX = -1210, StripX = -363;

// The caller owns the surface returned and must free it. Null means the picture could not be read
// or converted.
SDL_Surface* LoadPicture(const char* path) {
  SDL_Surface* loaded = IMG_Load(path);
  if (!loaded) {
    std::fprintf(stderr, "naive renderer: cannot load %s: %s\n", path, IMG_GetError());
    return nullptr;
  }
  // The conversion makes a new surface, so the loaded one is freed whether or not it succeeds.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return argb;
}

// The first monospaced face for Japanese that fontconfig offers, as the game's text uses.
std::string FontFile() {
  if (!FcInit()) return "";
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:lang=ja"));
  // Fontconfig expects the configuration's substitutions and then its defaults to be filled in
  // before a match is asked for.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* name = nullptr;
  // The string belongs to the match, so it is copied into a std::string before the match is
  // destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch)
    file = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

// Textures go before the renderer that made them, and the renderer before the surface it draws
// into. The list holds each texture once, whichever member also points at it, so a Load that
// stopped half way is cleaned up too.
NaiveRenderer::~NaiveRenderer() {
  for (SDL_Texture* texture : made_) SDL_DestroyTexture(texture);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (screen_) SDL_FreeSurface(screen_);
}

bool NaiveRenderer::Load() {
  screen_ = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGB888);
  if (!screen_) return false;
  renderer_ = SDL_CreateSoftwareRenderer(screen_);
  if (!renderer_) return false;
  // Copies a surface into a texture and records it for the destructor; the surface stays the
  // caller's to free. A null surface gives a null texture, which the checks at the end of Load
  // catch.
  auto texture = [&](SDL_Surface* surface, SDL_BlendMode blend) -> SDL_Texture* {
    if (!surface) return nullptr;
    SDL_Texture* made = SDL_CreateTextureFromSurface(renderer_, surface);
    if (made) {
      SDL_SetTextureBlendMode(made, blend);
      made_.push_back(made);
    }
    return made;
  };

  SDL_Surface* sheet = LoadPicture("img/tiled.png");
  if (!sheet) return false;
  strip_ = texture(sheet, SDL_BLENDMODE_NONE);
  // Each tile a texture of its own: cutting rectangles out of one sheet is slower in SDL.
  for (int tile = 0; tile < 16; ++tile) {
    SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, Tile, Tile, 32, SDL_PIXELFORMAT_ARGB8888);
    // Tiles lie side by side in the sheet's top row: tile 3 starts at x = 120.
    SDL_Rect from{tile * Tile, 0, Tile, Tile};
    // Copies alpha as it is. A blending blit onto the empty surface would darken half-transparent
    // pixels here, and drawing would then blend them a second time.
    SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(sheet, &from, cut, nullptr);
    tiles_[static_cast<size_t>(tile)] = texture(cut, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(cut);
  }
  SDL_FreeSurface(sheet);
  // Cuts the frame at the picture's top left corner, so the texture holds just the pixels drawn
  // and needs no source rectangle.
  auto frame = [&](const char* path, int width, int height) -> SDL_Texture* {
    SDL_Surface* whole = LoadPicture(path);
    if (!whole) return nullptr;
    SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect from{0, 0, width, height};
    SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(whole, &from, cut, nullptr);
    SDL_FreeSurface(whole);
    SDL_Texture* made = texture(cut, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(cut);
    return made;
  };
  player_ = frame("img/player.png", 30, 50);
  enemy_ = frame("img/enemy.png", 30, 30);
  shot_ = frame("img/shot.png", 40, 30);

  if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
  const std::string fontFile = FontFile();
  TTF_Font* font = fontFile.empty() ? nullptr : TTF_OpenFont(fontFile.c_str(), 30);
  if (!font) {
    std::fprintf(stderr, "naive renderer: no font\n");
    return false;
  }
  const char* texts[2] = {"SCORE : 0", "HITPOINT : 100"};
  const SDL_Color colours[2] = {{255, 255, 255, 255}, {255, 0, 0, 255}};
  const int xs[2] = {0, 200};
  for (size_t i = 0; i < 2; ++i) {
    // The text never changes in this scene, so it is rendered once here and each frame only copies
    // the result.
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, texts[i], colours[i]);
    if (!glyphs) return false;
    lines_[i] = texture(glyphs, SDL_BLENDMODE_BLEND);
    lineAreas_[i] = {xs[i], 0, glyphs->w, glyphs->h};
    SDL_FreeSurface(glyphs);
  }
  TTF_CloseFont(font);

  try {
    const LevelNumbers level = LoadLevelFile("map.csv", 15);
    // Column by column: the cell at column 2, row 5 lands at 2 * LevelRows + 5, the index
    // DrawFrame computes.
    for (int column = 0; column < LevelColumns; ++column)
      for (int row = 0; row < LevelRows; ++row) cells_.push_back(level.cell[column][row]);
  } catch (const LevelFileError& error) {
    std::fprintf(stderr, "naive renderer: %s\n", error.what());
    return false;
  }
  for (SDL_Texture* each : tiles_)
    if (!each) return false;
  return strip_ && player_ && enemy_ && shot_ && lines_[0] && lines_[1];
}

void NaiveRenderer::DrawFrame() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int stripWidth = 0, stripHeight = 0;
  SDL_QueryTexture(strip_, nullptr, nullptr, &stripWidth, &stripHeight);
  const SDL_Rect stripArea{StripX, 0, stripWidth, stripHeight};
  SDL_RenderCopy(renderer_, strip_, nullptr, &stripArea);
  // Cells outside the screen are handed over too, leaving the clipping to SDL. Column 30 starts at
  // 1200 - 1210 = -10, so the left edge cuts it.
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const int tile = cells_[static_cast<size_t>(column * LevelRows + row)];
      if (tile < 0) continue;  // no picture: nothing to hand over
      const SDL_Rect area{column * Tile + ScrollX, row * Tile, Tile, Tile};
      SDL_RenderCopy(renderer_, tiles_[static_cast<size_t>(tile)], nullptr, &area);
    }
  // Positions are centres, and the sprites are drawn at twice their size: the 30 x 50 player
  // becomes 60 x 100, with its corner at (930, 780).
  const SDL_Rect playerArea{960 - 30, 830 - 50, 60, 100}, enemyArea{1200 - 30, 850 - 30, 60, 60};
  // With an angle of 0 this call serves only to mirror the picture.
  SDL_RenderCopyEx(renderer_, player_, nullptr, &playerArea, 0, nullptr, SDL_FLIP_HORIZONTAL);
  SDL_RenderCopy(renderer_, enemy_, nullptr, &enemyArea);
  const SDL_Rect shotArea{700, 800, 40, 30};
  SDL_RenderCopy(renderer_, shot_, nullptr, &shotArea);
  for (size_t i = 0; i < 2; ++i) SDL_RenderCopy(renderer_, lines_[i], nullptr, &lineAreas_[i]);
  SDL_RenderFlush(renderer_);
}

}  // namespace bench
