// The frame in the browser: our blitter draws the 1920 x 1080 frame into wasm memory, in the
// canvas's own byte order (R, G, B, A; pictures are kept so, see backend.h) and opaque, so that
// it goes to the canvas as it is, and PresentFrame shows it on the page's canvas scaled as the
// desktop scales it (platform/pixels/frame_scaler.h): each pixel of the screen is the average
// of the frame's pixels it covers, so going smaller keeps thin lines and the score legible, and
// going larger repeats whole pixels with only their edges blended, so the pixel art stays
// sharp. Then it waits for the browser's next animation frame, which holds the game to the
// display's refresh (60 a second on most screens).
//
// The canvas's drawing buffer is kept at the size of its box on the screen in device pixels
// (devicePixelContentBoxSize, which the browser then shows pixel for pixel), whatever the
// page's style makes that box: the browser's own scaling of a canvas is bilinear, soft going
// larger and little more than the nearest pixel going smaller. The size is taken up at the next
// frame, so a resized page never shows an empty canvas.
//
// Two ways to scale, chosen once:
//   - WebGL 2 where it runs on a GPU: the frame is handed over as a texture as it is, and a
//     shader averages the texels each screen pixel covers, by the share of it they cover, on
//     the GPU. The page's thread only copies the frame out.
//   - a 2D canvas otherwise: the desktop's FrameScaler scales the frame in wasm, and the result
//     is put with putImageData.
// Both give the same picture to within a level or so of rounding (the speed test checks both).
//
// Scaling in wasm costs the page's thread 6 to 12 ms a frame at the sizes of screens (the GPU's
// costs it nothing), which a slow machine without WebGL may not have to spare: every movement
// of the game is whole pixels a frame, so a late frame changes how it plays, and smooth frames
// come before sharp pixels. So the 2D canvas scales while the frames come on time; once more
// than Late of a Window of frames come late (over 20 ms at 60 a second) while the scaling takes
// at least Share of the time between frames, it shows the frame as it is and leaves the scaling
// to the browser (smooth, as the page did before), and it takes the scaling up again once the
// work without it and the scaling's last known cost fit in Resume of that time (medians over a
// Window). Late frames of a still picture (the title) count too: the page cannot tell them.
//
// A machine still too slow for the whole frame (a phone: drawing, putting and showing 1920 x
// 1080 pixels a frame is more than its page's thread has) gets the frame drawn at half its
// size, 960 x 540, a quarter of the work everywhere, once more than Late of a Window come late
// as it is. The game's art is drawn in blocks of 2 x 2 pixels, so at half size each picture,
// halved once (pixels/picture.h, HalfSize), loses nothing; only the places of the pictures
// round to even pixels, and the text is rendered at half its size. Back to the whole frame
// once four times the work at half size fits in Resume of the time between frames.
//
// Each presented frame is timed for the page's measurements (Module.frameStats): when the
// animation frame came, how long the game worked between two frames (wasm time, the scaling
// included), how long of that the scaling took, and how long the canvas took the picture
// (putImageData, or the texture's upload and the draw).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/pixels/frame_scaler.h"
#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

constexpr int Window = 60;
constexpr double Late = 0.05;
constexpr double LateMillis = 20;  // 1.2 frames at 60 a second
constexpr double Share = 0.2;
constexpr double Resume = 0.4;
// A frame at half size has a quarter of the pixels to draw and to show: the whole frame is
// taken to cost four times as much.
constexpr double WholeFrameCost = 4;

// How the 2D canvas shows the frame: scaled to the canvas's box by the game (sharp), the whole
// frame as it is for the browser to scale (smooth), or a frame drawn at half its size, for the
// browser to scale, on a machine too slow for the whole one. Ordered from the most work to the
// least.
enum class Way { Scaled, AsItIs, HalfSize };

