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
#else
#define TESSARUN_X86_KERNELS 0
#endif
#if defined(__SSE2__)
#define TESSARUN_SSE2_KERNELS 1
#include <emmintrin.h>
#else
#define TESSARUN_SSE2_KERNELS 0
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
  int lanes;          // pixels to a vector
  bool splitIndices;  // the form of the positions in the tables (see Blocks)
};

// ---------------------------------------------------------------------------------------------
// Plain C++: frames too small for a vector, and sums taken whole (see WholeSumFrom), on any
// processor. A pixel at a time, so that the byte order does not matter.

// A pixel's channels in the order of the planes: blue, green, red, top.
inline std::array<uint32_t, 4> Channels(uint32_t pixel) {
  return {pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF, pixel >> 24};
}
inline void StorePlanes(const std::array<uint32_t, 4>& sums, uint16_t* even, uint16_t* odd,
                        size_t i) {
  even[2 * i] = static_cast<uint16_t>(sums[0]);
  odd[2 * i] = static_cast<uint16_t>(sums[1]);
  even[2 * i + 1] = static_cast<uint16_t>(sums[2]);
  odd[2 * i + 1] = static_cast<uint16_t>(sums[3]);
}
inline std::array<uint32_t, 4> LoadPlanes(const uint16_t* even, const uint16_t* odd, size_t i) {
  return {even[2 * i], odd[2 * i], even[2 * i + 1], odd[2 * i + 1]};
}

// The first pass: tap by tap, or the exact sum of c * W floored once.
std::array<uint32_t, 4> FirstPassSums(const uint32_t* pixels, ptrdiff_t step,
                                      const uint16_t* weights, int taps) {
  std::array<uint32_t, 4> sums{};
  const bool whole = taps >= WholeSumFrom;
  for (int t = 0; t < taps; ++t) {
    const std::array<uint32_t, 4> channels = Channels(pixels[t * step]);
    for (int c = 0; c < 4; ++c)
      sums[c] += whole ? channels[c] * weights[t] : FirstPass(channels[c], weights[t]);
  }
  if (whole)
    for (uint32_t& sum : sums) sum >>= 8;
  return sums;
}

// The second pass, from the planes: tap by tap, or the exact sum of a * W floored once.
template <typename Planes>
uint32_t SecondPassPixel(Planes planes, const uint16_t* weights, int taps) {
  std::array<uint64_t, 4> sums{};
  const bool whole = taps >= WholeSumFrom;
  for (int t = 0; t < taps; ++t) {
    const std::array<uint32_t, 4> values = planes(t);
    for (int c = 0; c < 4; ++c)
      sums[c] += whole ? uint64_t{values[c]} * weights[t] : SecondPass(values[c], weights[t]);
  }
  if (whole)
    for (uint64_t& sum : sums) sum >>= 16;
  return Pack(static_cast<uint32_t>(sums[0]), static_cast<uint32_t>(sums[1]),
              static_cast<uint32_t>(sums[2]), static_cast<uint32_t>(sums[3]));
}

void VerticalFromPixelsPlain(const uint32_t* const* rows, const uint16_t* weights, int taps,
                             int width, uint16_t* even, uint16_t* odd, const uint32_t* const*,
                             int) {
  // The rows as one column of pixels: their distance apart.
  const ptrdiff_t step = taps > 1 ? rows[1] - rows[0] : 0;
  for (int x = 0; x < width; ++x)
    StorePlanes(FirstPassSums(rows[0] + x, step, weights, taps), even, odd,
                static_cast<size_t>(x));
}

void HorizontalFromPlanesPlain(const Axis& axis, const Blocks&, const uint16_t* even,
                               const uint16_t* odd, uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (int i = 0; i < width; ++i)
    out[i] = SecondPassPixel(
        [&](int t) { return LoadPlanes(even, odd, static_cast<size_t>(axis.First(i) + t)); },
        axis.Weights(i), axis.Count(i));
}

void HorizontalFromPixelsPlain(const Axis& axis, const Blocks&, const uint32_t* row,
                               uint16_t* even, uint16_t* odd, const uint32_t*) {
  const int width = static_cast<int>(axis.first.size());
  for (int i = 0; i < width; ++i)
    StorePlanes(FirstPassSums(row + axis.First(i), 1, axis.Weights(i), axis.Count(i)), even, odd,
                static_cast<size_t>(i));
}

void VerticalFromPlanesPlain(const uint16_t* const* evenRows, const uint16_t* const* oddRows,
                             const uint16_t* weights, int taps, int width, uint32_t* out) {
  for (int x = 0; x < width; ++x)
    out[x] = SecondPassPixel(
        [&](int t) { return LoadPlanes(evenRows[t], oddRows[t], static_cast<size_t>(x)); },
        weights, taps);
}

