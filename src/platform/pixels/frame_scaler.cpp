// The frame scaler: see frame_scaler.h.
//
// The arithmetic, the same in every kernel so that every processor shows the same picture:
//
// Per axis, target pixel i covers source [i*S/T, (i+1)*S/T). Its taps are the source pixels it
// overlaps, weighted by the share of it they cover, in 16-bit fixed point (W out of 65536). The
// weights come from the running total of the coverage rounded at each source pixel boundary, so
// the rounding of one boundary is not carried into the next. A target pixel that lies inside a
// single source pixel has the one weight 65535, which still gives that pixel back exactly.
//
//   first pass, from the 8-bit channels c of the frame:  a = sum of floor(c * 256 * W / 65536)
//   second pass, from the first pass's a:               b = sum of floor(a * W / 65536)
//   the result:                                          (b + 130) >> 8
//
// a and b are levels in 8.8 fixed point and stay below 65281 (the weights add up to 65536 at
// most), so 16-bit lanes hold them. Each floor loses less than 1/256 of a level; 128 rounds to
// nearest and the 2 more make up for what two or three taps per axis lose on average. Against
// an exact area average in doubles the result is off by at most 0.51 of a level at window sizes
// (0.5 of it the rounding to whole levels), 0.62 when shrinking thirty times; beyond that the
// sums are taken whole (see WholeSumFrom).
//
// The channels travel in 16-bit lanes in two planes: "even" holds blue and red (bytes 0 and 2 of
// a pixel), "odd" green and the undefined top byte (bytes 1 and 3), one 32-bit pair per pixel in
// each. From a pixel, shifting its 16-bit halves left by 8 gives the even channels times 256 and
// masking with 0xFF00 the odd ones, one operation each, and a multiply keeping the high half
// (pmulhuw) is one tap. Because a pixel stays one 32-bit lane in both planes, the gather of the
// horizontal pass is a 32-bit permute.
//
// The passes run row by row: either each target row is first mixed from its source rows (one
// row of planes at the source width, which stays in the cache) and then narrowed or widened, or
// each source row is first widened into a small ring of rows at the target width that the
// target rows are then mixed from. The order with less work wins: vertically first when
// shrinking, horizontally first when enlarging.
//
// Asked for, and where there is a second core, a second thread makes part of each frame: the
// target rows are cut into bands that both threads take in turn (see Helper). Measured on this
// machine (2 cores) with the other core free, that nearly halves the time at every size; but the
// game leaves the second core to the window system (see frame_scaler.h).
#include "platform/pixels/frame_scaler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#define TESSARUN_X86_KERNELS 1
#include <immintrin.h>
#define TESSARUN_AVX2 __attribute__((target("avx2")))
#define TESSARUN_AVX512 __attribute__((target("avx512f,avx512bw")))
#else
#define TESSARUN_X86_KERNELS 0
#endif
#if defined(__wasm_simd128__)
#define TESSARUN_WASM_KERNELS 1
#include <wasm_simd128.h>
#else
#define TESSARUN_WASM_KERNELS 0
#endif

namespace tessarun::pixels {

namespace frame_scaling {

constexpr int64_t WeightOne = 65536;
constexpr uint16_t LoneWeight = 65535;
constexpr uint32_t RoundBias = 130;

// The widest vector in pixels. Scratch rows are padded by twice this, so that a full vector
// stored at a row's end stays inside.
constexpr int MaxLanes = 16;

// A target pixel that takes this many source pixels or more along an axis has its sum along
// that axis taken whole instead of tap by tap. Each tap's floor loses up to 1/256 of a level,
// which only adds up to something over many taps: shrinking to less than about a thirtieth, as
// to a thumbnail. Only the plain kernels make such pixels (Prepare picks them then), so every
// processor still shows the same picture.
constexpr int WholeSumFrom = 33;

// Frames are shared between two threads from this size, in about this many bands of at least
// this many rows.
constexpr int64_t MinSharedPixels = 256 * 256;
constexpr int Bands = 24;
constexpr int MinBandRows = 8;

inline uint32_t FirstPass(uint32_t channel, uint32_t weight) {
  return (channel * 256u * weight) >> 16;
}
inline uint32_t SecondPass(uint32_t value, uint32_t weight) { return (value * weight) >> 16; }
inline uint32_t Pack(uint32_t blue, uint32_t green, uint32_t red, uint32_t top) {
  return ((blue + RoundBias) >> 8) | (((green + RoundBias) >> 8) << 8) |
         (((red + RoundBias) >> 8) << 16) | (((top + RoundBias) >> 8) << 24);
}

// Memory aligned to a cache line, so that vector loads of tables never straddle two lines.
template <typename T>
class AlignedArray {
 public:
  void Allocate(size_t count) {
    const size_t bytes = std::max<size_t>(count, 1) * sizeof(T);
    memory_.reset(static_cast<T*>(::operator new(bytes, std::align_val_t(64))));
    std::memset(static_cast<void*>(memory_.get()), 0, bytes);
  }
  T* Get() const { return memory_.get(); }

 private:
  struct Free {
    void operator()(T* memory) const { ::operator delete(memory, std::align_val_t(64)); }
  };
  std::unique_ptr<T, Free> memory_;
};

// The taps of every target pixel along one axis.
struct Axis {
  std::vector<int32_t> first;   // first source pixel each target pixel takes
  std::vector<int32_t> count;   // how many it takes
  std::vector<int32_t> offset;  // where its weights start in `weight`
  std::vector<uint16_t> weight;
  int maxTaps = 0;
  int period = 0;    // target pixels after which the pattern of taps repeats
  bool lone = true;  // every target pixel takes one source pixel

  Axis(int source, int target) : period(target / std::gcd(source, target)) {
    first.resize(static_cast<size_t>(target));
    count.resize(static_cast<size_t>(target));
    offset.resize(static_cast<size_t>(target));
    // In units of 1/target of a source pixel: target pixel i is [i*source, (i+1)*source),
    // source pixel j is [j*target, (j+1)*target).
    for (int i = 0; i < target; ++i) {
      const int64_t begin = int64_t{i} * source, end = begin + source;
      const int64_t firstSource = begin / target, lastSource = (end - 1) / target;
      offset[static_cast<size_t>(i)] = static_cast<int32_t>(weight.size());
      int64_t before = 0;  // the running total, rounded, at the previous boundary
      int taps = 0, firstTap = 0;
      for (int64_t j = firstSource; j <= lastSource; ++j) {
        const int64_t covered = std::min((j + 1) * target, end) - begin;
        const int64_t rounded = (covered * WeightOne * 2 + source) / (2 * int64_t{source});
        const int64_t share = rounded - before;
        before = rounded;
        // A sliver too thin to count is no tap; it can only be at either end, so the taps
        // stay contiguous.
        if (share == 0) continue;
        if (taps == 0) firstTap = static_cast<int>(j);
        weight.push_back(static_cast<uint16_t>(std::min<int64_t>(share, LoneWeight)));
        ++taps;
      }
      first[static_cast<size_t>(i)] = firstTap;
      count[static_cast<size_t>(i)] = taps;
      maxTaps = std::max(maxTaps, taps);
      if (taps != 1) lone = false;
    }
  }

  int First(int i) const { return first[static_cast<size_t>(i)]; }
  int Count(int i) const { return count[static_cast<size_t>(i)]; }
  const uint16_t* Weights(int i) const {
    return &weight[static_cast<size_t>(offset[static_cast<size_t>(i)])];
  }
  double AverageTaps() const {
    return static_cast<double>(weight.size()) / static_cast<double>(first.size());
  }
};

// The horizontal pass cut into pieces of one vector of target pixels. A block reads a window
// of twice the vector width of source pixels and makes up to a vector of target pixels from it,
// one tap of each per layer. Every block has as many layers as the most taps any target pixel
// takes (the missing taps weigh 0), so that the kernels' loops unroll.
//
// Per block the table holds one vector of window positions, those of each pixel's first tap
// (the permute's indices), and a vector of weights per layer but the last (the 16-bit weight in
// both halves of each 32-bit lane). The taps of a pixel are neighbours, so layer k's positions
// are the first ones plus k; and a pixel's weights add up to 65536, so the last layer's weight is
// what the others leave, in 16 bits: exact for pixels with all the taps, 0 for those with
// fewer, and 1 for a lone tap of 65535, where it adds floor(value / 65536) = 0. Fewer loads
// per block, and the same sums as the plain kernels.
//
// Blocks that come out the same share their table: scaling by a ratio of small numbers repeats
// every few pixels, and then the tables stay in the first-level cache.
struct Blocks {
  struct Block {
    int32_t target;  // first target pixel made
    int32_t count;   // target pixels made, up to a vector
    int32_t window;  // first source pixel of the window
    int32_t table;   // where its vectors start in `data`
  };
  std::vector<Block> list;
  AlignedArray<uint32_t> data;
  int lanes = 0, layers = 0;
  int vectors = 0;  // per block: the positions and the stored weights