// Whether the 2D canvas has the time to scale, or to draw the whole frame: see the top of this
// file.
class Pace {
 public:
  Way Current() const { return way_; }
  // This way whatever the time (the page's address may ask: see StartCanvas).
  void Fix(Way way) {
    way_ = way;
    fixed_ = true;
  }

  // One frame: the game's work before PresentFrame, the scaling (0 when not scaling), and the
  // time since the previous frame was shown.
  void Add(double workMillis, double scaleMillis, double intervalMillis) {
    work_[count_] = workMillis;
    scale_[count_] = scaleMillis;
    interval_[count_] = intervalMillis;
    if (fixed_ || ++count_ < Window) return;
    count_ = 0;
    const double work = Median(work_), interval = Median(interval_);
    const bool late = std::count_if(interval_.begin(), interval_.end(), [](double each) {
                        return each > LateMillis;
                      }) > Late * Window;
    switch (way_) {
      case Way::Scaled:
        scaleCost_ = Median(scale_);
        if (late && scaleCost_ >= Share * interval) way_ = Way::AsItIs;
        break;
      case Way::AsItIs:
        if (late)
          way_ = Way::HalfSize;
        else if (work + scaleCost_ <= Resume * interval)
          way_ = Way::Scaled;
        break;
      case Way::HalfSize:
        if (!late && WholeFrameCost * work <= Resume * interval) way_ = Way::AsItIs;
        break;
    }
  }

 private:
  static double Median(std::array<double, Window> values) {
    std::nth_element(values.begin(), values.begin() + Window / 2, values.end());
    return values[Window / 2];
  }

  Way way_ = Way::Scaled;
  bool fixed_ = false;
  double scaleCost_ = 0;
  int count_ = 0;
  std::array<double, Window> work_{}, scale_{}, interval_{};
};

struct Presenter {
  Pixels frame;  // what the blitter draws
  Pixels halfFrame;  // what it draws at half size
  Canvas canvas;
  int width = 0;
  int height = 0;
  bool gpu = false;
  bool halfSize = false;  // the frame being drawn is at half size
  // The 2D canvas's way: the frame scaled to the canvas's size, or shown as it is.
  FrameScaler scaler;
  Pace pace;
  std::vector<uint32_t> shown;  // the frame scaled, scaledWidth x scaledHeight
  int scaledWidth = 0;
  int scaledHeight = 0;
  int shownWidth = 0;  // what the canvas was last given
  int shownHeight = 0;
  double shownAt = 0;  // when PresentFrame last came back: the last frame was shown
};

Presenter presenter;

// How the frame is shown (StartCanvas).
enum class Drawing {
  Canvas2D = 0,
  WebGL = 1,
  Canvas2DScaled = 2,
  Canvas2DUnscaled = 3,
  Canvas2DHalfSize = 4
};

