// The naive way to draw the game's play frame with SDL, for comparison: SDL's software renderer
// drawing into a 1920 x 1080 surface in memory, one SDL_RenderCopy per cell (3888 of them), the
// strip, the sprites (SDL_RenderCopyEx for the mirrored player) and the two lines of text, from
// the same files and at the same scroll as play_scene.h's frame.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

namespace bench {

class NaiveRenderer {
 public:
  NaiveRenderer() = default;
  ~NaiveRenderer();
  NaiveRenderer(const NaiveRenderer&) = delete;
  NaiveRenderer& operator=(const NaiveRenderer&) = delete;

  // Loads the pictures, the level and the font from the working directory. False, with the
  // reason on stderr, when something is missing.
  bool Load();
  // Draws one frame; SDL's renderer batches its draws, so the frame is flushed to the surface
  // before this returns.
  void DrawFrame();

 private:
  SDL_Surface* screen_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* strip_ = nullptr;
  std::array<SDL_Texture*, 16> tiles_{};
  SDL_Texture* player_ = nullptr;
  SDL_Texture* enemy_ = nullptr;
  SDL_Texture* shot_ = nullptr;
  std::array<SDL_Texture*, 2> lines_{};
  std::array<SDL_Rect, 2> lineAreas_{};
  std::vector<int> cells_;  // tile number per cell, column by column; -1 for none
  std::vector<SDL_Texture*> made_;
};

}  // namespace bench