  // False when a source row is narrower than a window, or one target pixel takes more source
  // pixels than a window holds.
  bool Build(const Axis& axis, int sourceWidth, int vectorLanes, bool splitIndices) {
    lanes = vectorLanes;
    const int windowWidth = 2 * lanes;
    if (sourceWidth < windowWidth) return false;
    const int targetWidth = static_cast<int>(axis.first.size());
    layers = axis.maxTaps;
    vectors = 1 + std::max(layers - 1, 1);
    // Blocks start at the same place in each period of the pattern, so that they repeat: whole
    // periods to a block when they are short, a period cut into blocks when long.
    const int period = axis.period;
    const int most = period <= lanes ? lanes / period * period : lanes;
    std::vector<uint32_t> table;
    std::map<std::vector<uint32_t>, int32_t> made;
    list.clear();
    for (int i = 0; i < targetWidth;) {
      const int start = axis.First(i);
      int count = 0;
      while (i + count < targetWidth && count < most &&
             axis.First(i + count) + axis.Count(i + count) - start <= windowWidth &&
             !(period > lanes && count > 0 && (i + count) % period == 0))
        ++count;
      if (count == 0) return false;
      // Near the row's end the window moves left so as not to read past it.
      const int window = std::min(start, sourceWidth - windowWidth);
      std::vector<uint32_t> block(static_cast<size_t>(lanes * vectors), 0);
      for (int lane = 0; lane < count; ++lane) {
        const uint32_t position = static_cast<uint32_t>(axis.First(i + lane) - window);
        // AVX2 permutes within 8 lanes: a position p is kept as p | p << 28, the low 3 bits
        // picking the lane and the sign bit (bit 3 of p) the half of the window for a blend;
        // the next layer's position is then this plus 1 | 1 << 28.
        block[static_cast<size_t>(lane)] = splitIndices ? position | position << 28 : position;
        for (int layer = 0; layer < vectors - 1 && layer < axis.Count(i + lane); ++layer) {
          const uint32_t weight = axis.Weights(i + lane)[layer];
          block[static_cast<size_t>(lanes * (1 + layer) + lane)] = weight | weight << 16;
        }
      }
      auto [found, added] = made.try_emplace(block, static_cast<int32_t>(table.size()));
      if (added) table.insert(table.end(), block.begin(), block.end());
      list.push_back({i, count, window, found->second});
      i += count;
    }
    data.Allocate(table.size());
    std::copy(table.begin(), table.end(), data.Get());
    return true;
  }
};

// What each kernel set provides. The planes of a row are `even` and `odd`, two 16-bit values
// per pixel each. `upcoming` names source rows the next call will read, to be fetched into the
// cache meanwhile (the vector kernels do; a null pointer or 0 rows for none).
struct KernelSet {
  // `taps` source rows, weighted, into the planes of one row `width` pixels wide.
  void (*verticalFromPixels)(const uint32_t* const* rows, const uint16_t* weights, int taps,
                             int width, uint16_t* even, uint16_t* odd,
                             const uint32_t* const* upcoming, int upcomingRows);
  // The planes of one row, narrowed or widened, into a row of target pixels.
  void (*horizontalFromPlanes)(const Axis& axis, const Blocks& blocks, const uint16_t* even,
                               const uint16_t* odd, uint32_t* out);
  // One source row, narrowed or widened, into the planes of a row.
  void (*horizontalFromPixels)(const Axis& axis, const Blocks& blocks, const uint32_t* row,
                               uint16_t* even, uint16_t* odd, const uint32_t* upcoming);
  // `taps` rows of planes, weighted, into a row of target pixels `width` wide.
  void (*verticalFromPlanes)(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                             const uint16_t* weights, int taps, int width, uint32_t* out);
  // One source pixel per target pixel (every tap alone).
  void (*gather)(const Axis& axis, const Blocks& blocks, const uint32_t* row, uint32_t* out);
};

// ---------------------------------------------------------------------------------------------
// Plain C++: any processor, and frames too small for the vector kernels.

// The vertical passes are plain loops over arrays of 16-bit values, which compilers vectorise
// (pmulhuw on any x86-64, the like on other processors): the pixels' even bytes (blue, red) are
// the even plane and their odd bytes (green, top) the odd plane, where bytes are in that order.

inline uint16_t FirstPass16(uint8_t channel, uint16_t weight) {
  return static_cast<uint16_t>(
      (static_cast<uint32_t>(static_cast<uint16_t>(channel << 8)) * weight) >> 16);
}
inline uint16_t SecondPass16(uint16_t value, uint16_t weight) {
  return static_cast<uint16_t>((static_cast<uint32_t>(value) * weight) >> 16);
}

// Many taps: the exact sum of c * W, floored once (see WholeSumFrom).
void VerticalFromPixelsWhole(const uint32_t* const* rows, const uint16_t* weights, int taps,
                             int width, uint16_t* even, uint16_t* odd) {
  for (int x = 0; x < width; ++x) {
    uint32_t sums[4] = {0, 0, 0, 0};
    for (int t = 0; t < taps; ++t)
      for (int channel = 0; channel < 4; ++channel)
        sums[channel] += ((rows[t][x] >> (8 * channel)) & 0xFF) * uint32_t{weights[t]};
    even[2 * x] = static_cast<uint16_t>(sums[0] >> 8);
    odd[2 * x] = static_cast<uint16_t>(sums[1] >> 8);
    even[2 * x + 1] = static_cast<uint16_t>(sums[2] >> 8);
    odd[2 * x + 1] = static_cast<uint16_t>(sums[3] >> 8);
  }
}

void VerticalFromPixelsPortable(const uint32_t* const* rows, const uint16_t* weights, int taps,
                                int width, uint16_t* even, uint16_t* odd, const uint32_t* const*,
                                int) {
  if (taps >= WholeSumFrom) return VerticalFromPixelsWhole(rows, weights, taps, width, even, odd);
  if constexpr (std::endian::native == std::endian::little) {
    const int values = 2 * width;
    for (int t = 0; t < taps; ++t) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(rows[t]);
      const uint16_t weight = weights[t];
      if (t == 0) {
        for (int i = 0; i < values; ++i) {
          even[i] = FirstPass16(bytes[2 * i], weight);
          odd[i] = FirstPass16(bytes[2 * i + 1], weight);
        }
      } else {
        for (int i = 0; i < values; ++i) {
          even[i] = static_cast<uint16_t>(even[i] + FirstPass16(bytes[2 * i], weight));
          odd[i] = static_cast<uint16_t>(odd[i] + FirstPass16(bytes[2 * i + 1], weight));
        }
      }
    }
  } else {
    for (int x = 0; x < width; ++x) {
      uint32_t blue = 0, green = 0, red = 0, top = 0;
      for (int t = 0; t < taps; ++t) {
        const uint32_t pixel = rows[t][x], weight = weights[t];
        blue += FirstPass(pixel & 0xFF, weight);
        green += FirstPass((pixel >> 8) & 0xFF, weight);
        red += FirstPass((pixel >> 16) & 0xFF, weight);
        top += FirstPass(pixel >> 24, weight);
      }
      even[2 * x] = static_cast<uint16_t>(blue);
      even[2 * x + 1] = static_cast<uint16_t>(red);
      odd[2 * x] = static_cast<uint16_t>(green);
      odd[2 * x + 1] = static_cast<uint16_t>(top);
    }
  }
}

void HorizontalFromPlanesPortable(const Axis& axis, const Blocks&, const uint16_t* even,
                                  const uint16_t* odd, uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (int i = 0; i < width; ++i) {
    uint32_t blue = 0, green = 0, red = 0, top = 0;
    const uint16_t* weight = axis.Weights(i);
    if (axis.Count(i) >= WholeSumFrom) {
      uint64_t sums[4] = {0, 0, 0, 0};
      for (int t = 0; t < axis.Count(i); ++t) {
        const size_t j = static_cast<size_t>(axis.First(i) + t);
        sums[0] += uint64_t{even[2 * j]} * weight[t];
        sums[1] += uint64_t{odd[2 * j]} * weight[t];
        sums[2] += uint64_t{even[2 * j + 1]} * weight[t];
        sums[3] += uint64_t{odd[2 * j + 1]} * weight[t];
      }
      out[i] = Pack(static_cast<uint32_t>(sums[0] >> 16), static_cast<uint32_t>(sums[1] >> 16),
                    static_cast<uint32_t>(sums[2] >> 16), static_cast<uint32_t>(sums[3] >> 16));
      continue;
    }
    for (int t = 0; t < axis.Count(i); ++t) {
      const size_t j = static_cast<size_t>(axis.First(i) + t);
      blue += SecondPass(even[2 * j], weight[t]);
      red += SecondPass(even[2 * j + 1], weight[t]);
      green += SecondPass(odd[2 * j], weight[t]);
      top += SecondPass(odd[2 * j + 1], weight[t]);
    }
    out[i] = Pack(blue, green, red, top);
  }
}

void HorizontalFromPixelsPortable(const Axis& axis, const Blocks&, const uint32_t* row,
                                  uint16_t* even, uint16_t* odd, const uint32_t*) {
  const int width = static_cast<int>(axis.first.size());
  for (int i = 0; i < width; ++i) {
    uint32_t blue = 0, green = 0, red = 0, top = 0;
    const uint16_t* weight = axis.Weights(i);
    if (axis.Count(i) >= WholeSumFrom) {
      for (int t = 0; t < axis.Count(i); ++t) {
        const uint32_t pixel = row[axis.First(i) + t];
        blue += (pixel & 0xFF) * uint32_t{weight[t]};
        green += ((pixel >> 8) & 0xFF) * uint32_t{weight[t]};
        red += ((pixel >> 16) & 0xFF) * uint32_t{weight[t]};
        top += (pixel >> 24) * uint32_t{weight[t]};
      }
      blue >>= 8, green >>= 8, red >>= 8, top >>= 8;
    } else {
      for (int t = 0; t < axis.Count(i); ++t) {
        const uint32_t pixel = row[axis.First(i) + t];
        blue += FirstPass(pixel & 0xFF, weight[t]);
        green += FirstPass((pixel >> 8) & 0xFF, weight[t]);
        red += FirstPass((pixel >> 16) & 0xFF, weight[t]);
        top += FirstPass(pixel >> 24, weight[t]);
      }
    }
    even[2 * i] = static_cast<uint16_t>(blue);
    even[2 * i + 1] = static_cast<uint16_t>(red);
    odd[2 * i] = static_cast<uint16_t>(green);
    odd[2 * i + 1] = static_cast<uint16_t>(top);
  }
}

template <int Taps>
void VerticalFromPlanesPortableTaps(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                                    const uint16_t* weights, int taps, int width, uint32_t* out) {
  const int count = Taps > 0 ? Taps : taps;
  for (int x = 0; x < width; ++x) {
    uint16_t blue = 0, green = 0, red = 0, top = 0;
    for (int t = 0; t < count; ++t) {
      blue = static_cast<uint16_t>(blue + SecondPass16(evenRows[t][2 * x], weights[t]));
      red = static_cast<uint16_t>(red + SecondPass16(evenRows[t][2 * x + 1], weights[t]));
      green = static_cast<uint16_t>(green + SecondPass16(oddRows[t][2 * x], weights[t]));
      top = static_cast<uint16_t>(top + SecondPass16(oddRows[t][2 * x + 1], weights[t]));
    }
    out[x] = Pack(blue, green, red, top);
  }
}

// Many taps: the exact sum of a * W, floored once (see WholeSumFrom).
void VerticalFromPlanesWhole(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                             const uint16_t* weights, int taps, int width, uint32_t* out) {
  for (int x = 0; x < width; ++x) {
    uint64_t sums[4] = {0, 0, 0, 0};
    for (int t = 0; t < taps; ++t) {
      sums[0] += uint64_t{evenRows[t][2 * x]} * weights[t];
      sums[1] += uint64_t{oddRows[t][2 * x]} * weights[t];
      sums[2] += uint64_t{evenRows[t][2 * x + 1]} * weights[t];
      sums[3] += uint64_t{oddRows[t][2 * x + 1]} * weights[t];
    }
    out[x] = Pack(static_cast<uint32_t>(sums[0] >> 16), static_cast<uint32_t>(sums[1] >> 16),
                  static_cast<uint32_t>(sums[2] >> 16), static_cast<uint32_t>(sums[3] >> 16));
  }
}

void VerticalFromPlanesPortable(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                                const uint16_t* weights, int taps, int width, uint32_t* out) {
  if (taps >= WholeSumFrom)
    return VerticalFromPlanesWhole(evenRows, oddRows, weights, taps, width, out);
  switch (taps) {
    case 1:
      return VerticalFromPlanesPortableTaps<1>(evenRows, oddRows, weights, taps, width, out);
    case 2:
      return VerticalFromPlanesPortableTaps<2>(evenRows, oddRows, weights, taps, width, out);
    case 3:
      return VerticalFromPlanesPortableTaps<3>(evenRows, oddRows, weights, taps, width, out);
    default:
      return VerticalFromPlanesPortableTaps<0>(evenRows, oddRows, weights, taps, width, out);
  }
}

void GatherPortable(const Axis& axis, const Blocks&, const uint32_t* row, uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (int i = 0; i < width; ++i) out[i] = row[axis.First(i)];
}

constexpr KernelSet PortableKernels{VerticalFromPixelsPortable, HorizontalFromPlanesPortable,
                                    HorizontalFromPixelsPortable, VerticalFromPlanesPortable,
                                    GatherPortable};

#if TESSARUN_X86_KERNELS

// How many pixels `row` lies past the start of an aligned piece of `bytes`.
inline int PastLine(const uint32_t* row, int bytes) {
  return static_cast<int>(reinterpret_cast<uintptr_t>(row) % static_cast<uintptr_t>(bytes) / 4);
}

// ---------------------------------------------------------------------------------------------
// AVX-512: 16 pixels a vector; the horizontal window of 32 source pixels is gathered by one
// two-register permute (vpermt2d).
//
// The horizontal kernels load each block's window and table one block ahead. A block's work is
// a long chain (table, window, permute, multiply, sums, packing) and its loads otherwise wait
// in the scheduler in front of that chain; loaded early, blocks overlap and the loop runs
// nearly half again as fast on this machine.

TESSARUN_AVX512 inline __m512i Pack512(__m512i even, __m512i odd) {
  const __m512i bias = _mm512_set1_epi16(static_cast<int16_t>(RoundBias));
  const __m512i high = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  return _mm512_or_si512(_mm512_srli_epi16(_mm512_add_epi16(even, bias), 8),
                         _mm512_and_si512(_mm512_add_epi16(odd, bias), high));
}

// One tap of the first pass on 16 pixels.
TESSARUN_AVX512 inline void FirstPass512(__m512i pixels, __m512i weight, __m512i& even,
                                         __m512i& odd) {
  const __m512i high = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  even = _mm512_add_epi16(even, _mm512_mulhi_epu16(_mm512_slli_epi16(pixels, 8), weight));
  odd = _mm512_add_epi16(odd, _mm512_mulhi_epu16(_mm512_and_si512(pixels, high), weight));
}

TESSARUN_AVX512 inline __mmask16 FirstLanes512(int count) {
  return static_cast<__mmask16>((1u << count) - 1);
}

// A block's table in registers: the first taps' positions and the weights, the last made up.
template <int Layers>
struct Taps512 {
  __m512i position;
  __m512i weight[Layers];
};

template <int Layers>
TESSARUN_AVX512 inline void LoadTaps512(const Blocks& blocks, const Blocks::Block& block,
                                        Taps512<Layers>& taps) {
  const uint32_t* table = blocks.data.Get() + block.table;
  taps.position = _mm512_load_si512(table);
  if constexpr (Layers == 1) {
    taps.weight[0] = _mm512_load_si512(table + 16);
  } else {
    __m512i sum = _mm512_setzero_si512();
    for (int k = 0; k < Layers - 1; ++k) {
      taps.weight[k] = _mm512_load_si512(table + 16 * (k + 1));
      sum = _mm512_add_epi16(sum, taps.weight[k]);
    }
    taps.weight[Layers - 1] = _mm512_sub_epi16(_mm512_setzero_si512(), sum);
  }
}

TESSARUN_AVX512 inline __m512i NextTap512(__m512i position) {
  return _mm512_add_epi32(position, _mm512_set1_epi32(1));
}

template <int Taps>
TESSARUN_AVX512 inline void VerticalFromPixelsVector512(const uint32_t* const* rows,
                                                        const __m512i* weights, int x,
                                                        uint16_t* even, uint16_t* odd) {
  __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
  for (int t = 0; t < Taps; ++t)
    FirstPass512(_mm512_loadu_si512(rows[t] + x), weights[t], sumEven, sumOdd);
  _mm512_storeu_si512(even + 2 * x, sumEven);
  _mm512_storeu_si512(odd + 2 * x, sumOdd);
}

template <int Taps>
TESSARUN_AVX512 void VerticalFromPixels512Taps(const uint32_t* const* rows, const uint16_t* weights,
                                               int width, uint16_t* even, uint16_t* odd,
                                               const uint32_t* const* upcoming, int upcomingRows) {
  __m512i w[Taps];
  for (int t = 0; t < Taps; ++t) w[t] = _mm512_set1_epi16(static_cast<int16_t>(weights[t]));
  // The first vector as it falls, the rest on whole cache lines of the rows (and of the
  // planes, which the caller places alike; see Plan::Skew).
  int x = 0;
  if (const int past = PastLine(rows[0], 64)) {
    VerticalFromPixelsVector512<Taps>(rows, w, 0, even, odd);
    x = 16 - past;
  }
  for (; x + 16 <= width; x += 16) {
    VerticalFromPixelsVector512<Taps>(rows, w, x, even, odd);
    for (int r = 0; r < upcomingRows; ++r) __builtin_prefetch(upcoming[r] + x);
  }
  // The last vector overlaps the one before: the same values again.
  if (x < width) VerticalFromPixelsVector512<Taps>(rows, w, width - 16, even, odd);
}

// Any number of taps, for shrinking by more than about half.
TESSARUN_AVX512 void VerticalFromPixels512Any(const uint32_t* const* rows, const uint16_t* weights,
                                              int taps, int width, uint16_t* even, uint16_t* odd) {
  for (int x = 0;; x += 16) {
    x = std::min(x, width - 16);
    __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
    for (int t = 0; t < taps; ++t)
      FirstPass512(_mm512_loadu_si512(rows[t] + x),
                   _mm512_set1_epi16(static_cast<int16_t>(weights[t])), sumEven, sumOdd);
    _mm512_storeu_si512(even + 2 * x, sumEven);
    _mm512_storeu_si512(odd + 2 * x, sumOdd);
    if (x == width - 16) break;
  }
}

TESSARUN_AVX512 void VerticalFromPixels512(const uint32_t* const* rows, const uint16_t* weights,
                                           int taps, int width, uint16_t* even, uint16_t* odd,
                                           const uint32_t* const* upcoming, int upcomingRows) {
  switch (taps) {
    case 1:
      return VerticalFromPixels512Taps<1>(rows, weights, width, even, odd, upcoming, upcomingRows);
    case 2:
      return VerticalFromPixels512Taps<2>(rows, weights, width, even, odd, upcoming, upcomingRows);
    case 3:
      return VerticalFromPixels512Taps<3>(rows, weights, width, even, odd, upcoming, upcomingRows);
    default:
      return VerticalFromPixels512Any(rows, weights, taps, width, even, odd);
  }
}

template <int Layers>
struct PlaneBlock512 {
  __m512i even0, even1, odd0, odd1;
  Taps512<Layers> taps;
};

template <int Layers>
TESSARUN_AVX512 inline void LoadPlaneBlock512(const Blocks& blocks, const Blocks::Block& block,
                                              const uint16_t* even, const uint16_t* odd,
                                              PlaneBlock512<Layers>& loaded) {
  loaded.even0 = _mm512_loadu_si512(even + 2 * block.window);
  loaded.even1 = _mm512_loadu_si512(even + 2 * block.window + 32);
  loaded.odd0 = _mm512_loadu_si512(odd + 2 * block.window);
  loaded.odd1 = _mm512_loadu_si512(odd + 2 * block.window + 32);
  LoadTaps512<Layers>(blocks, block, loaded.taps);
}

template <int Layers>
TESSARUN_AVX512 void HorizontalFromPlanes512Layers(const Axis& axis, const Blocks& blocks,
                                                   const uint16_t* even, const uint16_t* odd,
                                                   uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  const Blocks::Block* list = blocks.list.data();
  const size_t count = blocks.list.size();
  PlaneBlock512<Layers> next;
  LoadPlaneBlock512<Layers>(blocks, list[0], even, odd, next);
  for (size_t b = 0; b < count; ++b) {
    const PlaneBlock512<Layers> now = next;
    LoadPlaneBlock512<Layers>(blocks, list[std::min(b + 1, count - 1)], even, odd, next);
    __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
    __m512i position = now.taps.position;
    for (int k = 0; k < Layers; ++k, position = NextTap512(position)) {
      const __m512i weight = now.taps.weight[k];
      sumEven = _mm512_add_epi16(
          sumEven,
          _mm512_mulhi_epu16(_mm512_permutex2var_epi32(now.even0, position, now.even1), weight));
      sumOdd = _mm512_add_epi16(
          sumOdd,
          _mm512_mulhi_epu16(_mm512_permutex2var_epi32(now.odd0, position, now.odd1), weight));
    }
    const __m512i pixels = Pack512(sumEven, sumOdd);
    // A block short of a vector leaves lanes the next block writes over; only at the row's
    // end must nothing be written past it.
    const Blocks::Block& block = list[b];
    if (block.target + 16 <= width)
      _mm512_storeu_si512(out + block.target, pixels);
    else
      _mm512_mask_storeu_epi32(out + block.target, FirstLanes512(block.count), pixels);
  }
}

// Any number of layers, for shrinking by more than about half: the same without loading ahead.
TESSARUN_AVX512 void HorizontalFromPlanes512Any(const Axis& axis, const Blocks& blocks,
                                                const uint16_t* even, const uint16_t* odd,
                                                uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (const Blocks::Block& block : blocks.list) {
    const uint32_t* table = blocks.data.Get() + block.table;
    const __m512i even0 = _mm512_loadu_si512(even + 2 * block.window);
    const __m512i even1 = _mm512_loadu_si512(even + 2 * block.window + 32);
    const __m512i odd0 = _mm512_loadu_si512(odd + 2 * block.window);
    const __m512i odd1 = _mm512_loadu_si512(odd + 2 * block.window + 32);
    __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
    __m512i position = _mm512_load_si512(table), weightSum = _mm512_setzero_si512();
    for (int k = 0; k < blocks.layers; ++k, position = NextTap512(position)) {
      const __m512i weight = k < blocks.layers - 1
                                 ? _mm512_load_si512(table + 16 * (k + 1))
                                 : _mm512_sub_epi16(_mm512_setzero_si512(), weightSum);
      weightSum = _mm512_add_epi16(weightSum, weight);
      sumEven = _mm512_add_epi16(
          sumEven, _mm512_mulhi_epu16(_mm512_permutex2var_epi32(even0, position, even1), weight));
      sumOdd = _mm512_add_epi16(
          sumOdd, _mm512_mulhi_epu16(_mm512_permutex2var_epi32(odd0, position, odd1), weight));
    }
    const __m512i pixels = Pack512(sumEven, sumOdd);
    if (block.target + 16 <= width)
      _mm512_storeu_si512(out + block.target, pixels);
    else
      _mm512_mask_storeu_epi32(out + block.target, FirstLanes512(block.count), pixels);
  }
}

TESSARUN_AVX512 void HorizontalFromPlanes512(const Axis& axis, const Blocks& blocks,
                                             const uint16_t* even, const uint16_t* odd,
                                             uint32_t* out) {
  switch (blocks.layers) {
    case 1:
      return HorizontalFromPlanes512Layers<1>(axis, blocks, even, odd, out);
    case 2:
      return HorizontalFromPlanes512Layers<2>(axis, blocks, even, odd, out);
    case 3:
      return HorizontalFromPlanes512Layers<3>(axis, blocks, even, odd, out);
    case 4:
      return HorizontalFromPlanes512Layers<4>(axis, blocks, even, odd, out);
    default:
      return HorizontalFromPlanes512Any(axis, blocks, even, odd, out);
  }
}

template <int Layers>
struct PixelBlock512 {
  __m512i pixels0, pixels1;
  Taps512<Layers> taps;
};

template <int Layers>
TESSARUN_AVX512 inline void LoadPixelBlock512(const Blocks& blocks, const Blocks::Block& block,
                                              const uint32_t* row, PixelBlock512<Layers>& loaded) {
  loaded.pixels0 = _mm512_loadu_si512(row + block.window);
  loaded.pixels1 = _mm512_loadu_si512(row + block.window + 16);
  LoadTaps512<Layers>(blocks, block, loaded.taps);
}

template <int Layers>
TESSARUN_AVX512 void HorizontalFromPixels512Layers(const Blocks& blocks, const uint32_t* row,
                                                   uint16_t* even, uint16_t* odd,
                                                   const uint32_t* upcoming) {
  const Blocks::Block* list = blocks.list.data();
  const size_t count = blocks.list.size();
  PixelBlock512<Layers> next;
  LoadPixelBlock512<Layers>(blocks, list[0], row, next);
  for (size_t b = 0; b < count; ++b) {
    const PixelBlock512<Layers> now = next;
    LoadPixelBlock512<Layers>(blocks, list[std::min(b + 1, count - 1)], row, next);
    if (upcoming) __builtin_prefetch(upcoming + list[b].window);
    __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
    __m512i position = now.taps.position;
    for (int k = 0; k < Layers; ++k, position = NextTap512(position))
      FirstPass512(_mm512_permutex2var_epi32(now.pixels0, position, now.pixels1),
                   now.taps.weight[k], sumEven, sumOdd);
    // The rows of planes are padded: a full vector fits past the last pixel.
    _mm512_storeu_si512(even + 2 * list[b].target, sumEven);
    _mm512_storeu_si512(odd + 2 * list[b].target, sumOdd);
  }
}

TESSARUN_AVX512 void HorizontalFromPixels512Any(const Blocks& blocks, const uint32_t* row,
                                                uint16_t* even, uint16_t* odd) {
  for (const Blocks::Block& block : blocks.list) {
    const uint32_t* table = blocks.data.Get() + block.table;
    const __m512i pixels0 = _mm512_loadu_si512(row + block.window);
    const __m512i pixels1 = _mm512_loadu_si512(row + block.window + 16);
    __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
    __m512i position = _mm512_load_si512(table), weightSum = _mm512_setzero_si512();
    for (int k = 0; k < blocks.layers; ++k, position = NextTap512(position)) {
      const __m512i weight = k < blocks.layers - 1
                                 ? _mm512_load_si512(table + 16 * (k + 1))
                                 : _mm512_sub_epi16(_mm512_setzero_si512(), weightSum);
      weightSum = _mm512_add_epi16(weightSum, weight);
      FirstPass512(_mm512_permutex2var_epi32(pixels0, position, pixels1), weight, sumEven, sumOdd);
    }
    _mm512_storeu_si512(even + 2 * block.target, sumEven);
    _mm512_storeu_si512(odd + 2 * block.target, sumOdd);
  }
}

TESSARUN_AVX512 void HorizontalFromPixels512(const Axis&, const Blocks& blocks, const uint32_t* row,
                                             uint16_t* even, uint16_t* odd,
                                             const uint32_t* upcoming) {
  switch (blocks.layers) {
    case 1:
      return HorizontalFromPixels512Layers<1>(blocks, row, even, odd, upcoming);
    case 2:
      return HorizontalFromPixels512Layers<2>(blocks, row, even, odd, upcoming);
    case 3:
      return HorizontalFromPixels512Layers<3>(blocks, row, even, odd, upcoming);
    case 4:
      return HorizontalFromPixels512Layers<4>(blocks, row, even, odd, upcoming);
    default:
      return HorizontalFromPixels512Any(blocks, row, even, odd);
  }
}

template <int Taps>
TESSARUN_AVX512 inline __m512i VerticalFromPlanesVector512(const uint16_t* const* evenRows,
                                                           const uint16_t* const* oddRows,
                                                           const __m512i* weights, int x) {
  __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
  for (int t = 0; t < Taps; ++t) {
    sumEven = _mm512_add_epi16(
        sumEven, _mm512_mulhi_epu16(_mm512_loadu_si512(evenRows[t] + 2 * x), weights[t]));
    sumOdd = _mm512_add_epi16(
        sumOdd, _mm512_mulhi_epu16(_mm512_loadu_si512(oddRows[t] + 2 * x), weights[t]));
  }
  return Pack512(sumEven, sumOdd);
}

template <int Taps>
TESSARUN_AVX512 void VerticalFromPlanes512Taps(const uint16_t* const* evenRows,
                                               const uint16_t* const* oddRows,
                                               const uint16_t* weights, int width, uint32_t* out) {
  __m512i w[Taps];
  for (int t = 0; t < Taps; ++t) w[t] = _mm512_set1_epi16(static_cast<int16_t>(weights[t]));
  // The first vector as it falls, the rest on whole cache lines of the target row (and of the
  // planes, which the caller places alike; see Plan::Skew).
  int x = 0;
  if (const int past = PastLine(out, 64)) {
    _mm512_storeu_si512(out, VerticalFromPlanesVector512<Taps>(evenRows, oddRows, w, 0));
    x = 16 - past;
  }
  for (; x + 16 <= width; x += 16)
    _mm512_storeu_si512(out + x, VerticalFromPlanesVector512<Taps>(evenRows, oddRows, w, x));
  if (x < width)
    _mm512_storeu_si512(out + width - 16,
                        VerticalFromPlanesVector512<Taps>(evenRows, oddRows, w, width - 16));
}

TESSARUN_AVX512 void VerticalFromPlanes512Any(const uint16_t* const* evenRows,
                                              const uint16_t* const* oddRows,
                                              const uint16_t* weights, int taps, int width,
                                              uint32_t* out) {
  for (int x = 0;; x += 16) {
    x = std::min(x, width - 16);
    __m512i sumEven = _mm512_setzero_si512(), sumOdd = _mm512_setzero_si512();
    for (int t = 0; t < taps; ++t) {
      const __m512i weight = _mm512_set1_epi16(static_cast<int16_t>(weights[t]));
      sumEven = _mm512_add_epi16(
          sumEven, _mm512_mulhi_epu16(_mm512_loadu_si512(evenRows[t] + 2 * x), weight));
      sumOdd = _mm512_add_epi16(sumOdd,
                                _mm512_mulhi_epu16(_mm512_loadu_si512(oddRows[t] + 2 * x), weight));
    }
    _mm512_storeu_si512(out + x, Pack512(sumEven, sumOdd));
    if (x == width - 16) break;
  }
}

TESSARUN_AVX512 void VerticalFromPlanes512(const uint16_t* const* evenRows,
                                           const uint16_t* const* oddRows, const uint16_t* weights,
                                           int taps, int width, uint32_t* out) {
  switch (taps) {
    case 1:
      return VerticalFromPlanes512Taps<1>(evenRows, oddRows, weights, width, out);
    case 2:
      return VerticalFromPlanes512Taps<2>(evenRows, oddRows, weights, width, out);
    case 3:
      return VerticalFromPlanes512Taps<3>(evenRows, oddRows, weights, width, out);
    default:
      return VerticalFromPlanes512Any(evenRows, oddRows, weights, taps, width, out);
  }
}

TESSARUN_AVX512 void Gather512(const Axis& axis, const Blocks& blocks, const uint32_t* row,
                               uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (const Blocks::Block& block : blocks.list) {
    const __m512i pixels = _mm512_permutex2var_epi32(
        _mm512_loadu_si512(row + block.window), _mm512_load_si512(blocks.data.Get() + block.table),
        _mm512_loadu_si512(row + block.window + 16));
    if (block.target + 16 <= width)
      _mm512_storeu_si512(out + block.target, pixels);
    else
      _mm512_mask_storeu_epi32(out + block.target, FirstLanes512(block.count), pixels);
  }
}

constexpr KernelSet Avx512Kernels{VerticalFromPixels512, HorizontalFromPlanes512,
                                  HorizontalFromPixels512, VerticalFromPlanes512, Gather512};

// ---------------------------------------------------------------------------------------------
// AVX2: 8 pixels a vector; the horizontal window of 16 source pixels is gathered by a permute
// of each half and a blend on the position's sign bit (see Blocks).

TESSARUN_AVX2 inline __m256i Pack256(__m256i even, __m256i odd) {
  const __m256i bias = _mm256_set1_epi16(static_cast<int16_t>(RoundBias));
  const __m256i high = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  return _mm256_or_si256(_mm256_srli_epi16(_mm256_add_epi16(even, bias), 8),
                         _mm256_and_si256(_mm256_add_epi16(odd, bias), high));
}

TESSARUN_AVX2 inline void FirstPass256(__m256i pixels, __m256i weight, __m256i& even,
                                       __m256i& odd) {
  const __m256i high = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  even = _mm256_add_epi16(even, _mm256_mulhi_epu16(_mm256_slli_epi16(pixels, 8), weight));
  odd = _mm256_add_epi16(odd, _mm256_mulhi_epu16(_mm256_and_si256(pixels, high), weight));
}

TESSARUN_AVX2 inline __m256i Gather256(__m256i low, __m256i high, __m256i position) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, position)),
                       _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, position)),
                       _mm256_castsi256_ps(position)));
}