// Sets the canvas up for a frame of width x height: WebGL 2 where it runs on a GPU, else a 2D
// canvas; follows the size of the canvas's box on the screen. Gives the Drawing.
EM_JS(int, StartCanvas, (int width, int height), {
  const canvas = document.getElementById('game');
  Module['frameStats'] = {frameTimes : [], workMillis : [], scaleMillis : [], putMillis : [],
                          kept : 36000};
  // The box's size in device pixels as the browser will show it, or the frame's size while the
  // box has none (not laid out yet, or hidden).
  const box = {width : 0, height : 0};
  const limit = size => Math.max(1, Math.min(8192, Math.round(size)));
  const measure = () => {
    const rect = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    box.width = rect.width * ratio;
    box.height = rect.height * ratio;
  };
  measure();
  if (typeof ResizeObserver !== 'undefined') {
    // Without devicePixelContentBoxSize (Safari): the CSS size times the ratio. Where the two
    // disagree beyond rounding (DevTools' emulation of a phone's ratio, which the device pixel
    // box does not follow), so do they.
    const observer = new ResizeObserver(entries => {
      const entry = entries[entries.length - 1];
      const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      measure();
      if (device && Math.abs(device.inlineSize - box.width) < 1.5 &&
          Math.abs(device.blockSize - box.height) < 1.5) {
        box.width = device.inlineSize;
        box.height = device.blockSize;
      }
    });
    try {
      observer.observe(canvas, {box : 'device-pixel-content-box'});
    } catch (error) {
      observer.observe(canvas);
    }
  }
  // devicePixelRatio changes (zoom, another screen) without the CSS box changing: measured
  // again at each frame where devicePixelContentBoxSize is not had.
  const screen = Module['screenBox'] = () => {
    if (box.width < 1 || box.height < 1) return [width, height];
    return [limit(box.width), limit(box.height)];
  };
  // WebGL where it runs on a GPU: drawn in software (SwiftShader or llvmpipe, where there is no
  // GPU) the page got 30 frames a second at best, against 60 with the 2D canvas; browsers do
  // not say so through failIfMajorPerformanceCaveat, so the renderer's name is asked, on a
  // canvas of its own (the game's keeps the first kind of context it is asked for). The
  // page's address may choose, to compare or to get round a faulty driver: ?draw=webgl takes
  // WebGL however it is drawn, ?draw=2d the 2D canvas, ?draw=2d-scaled the 2D canvas always
  // scaled by the game and ?draw=2d-unscaled never (the browser scales it).
  const asked = new URLSearchParams(location.search).get('draw') || 'auto';
  const canvas2D = {'2d' : 0, '2d-scaled' : 2, '2d-unscaled' : 3, '2d-half' : 4}[asked];
  const options = {
    alpha : false,
    antialias : false,
    depth : false,
    stencil : false,
    premultipliedAlpha : false,
    preserveDrawingBuffer : false,
    powerPreference : 'low-power',
  };
  const onGpu = () => {
    const probe = document.createElement('canvas').getContext('webgl2', options);
    if (!probe) return false;
    const info = probe.getExtension('WEBGL_debug_renderer_info');
    const renderer = String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER));
    const lose = probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return !/swiftshader|llvmpipe|softpipe|software|basic render/i.test(renderer);
  };
  const gl = canvas2D !== undefined || (asked !== 'webgl' && !onGpu())
                 ? null
                 : canvas.getContext('webgl2', options);
  if (!gl) {
    Module['presentation'] = '2d';
    Module['canvasContext'] = canvas.getContext('2d', {alpha : false});
    return canvas2D || 0;
  }
  Module['presentation'] = 'webgl';
  // The screen pixel at (x, y) from the top left covers the frame's [x, x + 1) * scale on each
  // axis; every texel it overlaps counts by the length of the overlap on each axis.
  // (The build joins these lines into one: the version is given its own line.)
  const vertexShader = '#version 300 es\n' + `
    void main() {
      vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 4.0 - 1.0;
      gl_Position = vec4(corner, 0.0, 1.0);
    }`;
  const fragmentShader = '#version 300 es\n' + `
    precision highp float;
    precision highp int;
    uniform highp sampler2D frame;
    uniform vec2 scale;     // frame pixels per screen pixel, on each axis
    uniform ivec2 taps;     // the most texels a screen pixel overlaps, on each axis
    uniform float screenHeight;
    out vec4 colour;
    void main() {
      vec2 begin = vec2(gl_FragCoord.x - 0.5, screenHeight - gl_FragCoord.y - 0.5) * scale;
      vec2 end = begin + scale;
      ivec2 first = ivec2(floor(begin));
      ivec2 last = textureSize(frame, 0) - 1;
      vec3 sum = vec3(0.0);
      for (int j = 0; j < taps.y; ++j) {
        float y = float(first.y + j);
        float down = min(y + 1.0, end.y) - max(y, begin.y);
        if (down <= 0.0) break;
        vec3 row = vec3(0.0);
        for (int i = 0; i < taps.x; ++i) {
          float x = float(first.x + i);
          float across = min(x + 1.0, end.x) - max(x, begin.x);
          if (across <= 0.0) break;
          row += across * texelFetch(frame, min(ivec2(first.x + i, first.y + j), last), 0).rgb;
        }
        sum += down * row;
      }
      colour = vec4(sum / (scale.x * scale.y), 1.0);
    }`;
  const state = Module['webgl'] = {gl : gl, width : width, height : height};
  const setUp = () => {
    const compile = (type, source) => {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost())
        throw new Error('WebGL shader: ' + gl.getShaderInfoLog(shader));
      return shader;
    };
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexShader));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentShader));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost())
      throw new Error('WebGL program: ' + gl.getProgramInfoLog(program));
    gl.useProgram(program);
    state.scale = gl.getUniformLocation(program, 'scale');
    state.taps = gl.getUniformLocation(program, 'taps');
    state.screenHeight = gl.getUniformLocation(program, 'screenHeight');
    gl.uniform1i(gl.getUniformLocation(program, 'frame'), 0);
    gl.bindVertexArray(gl.createVertexArray());
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, width, height);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    state.shown = [0, 0];  // the size the uniforms were set for
  };
  setUp();
  // A lost context (the GPU reset, the browser short of memory) shows nothing until the
  // browser gives it back; then it is set up anew.
  canvas.addEventListener('webglcontextlost', event => event.preventDefault());
  canvas.addEventListener('webglcontextrestored', setUp);
  return 1;
});