void GatherPlain(const Axis& axis, const Blocks&, const uint32_t* row, uint32_t* out) {
  const int width = static_cast<int>(axis.first.size());
  for (int i = 0; i < width; ++i) out[i] = row[axis.First(i)];
}

constexpr KernelSet PlainKernels{VerticalFromPixelsPlain, HorizontalFromPlanesPlain,
                                 HorizontalFromPixelsPlain, VerticalFromPlanesPlain, GatherPlain,
                                 1, false};

// ---------------------------------------------------------------------------------------------
// The vector kernels (frame_kernels.inc), once for each instruction set: what differs between
// them first. The planes are the pixels' 16-bit halves, so these sets need the byte order of
// x86 and WebAssembly. Portable (no AVX2) takes SSE2's where there is SSE2, the plain kernels
// elsewhere (in a browser too, where they are what the SIMD kernels are checked against).

#if TESSARUN_SSE2_KERNELS

// SSE2, which every x86-64 processor has (those without AVX2): 4 pixels a vector, through the
// compiler's vector types alone but the multiply. SSE2 has no permute across lanes by a
// vector: the window's pixels are picked one by one.
namespace sse2 {
#define TESSARUN_TARGET
constexpr int Lanes = 4;
constexpr bool SplitIndices = false, CheapMulHi = true, LoadAhead = false;
constexpr bool PermuteInRegisters = false;
typedef uint16_t U16 __attribute__((vector_size(16)));
typedef uint32_t U32 __attribute__((vector_size(16)));
using Index = U32;
inline U16 MulHi(U16 a, U16 b) {
  return reinterpret_cast<U16>(
      _mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
inline Index Indices(U32 table) { return table; }
inline Index NextTap(Index position) { return position + 1; }
inline U32 Gather(U32 low, U32 high, Index position) {
  uint32_t window[2 * Lanes];
  std::memcpy(window, &low, sizeof low);
  std::memcpy(window + Lanes, &high, sizeof high);
  U32 picked;
  for (int lane = 0; lane < Lanes; ++lane) picked[lane] = window[position[lane]];
  return picked;
}
#include "platform/pixels/frame_kernels.inc"
#undef TESSARUN_TARGET
}  // namespace sse2

#endif  // TESSARUN_SSE2_KERNELS

#if TESSARUN_X86_KERNELS

// AVX-512: 16 pixels a vector; the window of 32 source pixels is gathered by one two-register
// permute (vpermt2d).
namespace avx512 {
#define TESSARUN_TARGET __attribute__((target("avx512f,avx512bw")))
constexpr int Lanes = 16;
constexpr bool SplitIndices = false, CheapMulHi = true, LoadAhead = true;
constexpr bool PermuteInRegisters = true;
typedef uint16_t U16 __attribute__((vector_size(64)));
typedef uint32_t U32 __attribute__((vector_size(64)));
using Index = U32;
TESSARUN_TARGET inline U16 MulHi(U16 a, U16 b) {
  return reinterpret_cast<U16>(
      _mm512_mulhi_epu16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
TESSARUN_TARGET inline Index Indices(U32 table) { return table; }
TESSARUN_TARGET inline Index NextTap(Index position) { return position + 1; }
TESSARUN_TARGET inline U32 Gather(U32 low, U32 high, Index position) {
  return reinterpret_cast<U32>(_mm512_permutex2var_epi32(reinterpret_cast<__m512i>(low),
                                                         reinterpret_cast<__m512i>(position),
                                                         reinterpret_cast<__m512i>(high)));
}
#include "platform/pixels/frame_kernels.inc"
#undef TESSARUN_TARGET
}  // namespace avx512

// AVX2: 8 pixels a vector; the window of 16 source pixels is gathered by a permute of each half
// and a blend on the position's sign bit (see Blocks).
namespace avx2 {
#define TESSARUN_TARGET __attribute__((target("avx2")))
constexpr int Lanes = 8;
constexpr bool SplitIndices = true, CheapMulHi = true, LoadAhead = false;
constexpr bool PermuteInRegisters = true;
typedef uint16_t U16 __attribute__((vector_size(32)));
typedef uint32_t U32 __attribute__((vector_size(32)));
using Index = U32;
TESSARUN_TARGET inline U16 MulHi(U16 a, U16 b) {
  return reinterpret_cast<U16>(
      _mm256_mulhi_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
TESSARUN_TARGET inline Index Indices(U32 table) { return table; }
TESSARUN_TARGET inline Index NextTap(Index position) { return position + 0x10000001u; }
TESSARUN_TARGET inline U32 Gather(U32 low, U32 high, Index position) {
  const __m256i index = reinterpret_cast<__m256i>(position);
  return reinterpret_cast<U32>(_mm256_blendv_ps(
      _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(low), index)),
      _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(high), index)),
      _mm256_castsi256_ps(index)));
}
#include "platform/pixels/frame_kernels.inc"
#undef TESSARUN_TARGET
}  // namespace avx2

bool HasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

#else

bool HasAvx512() { return false; }
bool HasAvx2() { return false; }

#endif  // TESSARUN_X86_KERNELS

#if TESSARUN_WASM_KERNELS

// WebAssembly's 128-bit SIMD (the game in a browser): 4 pixels a vector. The window of 8 source
// pixels is gathered by a byte swizzle of each half, which gives 0 for an index past its
// vector, and an or of the two; a pixel's position p picks the bytes 4p to 4p + 3. There is no
// unsigned multiply keeping the high half: it is made of the two widening multiplies, shifted
// and narrowed, and the first pass does without it (see FirstPass).
namespace wasm128 {
#define TESSARUN_TARGET
constexpr int Lanes = 4;
constexpr bool SplitIndices = false, CheapMulHi = false, LoadAhead = false;
constexpr bool PermuteInRegisters = true;
typedef uint16_t U16 __attribute__((vector_size(16)));
typedef uint32_t U32 __attribute__((vector_size(16)));
using Index = U32;
inline U16 MulHi(U16 a, U16 b) {
  const v128_t x = reinterpret_cast<v128_t>(a), y = reinterpret_cast<v128_t>(b);
  return reinterpret_cast<U16>(
      wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(x, y), 16),
                              wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(x, y), 16)));
}
inline Index Indices(U32 table) { return table * 0x04040404u + 0x03020100u; }
inline Index NextTap(Index bytes) { return bytes + 0x04040404u; }
inline U32 Gather(U32 low, U32 high, Index bytes) {
  const v128_t index = reinterpret_cast<v128_t>(bytes);
  return reinterpret_cast<U32>(
      wasm_v128_or(wasm_i8x16_swizzle(reinterpret_cast<v128_t>(low), index),
                   wasm_i8x16_swizzle(reinterpret_cast<v128_t>(high),
                                      wasm_i8x16_sub(index, wasm_i8x16_splat(16)))));
}
#include "platform/pixels/frame_kernels.inc"
#undef TESSARUN_TARGET
}  // namespace wasm128