TESSARUN_AVX2 inline __m256i NextTap256(__m256i position) {
  return _mm256_add_epi32(position, _mm256_set1_epi32(0x10000001));
}

// The lanes below `count` set, for a masked store at a row's end.
TESSARUN_AVX2 inline __m256i FirstLanes256(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

TESSARUN_AVX2 inline __m256i Load256(const void* from) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}
TESSARUN_AVX2 inline void Store256(void* to, __m256i value) {
  _mm256_storeu_si256(static_cast<__m256i*>(to), value);
}

// The weight of layer k of a block's table (see Blocks); `sum` adds up those before.
TESSARUN_AVX2 inline __m256i LayerWeight256(const uint32_t* table, int k, int layers,
                                            __m256i& sum) {
  const __m256i weight = layers == 1 || k < layers - 1
                             ? Load256(table + 8 * (k + 1))
                             : _mm256_sub_epi16(_mm256_setzero_si256(), sum);
  sum = _mm256_add_epi16(sum, weight);
  return weight;
}

template <int Taps>
TESSARUN_AVX2 inline void VerticalFromPixelsVector256(const uint32_t* const* rows,
                                                      const __m256i* weights, int x, uint16_t* even,
                                                      uint16_t* odd) {
  __m256i sumEven = _mm256_setzero_si256(), sumOdd = _mm256_setzero_si256();
  for (int t = 0; t < Taps; ++t) FirstPass256(Load256(rows[t] + x), weights[t], sumEven, sumOdd);
  Store256(even + 2 * x, sumEven);
  Store256(odd + 2 * x, sumOdd);
}