// The size of the canvas's box in device pixels, as [width, height] (the frame's own size
// while the box has none).
EM_JS(int, ScreenBoxWidth, (), { return Module['screenBox']()[0]; });
EM_JS(int, ScreenBoxHeight, (), { return Module['screenBox']()[1]; });

// Shows the picture, then waits for the next animation frame. With WebGL `pixels` is the frame
// itself (width x height) and the canvas takes the screen box's size; with a 2D canvas it is
// what the canvas is to show, its size width x height.
EM_ASYNC_JS(void, ShowFrame, (const uint8_t* pixels, int width, int height, double scaleMillis), {
  const stats = Module['frameStats'];
  const entered = performance.now();
  const keep = (list, value) => {
    list.push(value);
    if (list.length > stats.kept) list.splice(0, list.length - stats.kept);
  };
  if (stats.resumed !== undefined) keep(stats.workMillis, entered - stats.resumed);
  keep(stats.scaleMillis, scaleMillis);
  const canvas = document.getElementById('game');
  const state = Module['webgl'];
  if (state) {
    const gl = state.gl;
    const [screenWidth, screenHeight] = Module['screenBox']();
    if (canvas.width !== screenWidth || canvas.height !== screenHeight) {
      canvas.width = screenWidth;
      canvas.height = screenHeight;
    }
    if (!gl.isContextLost()) {
      if (state.shown[0] !== screenWidth || state.shown[1] !== screenHeight) {
        const scale = [width / screenWidth, height / screenHeight];
        gl.viewport(0, 0, screenWidth, screenHeight);
        gl.uniform2f(state.scale, scale[0], scale[1]);
        gl.uniform2i(state.taps, Math.ceil(scale[0]) + 1, Math.ceil(scale[1]) + 1);
        gl.uniform1f(state.screenHeight, screenHeight);
        state.shown = [screenWidth, screenHeight];
      }
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8,
                       pixels);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    }
  } else {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module['canvasContext'].putImageData(new ImageData(bytes, width, height), 0, 0);
  }
  keep(stats.putMillis, performance.now() - entered);
  const frameTime = await new Promise(resolve => requestAnimationFrame(resolve));
  keep(stats.frameTimes, frameTime);
  if (!Module['firstFrameShown']) {
    Module['firstFrameShown'] = frameTime;
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  }
  stats.resumed = performance.now();
});

