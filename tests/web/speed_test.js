// The frame on the page's canvas, in headless Chromium (Debian's): how it looks and what it costs.
//
// Pictures (checked; the title, a still picture, so they do not depend on time), for each way
// of drawing: the 2D canvas scaled by the game's frame scaler in wasm (?draw=2d-scaled), and
// WebGL (?draw=webgl: here it runs in software, SwiftShader, which the page would not choose by
// itself but which draws the same):
//   - at a 1366 x 768 viewport the title against img/start.png resized by ImageMagick's Lanczos
//     filter to the canvas's size: PSNR at least 35 dB (the browser's own scaling gave 31.5);
//   - at 2560 x 1440 it is sharp: whole pixels with blended edges, as the desktop scales, which
//     is ImageMagick's -scale (pixel mixing): PSNR at least 45 dB against that, and at least
//     5 dB further from the same picture resized bilinearly (what a browser does);
//   - the page chooses the 2D canvas where WebGL would be drawn in software (here), and falls
//     back to it where the browser has no WebGL at all, even when WebGL is asked for.
//
// Figures (printed, not checked: timing on a shared machine is no test), in play with Right and
// Left held in turn (the hero runs to and fro and stays in play), each way of drawing at each
// size: a phone held sideways (844 x 390, touch, device pixel ratio 2 and 3) under DevTools'
// CPU throttling at 4x (its "mid-tier mobile"), a laptop's 1366 x 768 and a 2560 x 1440 screen:
// the frame intervals' median, share under 20 ms and 99th percentile; the game's work per
// frame (wasm, scaling included), of which the scaling and conversion; and the canvas's part
// (putImageData, or the texture's upload and the draw).
//
//   NODE_PATH=<folder with puppeteer-core> [TESSARUN_WEB_FIGURES=1] node tests/web/speed_test.js SITE
// SITE is build-web/site. Needs chromium and ImageMagick. Exit status 0 when every check passed.
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const path = require('path');
const {
  check, hold, openPage, percentile, run, sleep, sourceDir, waitForFrames, work,
} = require('./browser.js');

// ImageMagick's PSNR of two pictures of one size, in dB (Infinity for the same pixels).
function psnr(a, b) {
  const result = spawnSync('compare', ['-metric', 'PSNR', a, b, 'null:'], {encoding: 'utf8'});
  const first = result.stderr.trim().split(/\s/)[0];
  const figure = first === 'inf' ? Infinity : Number(first);  // the same pictures
  if (Number.isNaN(figure)) throw new Error('compare gave no figure: ' + result.stderr);
  return figure;
}

function resized(size, options, name) {
  const out = path.join(work, name);
  execFileSync('convert', [path.join(sourceDir, 'img/start.png'), ...options, out]);
  return out;
}

// The canvas's box as the page shows it, in device pixels (the viewports here have a ratio of 1).
async function canvasShot(page, name) {
  const box = await page.evaluate(() => {
    const canvas = document.getElementById('game');
    const rect = canvas.getBoundingClientRect();
    return {x: Math.round(rect.left), y: Math.round(rect.top), width: canvas.width, height: canvas.height,
            presentation: Module.presentation};
  });
  const file = path.join(work, name);
  await page.screenshot({path: file, clip: {x: box.x, y: box.y, width: box.width, height: box.height}});
  return {file, ...box};
}

async function title(browser, url, viewport, query, what) {
  const {page, finish} = await openPage(browser, url + query, what, {viewport});
  await waitForFrames(page, 2);
  await sleep(1500);  // the title's picture decoded, and a few frames of it
  const shot = await canvasShot(page, `${what.replace(/\W+/g, '-')}.png`);
  await finish();
  return shot;
}

const Ways = [['the 2D canvas', '?draw=2d-scaled', '2d'], ['WebGL', '?draw=webgl', 'webgl']];