template <int Taps>
TESSARUN_AVX2 void VerticalFromPixels256Taps(const uint32_t* const* rows, const uint16_t* weights,
                                             int width, uint16_t* even, uint16_t* odd,
                                             const uint32_t* const* upcoming, int upcomingRows) {
  __m256i w[Taps];
  for (int t = 0; t < Taps; ++t) w[t] = _mm256_set1_epi16(static_cast<int16_t>(weights[t]));
  // The first vector as it falls, the rest on whole 32-byte pieces of the rows (and of the
  // planes, which the caller places alike; see Plan::Skew).
  int x = 0;
  if (const int past = PastLine(rows[0], 32)) {
    VerticalFromPixelsVector256<Taps>(rows, w, 0, even, odd);
    x = 8 - past;
  }
  for (; x + 8 <= width; x += 8) {
    VerticalFromPixelsVector256<Taps>(rows, w, x, even, odd);
    for (int r = 0; r < upcomingRows; ++r) __builtin_prefetch(upcoming[r] + x);
  }
  if (x < width) VerticalFromPixelsVector256<Taps>(rows, w, width - 8, even, odd);
}

TESSARUN_AVX2 void VerticalFromPixels256Any(const uint32_t* const* rows, const uint16_t* weights,
                                            int taps, int width, uint16_t* even, uint16_t* odd) {
  for (int x = 0;; x += 8) {
    x = std::min(x, width - 8);
    __m256i sumEven = _mm256_setzero_si256(), sumOdd = _mm256_setzero_si256();
    for (int t = 0; t < taps; ++t)
      FirstPass256(Load256(rows[t] + x), _mm256_set1_epi16(static_cast<int16_t>(weights[t])),
                   sumEven, sumOdd);
    Store256(even + 2 * x, sumEven);
    Store256(odd + 2 * x, sumOdd);
    if (x == width - 8) break;
  }
}

