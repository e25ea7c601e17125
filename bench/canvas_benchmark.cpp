// The blitter alone, on a made-up frame shaped like the game's, at 1920 x 1080: what it costs
// against one full-screen memory copy in the same run, the strip alone, and what SDL's own
// software renderer takes for the same frame. No display and no files needed; tessarun-bench
// measures the game's real frame with the shipped pictures.
//
// The frame: a lazy clear, a 3200 x 1080 strip drawn opaque mid-scroll, all
// 3888 cells of a 144 x 27 level drawn stretched at their natural 40 x 40 (most off-screen or
// empty), the player and the enemy at scale 2.0 (the player mirrored), the shot and two lines
// of text. The tiles are made like the game's: an empty tile, opaque ground, and tiles with
// soft (blended) and cut-out (transparent) edges.
//
// The frame scaler after it: the drawn frame scaled to the window sizes a player may have
// (BM_Scale/<width>/<height>) as the game does it, with the best kernels on one thread; the
// same with a second thread where there are two cores (BM_ScaleTwoThreads); with each kernel set, pass
// order and thread count forced (BM_ScaleWith/<kernels>/<order>/<threads>/<width>/<height>,
// kernels 1 portable (SSE2), 2 AVX2, 3 AVX-512; order 1 vertical first, 2 horizontal first); and
// drawing plus scaling together.
//
// Run: build/bench/tessarun-canvas-bench   (prints each figure, then the ratio to one copy; with
// --benchmark_repetitions=9, the ratios of the medians)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixels/canvas.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/picture.h"

namespace {

using namespace tessarun::pixels;

constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
constexpr int Columns = 144, Rows = 27, Tile = 40;
constexpr int StripWidth = 3200;

uint32_t Mix(uint32_t seed) {
  seed ^= seed >> 13;
  seed *= 0x5bd1e995;
  return seed ^ (seed >> 15);
}

// The pixels of the art: the strip opaque, then 16 tiles across its top row.
struct Art {
  std::shared_ptr<Pixels> strip;
  std::vector<Picture> tiles;
  std::vector<Picture> sprites;  // player 30 x 50, enemy 30 x 30, shot 16 x 16
  std::vector<Picture> lines;    // two lines of text, glyph-like runs
  std::vector<int> cells;        // tile number + 1 per cell, 0 for none; column by column
  std::unique_ptr<Picture> stripPicture;
};

uint32_t TilePixel(int tile, int x, int y) {
  const uint32_t colour = 0xFF000000 | (Mix(static_cast<uint32_t>(tile * 7919 + x * 31 + y)) &
                                        0xFFFFFF);
  if (tile == 0) return 0;                                 // the sky tile: nothing
  if (tile <= 8) return colour;                            // ground: opaque
  if (tile <= 12) return y < 4 ? (colour & 0xFFFFFF) | 0x80000000 : colour;  // soft top edge
  return (x + y) % 5 == 0 ? 0 : colour;                    // cut-out pattern
}

Picture SpritePicture(int width, int height) {
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool body = x > 4 && x < width - 4 && y > 2;
      (*pixels)[static_cast<size_t>(y * width + x)] =
          body ? 0xFF000000 | Mix(static_cast<uint32_t>(x * y)) : 0;
    }
  return Picture(pixels, 0, width, height, width);
}

Art MakeArt() {
  Art art;
  art.strip = std::make_shared<Pixels>(static_cast<size_t>(StripWidth) * ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < StripWidth; ++x)
      (*art.strip)[static_cast<size_t>(y) * StripWidth + x] =
          y < Tile && x < 16 * Tile ? TilePixel(x / Tile, x % Tile, y)
                                    : 0xFF000000 | (Mix(static_cast<uint32_t>(x / 8 + y * 977)) & 0x3F7FFF);
  const Sheet sheet{art.strip, StripWidth, ScreenHeight};
  art.stripPicture = std::make_unique<Picture>(WholePicture(sheet));
  art.tiles = CutFrames(sheet, 16, 16, 1, Tile, Tile);
  art.sprites.push_back(SpritePicture(30, 50));
  art.sprites.push_back(SpritePicture(30, 30));
  art.sprites.push_back(SpritePicture(16, 16));
  for (int width : {165, 240}) {  // "SCORE : 0", "HITPOINT : 100" at size 30
    auto pixels = std::make_shared<Pixels>(static_cast<size_t>(width) * 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < width; ++x)
        (*pixels)[static_cast<size_t>(y * width + x)] = (Mix(static_cast<uint32_t>(x * 53 + y)) % 3 == 0) ? 0xFFFFFFFF : 0;
    art.lines.emplace_back(pixels, 0, width, 30, width);
  }
  // Sky above, platforms in the middle, ground below, as a level of this kind looks.
  art.cells.resize(Columns * Rows);
  for (int column = 0; column < Columns; ++column)
    for (int row = 0; row < Rows; ++row) {
      int tile = 1;  // the sky tile, a valid picture that draws nothing
      if (row >= 22) tile = 2 + (column + row) % 7;
      else if (row == 21) tile = 10 + column % 3;
      else if (row == 15 && column % 12 < 4) tile = 14 + column % 2;
      if (row == 5 && column % 9 == 0) tile = 0;  // a few cells that no value reached
      art.cells[static_cast<size_t>(column * Rows + row)] = tile;
    }
  return art;
}