async function pictures(browser, url) {
  for (const [way, query, presentation] of Ways) {
    const small = await title(browser, url, {width: 1366, height: 768}, query, `${way} at 1366x768`);
    const size = `${small.width}x${small.height}!`;
    const lanczos = psnr(small.file, resized(size, ['-filter', 'Lanczos', '-resize', size], 'lanczos.png'));
    const average = psnr(small.file, resized(size, ['-scale', size], 'average.png'));
    console.log(`      ${way} (${small.presentation}), the title at 1366 x 768 in a ${small.width} x ` +
                `${small.height} canvas: PSNR ${lanczos.toFixed(2)} dB against Lanczos, ` +
                `${average.toFixed(2)} dB against the exact area average`);
    check(small.presentation === presentation, `${way}: drawn with ${small.presentation}`);
    check(lanczos >= 35, `${way}: the title at 1366 x 768 as good as the desktop's (PSNR >= 35 dB)`);

    const large = await title(browser, url, {width: 2560, height: 1440}, query, `${way} at 2560x1440`);
    const bigSize = `${large.width}x${large.height}!`;
    const whole = psnr(large.file, resized(bigSize, ['-scale', bigSize], 'whole.png'));
    const bilinear = psnr(large.file, resized(bigSize, ['-filter', 'Triangle', '-resize', bigSize],
                                              'bilinear.png'));
    console.log(`      ${way}, the title at 2560 x 1440 in a ${large.width} x ${large.height} canvas: ` +
                `PSNR ${whole.toFixed(2)} dB against whole pixels with blended edges, ` +
                `${bilinear.toFixed(2)} dB against bilinear`);
    check(large.width === 2560 && large.height === 1440 && whole >= 45 && whole >= bilinear + 5,
          `${way}: sharp at 2560 x 1440 (whole pixels, blended edges; not bilinear)`);
  }

  // At half size (a machine too slow for the whole frame) the canvas holds the title halved:
  // the art is drawn in blocks of 2 x 2 pixels, so that is the picture averaged by blocks,
  // exactly.
  {
    const {page, finish} = await openPage(browser, url + '?draw=2d-half', 'at half size',
                                          {viewport: {width: 1366, height: 768}});
    await waitForFrames(page, 2);
    await sleep(1500);
    // The canvas's own pixels, as a PNG (lossless).
    const canvas = await page.evaluate(() => {
      const game = document.getElementById('game');
      return {width: game.width, height: game.height, png: game.toDataURL('image/png')};
    });
    const drawn = path.join(work, 'half.png');
    require('fs').writeFileSync(drawn, Buffer.from(canvas.png.split(',')[1], 'base64'));
    let same = -1;
    if (canvas.width === 960 && canvas.height === 540) {
      same = psnr(drawn, resized('', ['-scale', '960x540!'], 'halved.png'));
    }
    console.log(`      at half size: a ${canvas.width} x ${canvas.height} canvas, PSNR ` +
                `${same === Infinity ? 'inf' : same.toFixed(2)} dB against the title averaged by 2 x 2 blocks`);
    check(canvas.width === 960 && canvas.height === 540 && same >= 60,
          'at half size the canvas holds the title halved, block by block');
    await finish();
  }

  // Left to itself, the page takes the 2D canvas here: its WebGL is drawn in software.
  const {page, finish} = await openPage(browser, url, 'the way chosen');
  await waitForFrames(page, 2);
  const chosen = await page.evaluate(() => Module.presentation);
  check(chosen === '2d', `with WebGL drawn in software only, the page draws on a 2D canvas (${chosen})`);
  await finish();
}

// A browser without WebGL: the 2D canvas, even where WebGL is asked for, showing the title
// (scaled by the game, or by the browser where the game has no time for it: a lower PSNR).
async function withoutWebGL(launchBrowser, url) {
  const browser = await launchBrowser({webgl: false});
  try {
    const {page, finish} = await openPage(browser, url + '?draw=webgl', 'no WebGL');
    await waitForFrames(page, 2);
    await sleep(1500);
    const presentation = await page.evaluate(() => Module.presentation);
    const shot = path.join(work, 'no-webgl.png');
    await page.screenshot({path: shot, clip: {x: 0, y: 0, width: 1366, height: 768}});
    const lanczos = psnr(shot, resized('', ['-filter', 'Lanczos', '-resize', '1366x768!'], 'lanczos.png'));
    check(presentation === '2d' && lanczos >= 28,
          `a browser without WebGL, WebGL asked for: drawn with ${presentation}, the title at ` +
          `PSNR ${lanczos.toFixed(2)} dB at 1366 x 768`);
    await finish();
  } finally {
    await browser.close();
  }
}

const Phone = (ratio) => ({width: 844, height: 390, deviceScaleFactor: ratio, isMobile: true,
                           hasTouch: true, isLandscape: true});