TESSARUN_AVX2 void VerticalFromPixels256(const uint32_t* const* rows, const uint16_t* weights,
                                         int taps, int width, uint16_t* even, uint16_t* odd,
                                         const uint32_t* const* upcoming, int upcomingRows) {
  switch (taps) {
    case 1:
      return VerticalFromPixels256Taps<1>(rows, weights, width, even, odd, upcoming, upcomingRows);
    case 2:
      return VerticalFromPixels256Taps<2>(rows, weights, width, even, odd, upcoming, upcomingRows);
    case 3:
      return VerticalFromPixels256Taps<3>(rows, weights, width, even, odd, upcoming, upcomingRows);
    default:
      return VerticalFromPixels256Any(rows, weights, taps, width, even, odd);
  }
}

template <int Layers>
TESSARUN_AVX2 void HorizontalFromPlanes256Layers(const Axis& axis, const Blocks& blocks,
                                                 const uint16_t* even, const uint16_t* odd,
                                                 uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  const int layers = Layers > 0 ? Layers : blocks.layers;
  for (const Blocks::Block& block : blocks.list) {
    const uint32_t* table = blocks.data.Get() + block.table;
    const __m256i even0 = Load256(even + 2 * block.window);
    const __m256i even1 = Load256(even + 2 * block.window + 16);
    const __m256i odd0 = Load256(odd + 2 * block.window);
    const __m256i odd1 = Load256(odd + 2 * block.window + 16);
    __m256i sumEven = _mm256_setzero_si256(), sumOdd = _mm256_setzero_si256();
    __m256i position = Load256(table), weightSum = _mm256_setzero_si256();
    for (int k = 0; k < layers; ++k, position = NextTap256(position)) {
      const __m256i weight = LayerWeight256(table, k, layers, weightSum);
      sumEven =
          _mm256_add_epi16(sumEven, _mm256_mulhi_epu16(Gather256(even0, even1, position), weight));
      sumOdd =
          _mm256_add_epi16(sumOdd, _mm256_mulhi_epu16(Gather256(odd0, odd1, position), weight));
    }
    const __m256i pixels = Pack256(sumEven, sumOdd);
    if (block.target + 8 <= width)
      Store256(out + block.target, pixels);
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out + block.target), FirstLanes256(block.count),
                             pixels);
  }
}

TESSARUN_AVX2 void HorizontalFromPlanes256(const Axis& axis, const Blocks& blocks,
                                           const uint16_t* even, const uint16_t* odd,
                                           uint32_t* out) {
  switch (blocks.layers) {
    case 1:
      return HorizontalFromPlanes256Layers<1>(axis, blocks, even, odd, out);
    case 2:
      return HorizontalFromPlanes256Layers<2>(axis, blocks, even, odd, out);
    case 3:
      return HorizontalFromPlanes256Layers<3>(axis, blocks, even, odd, out);
    default:
      return HorizontalFromPlanes256Layers<0>(axis, blocks, even, odd, out);
  }
}

template <int Layers>
TESSARUN_AVX2 void HorizontalFromPixels256Layers(const Blocks& blocks, const uint32_t* row,
                                                 uint16_t* even, uint16_t* odd,
                                                 const uint32_t* upcoming) {
  const int layers = Layers > 0 ? Layers : blocks.layers;
  for (const Blocks::Block& block : blocks.list) {
    const uint32_t* table = blocks.data.Get() + block.table;
    const __m256i pixels0 = Load256(row + block.window);
    const __m256i pixels1 = Load256(row + block.window + 8);
    if (upcoming) __builtin_prefetch(upcoming + block.window);
    __m256i sumEven = _mm256_setzero_si256(), sumOdd = _mm256_setzero_si256();
    __m256i position = Load256(table), weightSum = _mm256_setzero_si256();
    for (int k = 0; k < layers; ++k, position = NextTap256(position))
      FirstPass256(Gather256(pixels0, pixels1, position),
                   LayerWeight256(table, k, layers, weightSum), sumEven, sumOdd);
    Store256(even + 2 * block.target, sumEven);
    Store256(odd + 2 * block.target, sumOdd);
  }
}

TESSARUN_AVX2 void HorizontalFromPixels256(const Axis&, const Blocks& blocks, const uint32_t* row,
                                           uint16_t* even, uint16_t* odd,
                                           const uint32_t* upcoming) {
  switch (blocks.layers) {
    case 1:
      return HorizontalFromPixels256Layers<1>(blocks, row, even, odd, upcoming);
    case 2:
      return HorizontalFromPixels256Layers<2>(blocks, row, even, odd, upcoming);
    case 3:
      return HorizontalFromPixels256Layers<3>(blocks, row, even, odd, upcoming);
    default:
      return HorizontalFromPixels256Layers<0>(blocks, row, even, odd, upcoming);
  }
}