// What the 2D canvas shows: the frame scaled to the canvas's box, or where there is no time for
// that the frame as it is. Gives the pixels; their size is shownWidth x shownHeight.
const uint32_t* ForCanvas() {
  Presenter& p = presenter;
  const bool scale = p.pace.Current() == Way::Scaled;
  const int width = p.halfSize ? p.width / 2 : scale ? ScreenBoxWidth() : p.width;
  const int height = p.halfSize ? p.height / 2 : scale ? ScreenBoxHeight() : p.height;
  p.shownWidth = width;
  p.shownHeight = height;
  if (p.halfSize) return p.halfFrame.data();
  if (width == p.width && height == p.height) return p.frame.data();
  if (width != p.scaledWidth || height != p.scaledHeight) {
    p.scaledWidth = width;
    p.scaledHeight = height;
    p.shown.assign(static_cast<size_t>(width) * height, 0);
    p.scaler.Prepare(p.width, p.height, width, height);
  }
  p.scaler.Scale({p.frame.data(), p.width, p.height, p.width}, {p.shown.data(), width, height, width},
                 0, 0);
  return p.shown.data();
}

// The next frame is drawn at half size or whole, as the pace asks: its draws go there.
void ChooseFrameSize() {
  Presenter& p = presenter;
  const bool half = p.pace.Current() == Way::HalfSize;
  if (half == p.halfSize) return;
  p.halfSize = half;
  if (half && p.halfFrame.empty())
    p.halfFrame = Pixels(static_cast<size_t>(p.width / 2) * (p.height / 2), CanvasPixel(0, 0, 0, 255));
  p.canvas.SetTarget(half ? Target{p.halfFrame.data(), p.width / 2, p.height / 2, p.width / 2}
                          : Target{p.frame.data(), p.width, p.height, p.width},
                     true);
}

}  // namespace

Canvas& FrameCanvas() { return presenter.canvas; }

bool DrawingAtHalfSize() { return presenter.halfSize; }

}  // namespace tessarun::web

using namespace tessarun::web;

int SetScreenMode(int width, int height, int, int) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  presenter.width = width;
  presenter.height = height;
  presenter.frame = Pixels(static_cast<size_t>(width) * height, CanvasPixel(0, 0, 0, 255));
  // The canvas takes the top byte as alpha: the frame is drawn opaque.
  presenter.canvas.SetTarget({presenter.frame.data(), width, height, width}, true);
  presenter.halfFrame.clear();
  presenter.halfSize = false;
  presenter.shownWidth = presenter.shownHeight = 0;
  presenter.scaledWidth = presenter.scaledHeight = 0;
  const auto drawing = static_cast<Drawing>(StartCanvas(width, height));
  presenter.gpu = drawing == Drawing::WebGL;
  if (drawing == Drawing::Canvas2DScaled) presenter.pace.Fix(Way::Scaled);
  if (drawing == Drawing::Canvas2DUnscaled) presenter.pace.Fix(Way::AsItIs);
  if (drawing == Drawing::Canvas2DHalfSize) presenter.pace.Fix(Way::HalfSize);
  ChooseFrameSize();
  return 0;
}

int ClearScreen() {
  presenter.canvas.Clear();
  return 0;
}

int PresentFrame() {
  if (presenter.width == 0) return -1;
  presenter.canvas.Finish();
  if (presenter.gpu) {
    ShowFrame(reinterpret_cast<const uint8_t*>(presenter.frame.data()), presenter.width,
              presenter.height, 0);
  } else {
    const double start = emscripten_get_now();
    const bool scaling = presenter.pace.Current() == Way::Scaled && !presenter.halfSize;
    const uint32_t* pixels = ForCanvas();
    const double scaled = emscripten_get_now();
    ShowFrame(reinterpret_cast<const uint8_t*>(pixels), presenter.shownWidth,
              presenter.shownHeight, scaled - start);
    const double shown = emscripten_get_now();
    if (presenter.shownAt > 0)
      presenter.pace.Add(start - presenter.shownAt, scaling ? scaled - start : 0,
                         shown - presenter.shownAt);
    presenter.shownAt = shown;
    ChooseFrameSize();
  }
  DecodeNextPicture();
  return 0;
}