const Art& TheArt() {
  static const Art art = MakeArt();
  return art;
}

void BM_FullScreenCopy(benchmark::State& state) {
  std::vector<uint32_t> from(ScreenWidth * ScreenHeight, 1), to(ScreenWidth * ScreenHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenCopy)->Unit(benchmark::kMillisecond);

// scrollX of the level; the strip moves at 3/10 of its speed, as in the game.
void DrawPlayFrame(Canvas& canvas, const Art& art, int scrollX) {
  canvas.Clear();
  canvas.Draw(*art.stripPicture, scrollX * 3 / 10, 0, false);
  for (int column = 0; column < Columns; ++column)
    for (int row = 0; row < Rows; ++row) {
      const int cell = art.cells[static_cast<size_t>(column * Rows + row)];
      if (cell == 0) continue;  // handle 0: the platform returns before any drawing
      const int x = column * Tile + scrollX, y = row * Tile;
      canvas.DrawStretched(art.tiles[static_cast<size_t>(cell - 1)], x, y, x + Tile, y + Tile, true);
    }
  canvas.DrawScaled(art.sprites[0], 700, 840, 2.0, 0, true, true);
  canvas.DrawScaled(art.sprites[1], 1200, 850, 2.0, 0, true, false);
  canvas.Draw(art.sprites[2], 900, 830, true);
  canvas.Draw(art.lines[0], 0, 0, true);
  canvas.Draw(art.lines[1], 200, 0, true);
  canvas.Finish();
}

void BM_PlayFrame(benchmark::State& state) {
  const Art& art = TheArt();
  std::vector<uint32_t> screen(ScreenWidth * ScreenHeight);
  Canvas canvas;
  canvas.SetTarget({screen.data(), ScreenWidth, ScreenHeight, ScreenWidth});
  const int scrollX = static_cast<int>(-state.range(0));
  for (auto _ : state) {
    DrawPlayFrame(canvas, art, scrollX);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
// At the start, mid-scroll (columns cut at both sides) and fully scrolled.
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1210)->Arg(3840)->Unit(benchmark::kMillisecond);

// The strip alone: one opaque copy from a wider picture.
void BM_StripOnly(benchmark::State& state) {
  const Art& art = TheArt();
  std::vector<uint32_t> screen(ScreenWidth * ScreenHeight);
  Canvas canvas;
  canvas.SetTarget({screen.data(), ScreenWidth, ScreenHeight, ScreenWidth});
  for (auto _ : state) {
    canvas.Draw(*art.stripPicture, -363, 0, false);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StripOnly)->Unit(benchmark::kMillisecond);

// The play frame mid-scroll, drawn once, as the scaler's source.
const std::vector<uint32_t>& DrawnFrame() {
  static const std::vector<uint32_t> frame = [] {
    std::vector<uint32_t> screen(ScreenWidth * ScreenHeight);
    Canvas canvas;
    canvas.SetTarget({screen.data(), ScreenWidth, ScreenHeight, ScreenWidth});
    DrawPlayFrame(canvas, TheArt(), -1210);
    return screen;
  }();
  return frame;
}

void ScaleFrame(benchmark::State& state, FrameScaler::Kernels kernels, FrameScaler::Order order,
                int threads, int width, int height) {
  const std::vector<uint32_t>& frame = DrawnFrame();
  const Target source{const_cast<uint32_t*>(frame.data()), ScreenWidth, ScreenHeight, ScreenWidth};
  std::vector<uint32_t> window(static_cast<size_t>(width) * height);
  FrameScaler scaler(kernels, order, threads);
  scaler.Prepare(ScreenWidth, ScreenHeight, width, height);
  for (auto _ : state) {
    scaler.Scale(source, {window.data(), width, height, width}, 0, 0);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}

// Scaling as the game does it: the best kernels and order for the processor, on one thread.
void BM_Scale(benchmark::State& state) {
  ScaleFrame(state, FrameScaler::Kernels::Auto, FrameScaler::Order::Auto, 1,
             static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
// A laptop, a small window, a 1440p and a 4K display.
BENCHMARK(BM_Scale)
    ->Args({1365, 768})
    ->Args({1000, 562})
    ->Args({2560, 1440})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

// The same with a second thread where there are two cores.
void BM_ScaleTwoThreads(benchmark::State& state) {
  ScaleFrame(state, FrameScaler::Kernels::Auto, FrameScaler::Order::Auto, 2,
             static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_ScaleTwoThreads)
    ->Args({1365, 768})
    ->Args({1000, 562})
    ->Args({2560, 1440})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

// Each kernel set and pass order forced, on one thread, to see what each is worth.
void BM_ScaleWith(benchmark::State& state) {
  ScaleFrame(state, static_cast<FrameScaler::Kernels>(state.range(0)),
             static_cast<FrameScaler::Order>(state.range(1)), static_cast<int>(state.range(2)),
             static_cast<int>(state.range(3)), static_cast<int>(state.range(4)));
}
BENCHMARK(BM_ScaleWith)
    ->ArgsProduct({{1, 2, 3}, {1, 2}, {1}, {1365}, {768}})
    ->ArgsProduct({{1, 2, 3}, {1, 2}, {1}, {2560}, {1440}})
    ->Unit(benchmark::kMillisecond);

// Drawing the play frame mid-scroll and scaling it as the game does: the whole cost of a frame
// on a laptop screen and on a 1440p one.
void BM_PlayFrameScaled(benchmark::State& state) {
  const Art& art = TheArt();
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<uint32_t> screen(ScreenWidth * ScreenHeight);
  std::vector<uint32_t> window(static_cast<size_t>(width) * height);
  Canvas canvas;
  canvas.SetTarget({screen.data(), ScreenWidth, ScreenHeight, ScreenWidth});
  FrameScaler scaler;
  scaler.Prepare(ScreenWidth, ScreenHeight, width, height);
  for (auto _ : state) {
    DrawPlayFrame(canvas, art, -1210);
    scaler.Scale({screen.data(), ScreenWidth, ScreenHeight, ScreenWidth},
                 {window.data(), width, height, width}, 0, 0);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayFrameScaled)
    ->Args({1365, 768})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond);

// The same frame through SDL's software renderer: textures, 3889 SDL_RenderCopy and two
// SDL_RenderCopyEx, drawn when the batch is flushed.
void BM_SdlSoftwareRendererPlayFrame(benchmark::State& state) {
  const Art& art = TheArt();
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32,
                                                       SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
  auto texture = [&](const Picture& picture) {
    SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, picture.Width(),
                                          picture.Height());
    SDL_UpdateTexture(made, nullptr, picture.Row(0), picture.Pitch() * 4);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    return made;
  };
  SDL_Texture* strip = texture(*art.stripPicture);
  SDL_SetTextureBlendMode(strip, SDL_BLENDMODE_NONE);
  std::vector<SDL_Texture*> tiles;
  for (const Picture& tile : art.tiles) tiles.push_back(texture(tile));
  SDL_Texture* player = texture(art.sprites[0]);
  SDL_Texture* enemy = texture(art.sprites[1]);
  const int scrollX = -1210;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect stripArea{scrollX * 3 / 10, 0, StripWidth, ScreenHeight};
    SDL_RenderCopy(renderer, strip, nullptr, &stripArea);
    for (int column = 0; column < Columns; ++column)
      for (int row = 0; row < Rows; ++row) {
        const int cell = art.cells[static_cast<size_t>(column * Rows + row)];
        if (cell == 0) continue;
        const SDL_Rect area{column * Tile + scrollX, row * Tile, Tile, Tile};
        SDL_RenderCopy(renderer, tiles[static_cast<size_t>(cell - 1)], nullptr, &area);
      }
    const SDL_Rect playerArea{670, 790, 60, 100}, enemyArea{1170, 820, 60, 60};
    SDL_RenderCopyEx(renderer, player, nullptr, &playerArea, 0, nullptr, SDL_FLIP_HORIZONTAL);
    SDL_RenderCopyEx(renderer, enemy, nullptr, &enemyArea, 0, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(screen->pixels);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_SdlSoftwareRendererPlayFrame)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration, to print the ratios at the end; with repetitions, the
// median of them.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        perIteration[run.benchmark_name()] = seconds;
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.str()] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& Times() const {
    return medians.empty() ? perIteration : medians;
  }

 private:
  std::map<std::string, double> perIteration, medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::map<std::string, double>& times = reporter.Times();
  const auto copy = times.find("BM_FullScreenCopy");
  if (copy == times.end()) return 0;
  std::printf("\nOne 1920x1080x4 copy: %.3f ms\n", copy->second * 1e3);
  for (const auto& [name, seconds] : times)
    if (name != copy->first)
      std::printf("%-40s %.3f ms = %.2f copies\n", name.c_str(), seconds * 1e3,
                  seconds / copy->second);
  return 0;
}