template <int Taps>
TESSARUN_AVX2 inline __m256i VerticalFromPlanesVector256(const uint16_t* const* evenRows,
                                                         const uint16_t* const* oddRows,
                                                         const __m256i* weights, int x) {
  __m256i sumEven = _mm256_setzero_si256(), sumOdd = _mm256_setzero_si256();
  for (int t = 0; t < Taps; ++t) {
    sumEven =
        _mm256_add_epi16(sumEven, _mm256_mulhi_epu16(Load256(evenRows[t] + 2 * x), weights[t]));
    sumOdd = _mm256_add_epi16(sumOdd, _mm256_mulhi_epu16(Load256(oddRows[t] + 2 * x), weights[t]));
  }
  return Pack256(sumEven, sumOdd);
}

template <int Taps>
TESSARUN_AVX2 void VerticalFromPlanes256Taps(const uint16_t* const* evenRows,
                                             const uint16_t* const* oddRows,
                                             const uint16_t* weights, int width, uint32_t* out) {
  __m256i w[Taps];
  for (int t = 0; t < Taps; ++t) w[t] = _mm256_set1_epi16(static_cast<int16_t>(weights[t]));
  // The first vector as it falls, the rest on whole 32-byte pieces of the target row (and of
  // the planes, which the caller places alike; see Plan::Skew).
  int x = 0;
  if (const int past = PastLine(out, 32)) {
    Store256(out, VerticalFromPlanesVector256<Taps>(evenRows, oddRows, w, 0));
    x = 8 - past;
  }
  for (; x + 8 <= width; x += 8)
    Store256(out + x, VerticalFromPlanesVector256<Taps>(evenRows, oddRows, w, x));
  if (x < width)
    Store256(out + width - 8, VerticalFromPlanesVector256<Taps>(evenRows, oddRows, w, width - 8));
}

TESSARUN_AVX2 void VerticalFromPlanes256Any(const uint16_t* const* evenRows,
                                            const uint16_t* const* oddRows, const uint16_t* weights,
                                            int taps, int width, uint32_t* out) {
  for (int x = 0;; x += 8) {
    x = std::min(x, width - 8);
    __m256i sumEven = _mm256_setzero_si256(), sumOdd = _mm256_setzero_si256();
    for (int t = 0; t < taps; ++t) {
      const __m256i weight = _mm256_set1_epi16(static_cast<int16_t>(weights[t]));
      sumEven = _mm256_add_epi16(sumEven, _mm256_mulhi_epu16(Load256(evenRows[t] + 2 * x), weight));
      sumOdd = _mm256_add_epi16(sumOdd, _mm256_mulhi_epu16(Load256(oddRows[t] + 2 * x), weight));
    }
    Store256(out + x, Pack256(sumEven, sumOdd));
    if (x == width - 8) break;
  }
}

TESSARUN_AVX2 void VerticalFromPlanes256(const uint16_t* const* evenRows,
                                         const uint16_t* const* oddRows, const uint16_t* weights,
                                         int taps, int width, uint32_t* out) {
  switch (taps) {
    case 1:
      return VerticalFromPlanes256Taps<1>(evenRows, oddRows, weights, width, out);
    case 2:
      return VerticalFromPlanes256Taps<2>(evenRows, oddRows, weights, width, out);
    case 3:
      return VerticalFromPlanes256Taps<3>(evenRows, oddRows, weights, width, out);
    default:
      return VerticalFromPlanes256Any(evenRows, oddRows, weights, taps, width, out);
  }
}

TESSARUN_AVX2 void Gather256Row(const Axis& axis, const Blocks& blocks, const uint32_t* row,
                                uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (const Blocks::Block& block : blocks.list) {
    const __m256i pixels = Gather256(Load256(row + block.window), Load256(row + block.window + 8),
                                     Load256(blocks.data.Get() + block.table));
    if (block.target + 8 <= width)
      Store256(out + block.target, pixels);
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out + block.target), FirstLanes256(block.count),
                             pixels);
  }
}

constexpr KernelSet Avx2Kernels{VerticalFromPixels256, HorizontalFromPlanes256,
                                HorizontalFromPixels256, VerticalFromPlanes256, Gather256Row};

bool HasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

#else

bool HasAvx512() { return false; }
bool HasAvx2() { return false; }

#endif  // TESSARUN_X86_KERNELS

#if TESSARUN_WASM_KERNELS

// ---------------------------------------------------------------------------------------------
// WebAssembly's 128-bit SIMD (the game in a browser): 4 pixels a vector. The horizontal window
// of 8 source pixels is gathered by a byte swizzle of each half, which gives 0 for an index
// past its vector, and an or of the two; a pixel's position p picks the bytes 4p to 4p + 3.
// There is no unsigned multiply keeping the high half: it is made of the two widening
// multiplies, shifted and narrowed, the same values as pmulhuw. The first pass does without it:
// a channel c of 8 bits times the weight W = 256 Wh + Wl, over 256, is c Wh + (c Wl >> 8)
// exactly, two plain 16-bit multiplies.

inline v128_t MulHi128(v128_t a, v128_t b) {
  return wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(a, b), 16),
                                 wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(a, b), 16));
}

inline v128_t Pack128(v128_t even, v128_t odd) {
  const v128_t bias = wasm_i16x8_splat(static_cast<int16_t>(RoundBias));
  const v128_t high = wasm_i16x8_splat(static_cast<int16_t>(0xFF00));
  return wasm_v128_or(wasm_u16x8_shr(wasm_i16x8_add(even, bias), 8),
                      wasm_v128_and(wasm_i16x8_add(odd, bias), high));
}

// A weight split into its high and low bytes, for FirstPass128.
struct Weight128 {
  v128_t high, low;
};
inline Weight128 SplitWeight128(v128_t weight) {
  return {wasm_u16x8_shr(weight, 8), wasm_v128_and(weight, wasm_i16x8_splat(0xFF))};
}
inline Weight128 SplitWeight128(uint16_t weight) {
  return {wasm_i16x8_splat(static_cast<int16_t>(weight >> 8)),
          wasm_i16x8_splat(static_cast<int16_t>(weight & 0xFF))};
}

inline v128_t FirstPassChannels128(v128_t channels, const Weight128& weight) {
  return wasm_i16x8_add(wasm_i16x8_mul(channels, weight.high),
                        wasm_u16x8_shr(wasm_i16x8_mul(channels, weight.low), 8));
}

inline void FirstPass128(v128_t pixels, const Weight128& weight, v128_t& even, v128_t& odd) {
  even = wasm_i16x8_add(
      even, FirstPassChannels128(wasm_v128_and(pixels, wasm_i16x8_splat(0xFF)), weight));
  odd = wasm_i16x8_add(odd, FirstPassChannels128(wasm_u16x8_shr(pixels, 8), weight));
}

// The swizzle's byte indices for the pixel positions (0 to 7) of a block's table.
inline v128_t ByteIndices128(v128_t position) {
  return wasm_i32x4_add(wasm_i32x4_mul(position, wasm_i32x4_splat(0x04040404)),
                        wasm_i32x4_splat(0x03020100));
}
inline v128_t NextTap128(v128_t bytes) { return wasm_i32x4_add(bytes, wasm_i32x4_splat(0x04040404)); }

inline v128_t Gather128(v128_t low, v128_t high, v128_t bytes) {
  return wasm_v128_or(wasm_i8x16_swizzle(low, bytes),
                      wasm_i8x16_swizzle(high, wasm_i8x16_sub(bytes, wasm_i8x16_splat(16))));
}

inline v128_t Load128(const void* from) { return wasm_v128_load(from); }
inline void Store128(void* to, v128_t value) { wasm_v128_store(to, value); }

// A block's pixels at a row's end: only the first `count` lanes.
inline void StoreFirstLanes128(uint32_t* to, v128_t pixels, int count) {
  alignas(16) uint32_t lanes[4];
  wasm_v128_store(lanes, pixels);
  for (int lane = 0; lane < count; ++lane) to[lane] = lanes[lane];
}

// The weight of layer k of a block's table (see Blocks); `sum` adds up those before.
inline v128_t LayerWeight128(const uint32_t* table, int k, int layers, v128_t& sum) {
  const v128_t weight = layers == 1 || k < layers - 1 ? Load128(table + 4 * (k + 1))
                                                      : wasm_i16x8_sub(wasm_i16x8_splat(0), sum);
  sum = wasm_i16x8_add(sum, weight);
  return weight;
}

template <int Taps>
void VerticalFromPixels128Taps(const uint32_t* const* rows, const uint16_t* weights, int taps,
                               int width, uint16_t* even, uint16_t* odd) {
  const int count = Taps > 0 ? Taps : taps;
  Weight128 w[Taps > 0 ? Taps : WholeSumFrom];
  for (int t = 0; t < count; ++t) w[t] = SplitWeight128(weights[t]);
  // The last vector overlaps the one before: the same values again.
  for (int x = 0;; x += 4) {
    x = std::min(x, width - 4);
    v128_t sumEven = wasm_i16x8_splat(0), sumOdd = wasm_i16x8_splat(0);
    for (int t = 0; t < count; ++t) FirstPass128(Load128(rows[t] + x), w[t], sumEven, sumOdd);
    Store128(even + 2 * x, sumEven);
    Store128(odd + 2 * x, sumOdd);
    if (x == width - 4) break;
  }
}

void VerticalFromPixels128(const uint32_t* const* rows, const uint16_t* weights, int taps,
                           int width, uint16_t* even, uint16_t* odd, const uint32_t* const*, int) {
  switch (taps) {
    case 1:
      return VerticalFromPixels128Taps<1>(rows, weights, taps, width, even, odd);
    case 2:
      return VerticalFromPixels128Taps<2>(rows, weights, taps, width, even, odd);
    case 3:
      return VerticalFromPixels128Taps<3>(rows, weights, taps, width, even, odd);
    default:
      return VerticalFromPixels128Taps<0>(rows, weights, taps, width, even, odd);
  }
}