#endif  // TESSARUN_WASM_KERNELS

bool HasWasm128() { return TESSARUN_WASM_KERNELS != 0; }

// The vector kernels of a set, or null where this build or processor has none.
const KernelSet* VectorKernels(FrameScaler::Kernels kernels) {
  switch (kernels) {
#if TESSARUN_X86_KERNELS
    case FrameScaler::Kernels::Avx512:
      return HasAvx512() ? &avx512::Set : nullptr;
    case FrameScaler::Kernels::Avx2:
      return HasAvx2() ? &avx2::Set : nullptr;
#endif
#if TESSARUN_WASM_KERNELS
    case FrameScaler::Kernels::Wasm128:
      return &wasm128::Set;
#endif
#if TESSARUN_SSE2_KERNELS
    case FrameScaler::Kernels::Portable:
      return &sse2::Set;
#endif
    default:
      return nullptr;
  }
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
  const KernelSet* kernels = &PlainKernels;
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
    kernels = HasAvx512()    ? Kernels::Avx512
              : HasAvx2()    ? Kernels::Avx2
              : HasWasm128() ? Kernels::Wasm128
                             : Kernels::Portable;
  // The vector kernels work a vector at a time along rows at least that wide, a window of two
  // vectors must hold each target pixel's taps, and they sum tap by tap (see WholeSumFrom).
  // Where the set asked for cannot, SSE2's may; where they cannot either, the plain kernels do.
  const KernelSet* vectors = VectorKernels(kernels);
  if (!vectors) kernels = Kernels::Portable;
  plan->kernels = &PlainKernels;
  for (const KernelSet* set : {vectors, VectorKernels(Kernels::Portable)}) {
    if (set && std::min(sourceWidth, targetWidth) >= 2 * set->lanes &&
        std::max(plan->horizontal.maxTaps, plan->vertical.maxTaps) < WholeSumFrom &&
        plan->blocks.Build(plan->horizontal, sourceWidth, set->lanes, set->splitIndices)) {
      plan->kernels = set;
      break;
    }
    kernels = Kernels::Portable;
  }
  chosenKernels_ = kernels;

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