const Cases = [
  ['phone, ratio 2, CPU 4x slower', Phone(2), 4],
  ['phone, ratio 3, CPU 4x slower', Phone(3), 4],
  ['1366 x 768', {width: 1366, height: 768}, 1],
  ['2560 x 1440', {width: 2560, height: 1440}, 1],
];
const Drawings = [
  ['chosen by the page', ''],
  ['2D, always scaled', '?draw=2d-scaled'],
  ['2D, scaled by the browser', '?draw=2d-unscaled'],
  ['2D at half size, scaled by the browser', '?draw=2d-half'],
  ['WebGL in software', '?draw=webgl'],
];
// Every case is played in every run, so that a page error in any is found; the figures are
// measured over the full seconds only when TESSARUN_WEB_FIGURES=1 asks for them (as the test
// command, the cases are played a second each and their figures are a glance, not a measure).
const Figures = process.env.TESSARUN_WEB_FIGURES === '1';
const SettleMillis = Figures ? 4000 : 1000;  // the page's choice to scale or not: 60 frames
const MeasureMillis = Figures ? 5000 : 1000;

async function measure(browser, url, [size, viewport, throttle], [drawing, query]) {
  const {page, finish} = await openPage(browser, url + query, `${size}, ${drawing}`, {viewport});
  await waitForFrames(page, 2);
  await sleep(1000);
  await hold(page, 'Enter', 150);
  await sleep(300);
  const session = await page.createCDPSession();
  if (throttle > 1) await session.send('Emulation.setCPUThrottlingRate', {rate: throttle});
  // Right and Left in turn: straight on, the hero falls into the first hole within two seconds.
  let running = true;
  const runner = (async () => {
    for (let key = 'ArrowRight'; running; key = key === 'ArrowRight' ? 'ArrowLeft' : 'ArrowRight') {
      await hold(page, key, 800);
    }
  })();
  await sleep(SettleMillis);
  const from = await page.evaluate(() => Module.frameStats.frameTimes.length);
  await sleep(MeasureMillis);
  const stats = await page.evaluate(from => ({
    times: Module.frameStats.frameTimes.slice(from),
    work: Module.frameStats.workMillis.slice(from),
    scale: Module.frameStats.scaleMillis.slice(from),
    put: Module.frameStats.putMillis.slice(from),
    canvas: `${document.getElementById('game').width} x ${document.getElementById('game').height}`,
    presentation: Module.presentation,
  }), from);
  running = false;
  await runner;
  if (throttle > 1) await session.send('Emulation.setCPUThrottlingRate', {rate: 1});
  const sorted = list => list.slice().sort((a, b) => a - b);
  const intervals = sorted(stats.times.slice(1).map((t, i) => t - stats.times[i]));
  const [workTimes, scale, put] = [stats.work, stats.scale, stats.put].map(sorted);
  const figure = (list, p) => (list.length ? percentile(list, p).toFixed(2) : '-');
  const under20 = intervals.filter(t => t < 20).length / Math.max(1, intervals.length);
  console.log(`      ${size}, ${drawing} (${stats.presentation}, canvas ${stats.canvas}): ` +
              `${intervals.length} intervals, median ${figure(intervals, 0.5)} ms, ` +
              `${(under20 * 100).toFixed(1)} % under 20 ms, p99 ${figure(intervals, 0.99)} ms; ` +
              `work median ${figure(workTimes, 0.5)} ms (p95 ${figure(workTimes, 0.95)}), ` +
              `scaling ${figure(scale, 0.5)} ms (p95 ${figure(scale, 0.95)}), ` +
              `canvas ${figure(put, 0.5)} ms (p95 ${figure(put, 0.95)})`);
  await finish();
}

run('the frame on the page', async ({browser, url, launchBrowser}) => {
  await pictures(browser, url);
  await withoutWebGL(launchBrowser, url);
  const load = () => require('os').loadavg()[0].toFixed(2);
  console.log(`      figures over ${MeasureMillis / 1000} s each${Figures ? '' : ' (TESSARUN_WEB_FIGURES=1 for ' +
              'the full measure)'} (load average ${load()} at the start):`);
  for (const size of Cases) {
    for (const drawing of Drawings) await measure(browser, url, size, drawing);
  }
  console.log(`      (load average ${load()} at the end)`);
});