template <int Layers>
void HorizontalFromPlanes128Layers(const Axis& axis, const Blocks& blocks, const uint16_t* even,
                                   const uint16_t* odd, uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  const int layers = Layers > 0 ? Layers : blocks.layers;
  for (const Blocks::Block& block : blocks.list) {
    const uint32_t* table = blocks.data.Get() + block.table;
    const v128_t even0 = Load128(even + 2 * block.window);
    const v128_t even1 = Load128(even + 2 * block.window + 8);
    const v128_t odd0 = Load128(odd + 2 * block.window);
    const v128_t odd1 = Load128(odd + 2 * block.window + 8);
    v128_t sumEven = wasm_i16x8_splat(0), sumOdd = wasm_i16x8_splat(0);
    v128_t bytes = ByteIndices128(Load128(table)), weightSum = wasm_i16x8_splat(0);
    for (int k = 0; k < layers; ++k, bytes = NextTap128(bytes)) {
      const v128_t weight = LayerWeight128(table, k, layers, weightSum);
      sumEven = wasm_i16x8_add(sumEven, MulHi128(Gather128(even0, even1, bytes), weight));
      sumOdd = wasm_i16x8_add(sumOdd, MulHi128(Gather128(odd0, odd1, bytes), weight));
    }
    const v128_t pixels = Pack128(sumEven, sumOdd);
    if (block.target + 4 <= width)
      Store128(out + block.target, pixels);
    else
      StoreFirstLanes128(out + block.target, pixels, block.count);
  }
}

void HorizontalFromPlanes128(const Axis& axis, const Blocks& blocks, const uint16_t* even,
                             const uint16_t* odd, uint32_t* out) {
  switch (blocks.layers) {
    case 1:
      return HorizontalFromPlanes128Layers<1>(axis, blocks, even, odd, out);
    case 2:
      return HorizontalFromPlanes128Layers<2>(axis, blocks, even, odd, out);
    case 3:
      return HorizontalFromPlanes128Layers<3>(axis, blocks, even, odd, out);
    default:
      return HorizontalFromPlanes128Layers<0>(axis, blocks, even, odd, out);
  }
}

template <int Layers>
void HorizontalFromPixels128Layers(const Blocks& blocks, const uint32_t* row, uint16_t* even,
                                   uint16_t* odd) {
  const int layers = Layers > 0 ? Layers : blocks.layers;
  for (const Blocks::Block& block : blocks.list) {
    const uint32_t* table = blocks.data.Get() + block.table;
    const v128_t pixels0 = Load128(row + block.window);
    const v128_t pixels1 = Load128(row + block.window + 4);
    v128_t sumEven = wasm_i16x8_splat(0), sumOdd = wasm_i16x8_splat(0);
    v128_t bytes = ByteIndices128(Load128(table)), weightSum = wasm_i16x8_splat(0);
    for (int k = 0; k < layers; ++k, bytes = NextTap128(bytes))
      FirstPass128(Gather128(pixels0, pixels1, bytes),
                   SplitWeight128(LayerWeight128(table, k, layers, weightSum)), sumEven, sumOdd);
    Store128(even + 2 * block.target, sumEven);
    Store128(odd + 2 * block.target, sumOdd);
  }
}

void HorizontalFromPixels128(const Axis&, const Blocks& blocks, const uint32_t* row,
                             uint16_t* even, uint16_t* odd, const uint32_t*) {
  switch (blocks.layers) {
    case 1:
      return HorizontalFromPixels128Layers<1>(blocks, row, even, odd);
    case 2:
      return HorizontalFromPixels128Layers<2>(blocks, row, even, odd);
    case 3:
      return HorizontalFromPixels128Layers<3>(blocks, row, even, odd);
    default:
      return HorizontalFromPixels128Layers<0>(blocks, row, even, odd);
  }
}

template <int Taps>
void VerticalFromPlanes128Taps(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                               const uint16_t* weights, int taps, int width, uint32_t* out) {
  const int count = Taps > 0 ? Taps : taps;
  v128_t w[Taps > 0 ? Taps : WholeSumFrom];
  for (int t = 0; t < count; ++t) w[t] = wasm_i16x8_splat(static_cast<int16_t>(weights[t]));
  for (int x = 0;; x += 4) {
    x = std::min(x, width - 4);
    v128_t sumEven = wasm_i16x8_splat(0), sumOdd = wasm_i16x8_splat(0);
    for (int t = 0; t < count; ++t) {
      sumEven = wasm_i16x8_add(sumEven, MulHi128(Load128(evenRows[t] + 2 * x), w[t]));
      sumOdd = wasm_i16x8_add(sumOdd, MulHi128(Load128(oddRows[t] + 2 * x), w[t]));
    }
    Store128(out + x, Pack128(sumEven, sumOdd));
    if (x == width - 4) break;
  }
}

void VerticalFromPlanes128(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                           const uint16_t* weights, int taps, int width, uint32_t* out) {
  switch (taps) {
    case 1:
      return VerticalFromPlanes128Taps<1>(evenRows, oddRows, weights, taps, width, out);
    case 2:
      return VerticalFromPlanes128Taps<2>(evenRows, oddRows, weights, taps, width, out);
    case 3:
      return VerticalFromPlanes128Taps<3>(evenRows, oddRows, weights, taps, width, out);
    default:
      return VerticalFromPlanes128Taps<0>(evenRows, oddRows, weights, taps, width, out);
  }
}

void Gather128Row(const Axis& axis, const Blocks& blocks, const uint32_t* row, uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (const Blocks::Block& block : blocks.list) {
    const v128_t pixels = Gather128(Load128(row + block.window), Load128(row + block.window + 4),
                                    ByteIndices128(Load128(blocks.data.Get() + block.table)));
    if (block.target + 4 <= width)
      Store128(out + block.target, pixels);
    else
      StoreFirstLanes128(out + block.target, pixels, block.count);
  }
}

constexpr KernelSet Wasm128Kernels{VerticalFromPixels128, HorizontalFromPlanes128,
                                   HorizontalFromPixels128, VerticalFromPlanes128, Gather128Row};

#endif  // TESSARUN_WASM_KERNELS

bool HasWasm128() { return TESSARUN_WASM_KERNELS != 0; }

int LanesOf(FrameScaler::Kernels kernels) {
  return kernels == FrameScaler::Kernels::Avx512    ? 16
         : kernels == FrameScaler::Kernels::Avx2    ? 8
         : kernels == FrameScaler::Kernels::Wasm128 ? 4
                                                    : 1;
}

const KernelSet& KernelsOf(FrameScaler::Kernels kernels) {
#if TESSARUN_X86_KERNELS
  if (kernels == FrameScaler::Kernels::Avx512) return Avx512Kernels;
  if (kernels == FrameScaler::Kernels::Avx2) return Avx2Kernels;
#endif
#if TESSARUN_WASM_KERNELS
  if (kernels == FrameScaler::Kernels::Wasm128) return Wasm128Kernels;
#endif
  (void)kernels;
  return PortableKernels;
}

// The rows one thread works through.
struct Scratch {
  // Vertically first: one row of planes at the source width. Horizontally first: a ring of
  // rows at the target width, as many as a target row takes.
  int rows = 0;
  size_t stride = 0;  // 16-bit values per row of a plane
  AlignedArray<uint16_t> even, odd;
  std::vector<int> held;  // the source row each ring row holds, -1 for none
  std::vector<const uint32_t*> sourceRows;
  std::array<const uint32_t*, 2> upcomingRows{};
  std::vector<const uint16_t*> evenRows, oddRows;

  Scratch(int rows, int width, int taps)
      : rows(rows),
        stride(2 * static_cast<size_t>(width + 2 * MaxLanes)),
        held(static_cast<size_t>(rows), -1),
        sourceRows(static_cast<size_t>(taps)),
        evenRows(static_cast<size_t>(taps)),
        oddRows(static_cast<size_t>(taps)) {
    even.Allocate(stride * static_cast<size_t>(rows));
    odd.Allocate(stride * static_cast<size_t>(rows));
  }
  uint16_t* Even(int row) const { return even.Get() + static_cast<size_t>(row) * stride; }
  uint16_t* Odd(int row) const { return odd.Get() + static_cast<size_t>(row) * stride; }
};

}  // namespace frame_scaling

using namespace frame_scaling;

struct FrameScaler::Plan {
  Plan(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
      : sourceWidth(sourceWidth),
        sourceHeight(sourceHeight),
        targetWidth(targetWidth),
        targetHeight(targetHeight),
        horizontal(sourceWidth, targetWidth),
        vertical(sourceHeight, targetHeight) {}

  int sourceWidth, sourceHeight, targetWidth, targetHeight;
  Axis horizontal, vertical;
  Blocks blocks;  // the horizontal pass for the vector kernels
  const KernelSet* kernels = &PortableKernels;
  Order order = Order::VerticalFirst;
  bool nearest = false;          // one source pixel for every target pixel: copies only
  std::vector<Scratch> scratch;  // one for each thread
  // The target rows are shared out between the threads in bands of this many.
  int bandRows = 0, bands = 0;

  static uint32_t* Row(uint32_t* pixels, int pitch, int row) {
    return pixels + static_cast<ptrdiff_t>(row) * pitch;
  }
  static const uint32_t* Row(const Target& target, int row) {
    return target.pixels + static_cast<ptrdiff_t>(row) * target.pitch;
  }

  // Where in its scratch rows (which start on a cache line) a plane begins, in 16-bit values:
  // as far past a line as the rows of pixels the vertical pass reads or writes, so that the
  // vertical kernels load and store whole lines of both. Pixels take 4 bytes and planes 4 bytes
  // a pixel each, so the same skew in bytes. Only when every row of pixels lies alike.
  static size_t Skew(const uint32_t* pixels, int pitch) {
    return pitch % 16 == 0 ? reinterpret_cast<uintptr_t>(pixels) % 64 / 2 : 0;
  }

  void ScaleBand(Scratch& rows, const Target& source, uint32_t* out, int pitch, int band) {
    const int from = band * bandRows, to = std::min(targetHeight, from + bandRows);
    if (nearest)
      ScaleNearest(source, out, pitch, from, to);
    else if (order == Order::VerticalFirst)
      ScaleVerticalFirst(rows, source, out, pitch, from, to);
    else
      ScaleHorizontalFirst(rows, source, out, pitch, from, to);
  }

  void ScaleVerticalFirst(Scratch& rows, const Target& source, uint32_t* out, int pitch, int from,
                          int to) {
    const size_t skew = Skew(source.pixels, source.pitch);
    uint16_t* even = rows.Even(0) + skew;
    uint16_t* odd = rows.Odd(0) + skew;
    for (int row = from; row < to; ++row) {
      const int taps = vertical.Count(row);
      for (int t = 0; t < taps; ++t)
        rows.sourceRows[static_cast<size_t>(t)] = Row(source, vertical.First(row) + t);
      // The rows the next target row adds are fetched while this one is made, so that the
      // next vertical pass does not wait for them.
      int upcoming = 0;
      if (row + 1 < to)
        for (int r = vertical.First(row) + taps;
             r < vertical.First(row + 1) + vertical.Count(row + 1) && upcoming < 2; ++r)
          rows.upcomingRows[static_cast<size_t>(upcoming++)] = Row(source, r);
      kernels->verticalFromPixels(rows.sourceRows.data(), vertical.Weights(row), taps, sourceWidth,
                                  even, odd, rows.upcomingRows.data(), upcoming);
      kernels->horizontalFromPlanes(horizontal, blocks, even, odd, Row(out, pitch, row));
    }
  }

  void ScaleHorizontalFirst(Scratch& rows, const Target& source, uint32_t* out, int pitch, int from,
                            int to) {
    std::fill(rows.held.begin(), rows.held.end(), -1);  // what the ring holds is stale
    const size_t skew = Skew(out, pitch);
    for (int row = from; row < to; ++row) {
      const int taps = vertical.Count(row);
      for (int t = 0; t < taps; ++t) {
        const int sourceRow = vertical.First(row) + t, slot = sourceRow % rows.rows;
        if (rows.held[static_cast<size_t>(slot)] != sourceRow) {
          // The next source row is fetched meanwhile.
          const uint32_t* upcoming =
              sourceRow + 1 < sourceHeight ? Row(source, sourceRow + 1) : nullptr;
          kernels->horizontalFromPixels(horizontal, blocks, Row(source, sourceRow),
                                        rows.Even(slot) + skew, rows.Odd(slot) + skew, upcoming);
          rows.held[static_cast<size_t>(slot)] = sourceRow;
        }
        rows.evenRows[static_cast<size_t>(t)] = rows.Even(slot) + skew;
        rows.oddRows[static_cast<size_t>(t)] = rows.Odd(slot) + skew;
      }
      kernels->verticalFromPlanes(rows.evenRows.data(), rows.oddRows.data(), vertical.Weights(row),
                                  taps, targetWidth, Row(out, pitch, row));
    }
  }

  void ScaleNearest(const Target& source, uint32_t* out, int pitch, int from, int to) {
    const bool sameWidth = sourceWidth == targetWidth;
    const size_t bytes = static_cast<size_t>(targetWidth) * 4;
    for (int row = from; row < to; ++row) {
      uint32_t* made = Row(out, pitch, row);
      // A row repeated when enlarging is copied from the one above, within the band only:
      // another thread may be making the band above.
      if (row > from && vertical.First(row) == vertical.First(row - 1))
        std::memcpy(made, Row(out, pitch, row - 1), bytes);
      else if (sameWidth)
        std::memcpy(made, Row(source, vertical.First(row)), bytes);
      else
        kernels->gather(horizontal, blocks, Row(source, vertical.First(row)), made);
    }
  }
};

// The second thread. Both threads take bands of target rows from a shared counter until none are
// left, so a helper that wakes late (the machine busy with something else) only means the
// caller makes more of the frame itself; Scale then waits at most for the band the helper is
// on. Between frames the helper sleeps.
class FrameScaler::Helper {
 public:
  Helper() : thread_([this] { Run(); }) {}
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Scale(Plan& plan, const Target& source, uint32_t* out, int pitch) {
    plan_ = &plan;
    source_ = source;
    out_ = out;
    pitch_ = pitch;
    bands_.store(plan.bands, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    next_.store(0, std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++frame_;
    }
    wake_.notify_one();
    const int made = Work(0);
    // Wait for the bands the helper took.
    for (int spins = 0; done_.load(std::memory_order_acquire) + made < plan.bands; ++spins)
      if (spins > 64) std::this_thread::yield();
  }

 private:
  // Takes bands until none are left; gives how many it made. The frame is only looked at once a
  // band is taken: a helper that wakes after the caller made the whole frame may find the plan
  // already replaced by another Prepare.
  int Work(int thread) {
    int made = 0;
    for (int band; (band = next_.fetch_add(1, std::memory_order_acq_rel)) <
                   bands_.load(std::memory_order_relaxed);
         ++made)
      plan_->ScaleBand(plan_->scratch[static_cast<size_t>(thread)], source_, out_, pitch_, band);
    return made;
  }

  void Run() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || frame_ != seen; });
        if (stop_) return;
        seen = frame_;
      }
      const int made = Work(1);
      done_.fetch_add(made, std::memory_order_release);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t frame_ = 0;  // counts the frames handed over, under the mutex
  bool stop_ = false;
  // The frame being made, set before `next_` is reset.
  Plan* plan_ = nullptr;
  Target source_;
  uint32_t* out_ = nullptr;
  int pitch_ = 0;
  std::atomic<int> bands_{0};
  std::atomic<int> next_{0};  // the next band to take
  std::atomic<int> done_{0};  // bands the helper has finished
  std::thread thread_;
};

FrameScaler::FrameScaler(Kernels kernels, Order order, int threads)
    : kernels_(kernels), order_(order), threads_(std::clamp(threads, 1, 2)) {}
FrameScaler::~FrameScaler() = default;

void FrameScaler::Prepare(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
  plan_.reset();
  if (sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1) return;
  auto plan = std::make_unique<Plan>(sourceWidth, sourceHeight, targetWidth, targetHeight);
  plan->nearest = plan->horizontal.lone && plan->vertical.lone;

  // The order with less work: a tap of the horizontal pass (a permute and a multiply per plane)
  // costs about twice one of the vertical pass, and every pixel made costs a store besides.
  const double horizontalTaps = plan->horizontal.AverageTaps();
  const double verticalTaps = plan->vertical.AverageTaps();
  const double sourceW = sourceWidth, sourceH = sourceHeight;
  const double targetW = targetWidth, targetH = targetHeight;
  const double verticalFirst =
      targetH * (sourceW * (verticalTaps + 1) + targetW * (2 * horizontalTaps + 1));
  const double horizontalFirst =
      sourceH * targetW * (2 * horizontalTaps + 1) + targetH * targetW * (verticalTaps + 1);
  chosenOrder_ = order_ != Order::Auto              ? order_
                 : verticalFirst <= horizontalFirst ? Order::VerticalFirst
                                                    : Order::HorizontalFirst;
  plan->order = chosenOrder_;

  Kernels kernels = kernels_;
  if (kernels == Kernels::Auto)
    kernels = HasAvx512()   ? Kernels::Avx512
              : HasAvx2()   ? Kernels::Avx2
              : HasWasm128() ? Kernels::Wasm128
                            : Kernels::Portable;
  if (kernels == Kernels::Avx512 && !HasAvx512()) kernels = Kernels::Portable;
  if (kernels == Kernels::Avx2 && !HasAvx2()) kernels = Kernels::Portable;
  if (kernels == Kernels::Wasm128 && !HasWasm128()) kernels = Kernels::Portable;
  // The vector kernels work a vector at a time along rows at least that wide, a window of two
  // vectors must hold each target pixel's taps, and they sum tap by tap (see WholeSumFrom).
  const int lanes = LanesOf(kernels);
  if (kernels != Kernels::Portable &&
      (std::min(sourceWidth, targetWidth) < 2 * lanes ||
       std::max(plan->horizontal.maxTaps, plan->vertical.maxTaps) >= WholeSumFrom ||
       !plan->blocks.Build(plan->horizontal, sourceWidth, lanes, kernels == Kernels::Avx2)))
    kernels = Kernels::Portable;
  chosenKernels_ = kernels;
  plan->kernels = &KernelsOf(kernels);

  // A second thread only where there is a second core and a frame worth sharing.
  chosenThreads_ = threads_ > 1 && std::thread::hardware_concurrency() > 1 &&
                           int64_t{targetWidth} * targetHeight >= MinSharedPixels &&
                           targetHeight >= 2 * MinBandRows
                       ? 2
                       : 1;
  // Bands small enough that waiting for the helper's last one costs little, large enough that
  // restarting the ring of rows at each costs little too.
  plan->bandRows =
      chosenThreads_ > 1 ? std::max(MinBandRows, (targetHeight + Bands - 1) / Bands) : targetHeight;
  plan->bands = (targetHeight + plan->bandRows - 1) / plan->bandRows;
  if (!plan->nearest) {
    const bool verticalFirstOrder = chosenOrder_ == Order::VerticalFirst;
    for (int thread = 0; thread < chosenThreads_; ++thread)
      plan->scratch.emplace_back(verticalFirstOrder ? 1 : plan->vertical.maxTaps,
                                 verticalFirstOrder ? sourceWidth : targetWidth,
                                 plan->vertical.maxTaps);
  } else {
    for (int thread = 0; thread < chosenThreads_; ++thread) plan->scratch.emplace_back(0, 0, 0);
  }
  if (chosenThreads_ > 1 && !helper_) helper_ = std::make_unique<Helper>();
  plan_ = std::move(plan);
}

void FrameScaler::Scale(const Target& source, const Target& target, int x, int y) {
  if (!plan_ || source.width != plan_->sourceWidth || source.height != plan_->sourceHeight) return;
  uint32_t* out = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + x;
  if (chosenThreads_ > 1) {
    helper_->Scale(*plan_, source, out, target.pitch);
    return;
  }
  for (int band = 0; band < plan_->bands; ++band)
    plan_->ScaleBand(plan_->scratch[0], source, out, target.pitch, band);
}

}  // namespace tessarun::pixels
