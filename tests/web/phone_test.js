// The game played on a phone, by touch, and with a gamepad, in headless Chromium (Debian's)
// driven by puppeteer-core, with the site served by the test itself on 127.0.0.1:
//   - a phone held sideways (844 x 390) and upright (390 x 844), touch and mobile, at twice the
//     pixels: the six controls show, named by their labels, large enough, not overlapping, and
//     upright outside the picture; the first touch starts the title music; Start by touch starts
//     play; Jump lifts the hero; one finger holds Right while a second taps Jump and lifts, and
//     he still runs; every finger lifted, he stops; a finger slid from Left onto Right turns him;
//     a finger cancelled, or left on a page that another tab hid, lets its key go; pinching,
//     swiping, double taps and a long press neither zoom, scroll, reload, select nor open a
//     menu (visualViewport.scale stays 1); Fire on the end picture goes back to the title; the
//     fullscreen button shows where the browser has the Fullscreen API, and not where it has
//     none (an iPhone);
//   - a desktop without a touch screen shows no controls; on one whose main pointer is a mouse,
//     the first touch shows them (and plays nothing), a key hides them, the next touch shows
//     them again;
//   - a gamepad faked before the page loads (navigator.getGamepads replaced): Start starts and
//     hides the touch controls, the D-pad runs, the left stick runs beyond a quarter of its
//     travel and not within it, A jumps; a pad the browser cannot map plays nothing;
//   - no page errors, no console errors anywhere.
//
// The hero is found in screenshots of the game's box, by his shirt's hue (see look()); the
// screens are told by the game's box against the game's pictures scaled to it (ImageMagick).
// Both phones have two device pixels to a CSS pixel: held upright the game's picture is then
// at its smallest, the hero some 24 x 40 device pixels.
//
//   NODE_PATH=<folder with puppeteer-core> node tests/web/phone_test.js SITE
// SITE is build-web/site. Needs chromium and ImageMagick. Exit status 0 when every check passed.
// With TESSARUN_SCREENSHOTS=FOLDER it also saves the phone held sideways and upright, in play
// with its controls, as FOLDER/phone-sideways.png and FOLDER/phone-upright.png.
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  check, difference, framesShown, hold, openPage, run, sleep, sourceDir, waitForFrames, work,
} = require('./browser.js');

const Sideways = {width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true,
                  deviceScaleFactor: 2};
const Upright = {width: 390, height: 844, isMobile: true, hasTouch: true, isLandscape: false,
                 deviceScaleFactor: 2};
const Desktop = {width: 1366, height: 768};
const Labels = ['Left', 'Right', 'Jump', 'Fire', 'Start', 'Leave'];
const Thumbs = ['Left', 'Right', 'Jump', 'Fire'];  // the large ones
const picture = name => path.join(sourceDir, 'img', name);

// Running is 10 game pixels a frame; standing still moves his middle by the idle pictures' few
// pixels.
const Runs = 30;
const Stands = 8;

// Waits until the game has shown `count` more frames. Holds and waits in play are counted in the
// game's frames (it reads the controls once a frame), so a machine slow for a moment runs the
// hero no shorter.
async function frames(page, count) {
  const target = await framesShown(page) + count;
  await page.waitForFunction(n => Module.frameStats.frameTimes.length >= n, {timeout: 30000}, target);
}

// The game's box on the page, in CSS pixels.
function gameBox(page) {
  return page.$eval('#game', e => e.getBoundingClientRect().toJSON());
}

// Part of the page as the player sees it (the game as the page shows it, with the controls
// over it), in device pixels: {width, height, rgb}.
async function pixels(page, clip) {
  const png = await page.screenshot({clip, type: 'png'});
  const ppm = execFileSync('convert', ['png:-', '-depth', '8', 'ppm:-'], {input: png, maxBuffer: 1 << 28});
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.toString('latin1', 0, 40));
  return {width: Number(header[1]), height: Number(header[2]), rgb: ppm.subarray(header[0].length)};
}

// Which of the game's pictures the page shows, by the smallest difference from each scaled to
// the game's box, if close enough ('play' otherwise).
const scaled = new Map();
async function screen(page) {
  const box = await gameBox(page);
  const shown = path.join(work, 'screen.png');
  await page.screenshot({path: shown, clip: {x: box.left, y: box.top, width: box.width, height: box.height}});
  const size = execFileSync('identify', ['-format', '%wx%h', shown], {encoding: 'utf8'});
  let best = 'play', least = 0.08;
  for (const [name, file] of [['title', 'start.png'], ['lose', 'loose.png'], ['win', 'win.png']]) {
    const key = `${file}-${size}`;
    if (!scaled.has(key)) {
      scaled.set(key, path.join(work, key));
      execFileSync('convert', [picture(file), '-resize', `${size}!`, scaled.get(key)]);
    }
    const d = difference(shown, scaled.get(key));
    if (d < least) [best, least] = [name, d];
  }
  return best;
}

// What the page shows of the band of the game's rows where the hero runs and jumps (540 to 960
// of 1080): where he is, in the game's pixels, and the band's pixels, to tell whether the level
// scrolled. He is the middle of his shirt: a teal that nothing else in the level has
// (img/player*.png and img/jump.png against img/tiled.png and img/enemy.png), found by its hue,
// which any scaling of the picture keeps.
const Band = [540, 960];
async function look(page) {
  const box = await gameBox(page);
  const [from, to] = Band;
  const clip = {x: box.left, y: box.top + box.height * from / 1080, width: box.width,
                height: box.height * (to - from) / 1080};
  const band = await pixels(page, clip);
  const {width, height, rgb} = band;
  let count = 0, sumX = 0, sumY = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) {
    const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
    const high = Math.max(r, g, b), low = Math.min(r, g, b);
    if (b !== high || high - low < 0.45 * high || high < 77) continue;
    const hue = 60 * ((r - g) / (high - low) + 4);  // blue the largest
    if (hue < 176 || hue > 196) continue;
    count++;
    sumX += (i / 3) % width;
    sumY += Math.floor(i / 3 / width);
  }
  const hero = count < 10 ? null :
      {x: (sumX / count + 0.5) / width * 1920, y: from + (sumY / count + 0.5) / height * (to - from)};
  return {...hero, found: hero !== null, band};
}

// Whether the level moved between two looks: the hills behind (the band's upper half), away
// from the hero in either look and from the bat, which flaps where it is.
function scrolled(a, b) {
  const {width, height} = a.band;
  const rows = Math.floor(height * (760 - Band[0]) / (Band[1] - Band[0]));
  let sum = 0, count = 0;
  for (let column = 0; column < width; column++) {
    const x = (column + 0.5) / width * 1920;
    if (Math.abs(x - a.x) < 120 || Math.abs(x - b.x) < 120 || (x > 1100 && x < 1350)) continue;
    for (let row = 0; row < rows; row++) {
      const i = (row * width + column) * 3;
      for (let c = 0; c < 3; c++) sum += Math.abs(a.band.rgb[i + c] - b.band.rgb[i + c]);
      count += 3;
    }
  }
  return sum / count > 3;
}

// He runs right: further right, or at the middle of the screen, where the level scrolls instead.
// Brings him left of `x` with Left, if he is not, and lets him stand: room to run right.
async function broughtLeft(page, controls, place, x) {
  await frames(page, 4);
  if (!place.found || place.x <= x) return look(page);
  const finger = await page.touchscreen.touchStart(controls.Left.x, controls.Left.y);
  await frames(page, Math.ceil((place.x - x) / 10));
  await finger.end();
  await frames(page, 4);
  return look(page);
}

const runsRight = (a, b) => a.found && b.found && (b.x - a.x > Runs || scrolled(a, b));
const runsLeft = (a, b) => a.found && b.found && b.x - a.x < -Runs;
const standsStill = (a, b) => a.found && b.found && Math.abs(b.x - a.x) < Stands && !scrolled(a, b);
const at = (...looks) => looks.map(l => (l.found ? `(${l.x.toFixed(0)}, ${l.y.toFixed(0)})` : 'nowhere'))
                              .join(', ');

// The controls' boxes on the page, by label; a control not shown has none.
function boxes(page) {
  return page.evaluate(labels => Object.fromEntries(labels.map(label => {
    const control = document.querySelector(`[aria-label="${label}"]`);
    if (!control || control.offsetParent === null) return [label, null];
    const box = control.getBoundingClientRect();
    const inner = control.querySelector('.picture').getBoundingClientRect();
    return [label, {left: box.left, top: box.top, right: box.right, bottom: box.bottom,
                    x: (inner.left + inner.right) / 2, y: (inner.top + inner.bottom) / 2}];
  })), Labels);
}

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
                          a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

async function controlsShown(page) {
  return page.evaluate(() => document.documentElement.classList.contains('touch') &&
                             getComputedStyle(document.getElementById('touch')).display !== 'none');
}

// A finger on a control for a while, then lifted.
async function tap(page, control, ms = 150) {
  const finger = await page.touchscreen.touchStart(control.x, control.y);
  await sleep(ms);
  await finger.end();
}

// More than one finger at once, as a phone has.
async function touchScreen(page) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  return session;
}

async function noZoomNoScroll(page) {
  return page.evaluate(() => ({
    scale: window.visualViewport.scale,
    scroll: [window.scrollX, window.scrollY, document.scrollingElement.scrollTop],
    selected: String(window.getSelection()),
    menus: window.testMenus,
    same: window.testMarker === 'still this page',
  }));
}

async function playedByTouch(browser, url, what, viewport, fullscreenApi) {
  let session;
  const {page, context, finish} = await openPage(browser, url, what, {
    viewport,
    beforeLoad: async page => {
      session = await touchScreen(page);
      if (!fullscreenApi) {
        // As on an iPhone: no Fullscreen API.
        await page.evaluateOnNewDocument(() => {
          Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => undefined});
          delete Element.prototype.requestFullscreen;
        });
      }
    },
  });
  await waitForFrames(page, 2);
  await page.evaluate(() => {
    window.testMarker = 'still this page';
    window.testMenus = 0;
    document.addEventListener('contextmenu', () => window.testMenus++);
  });
  await sleep(300);

  // The controls.
  const controls = await boxes(page);
  const game = await gameBox(page);
  const missing = Labels.filter(label => !controls[label]);
  check(await controlsShown(page) && missing.length === 0,
        `${what}: the controls show from the start${missing.length ? ' (missing: ' + missing.join(', ') + ')' : ''}`);
  if (missing.length) return finish();
  const small = Thumbs.filter(label => {
    const box = controls[label];
    return Math.min(box.right - box.left, box.bottom - box.top) < 0.15 * viewport.height;
  });
  check(small.length === 0, `${what}: run, jump and fire are each at least 15 % of the screen's ` +
        `height (${(viewport.height * 0.15).toFixed(1)} px) on a side: ` +
        Thumbs.map(l => `${l} ${(controls[l].right - controls[l].left).toFixed(0)} x ` +
                        `${(controls[l].bottom - controls[l].top).toFixed(0)}`).join(', '));
  const overlapping = [];
  Labels.forEach((a, i) => Labels.slice(i + 1).forEach(b => {
    if (overlap(controls[a], controls[b])) overlapping.push(`${a}/${b}`);
  }));
  check(overlapping.length === 0, `${what}: no two controls overlap${overlapping.length ? ': ' + overlapping.join(', ') : ''}`);
  if (!viewport.isLandscape) {
    const over = Labels.filter(label => overlap(controls[label], game));
    check(over.length === 0, `${what}: every control lies outside the picture ` +
          `(the game ${game.width.toFixed(0)} x ${game.height.toFixed(0)} at the top${over.length ? '; over it: ' + over.join(', ') : ''})`);
    check(Math.abs(game.top) < 0.5 && Math.abs(game.width - viewport.width) < 0.5,
          `${what}: the game lies across the top at full width`);
  }
  const button = await page.$eval('#fullscreen', e => e.offsetParent !== null);
  check(button === fullscreenApi, `${what}: the fullscreen button is ${button ? 'shown' : 'not shown'} ` +
        `(the browser ${fullscreenApi ? 'has' : 'has no'} Fullscreen API)`);

  // The first touch starts the title music (Jump does nothing on the title).
  await tap(page, controls.Jump);
  // The music may still be decoding on a loaded machine: it plays once it is.
  await page.waitForFunction(() => Module.audioContext && Module.audioContext.state === 'running' &&
                                   Module.sounds[1].playing.length > 0,
                             {timeout: 5000}).catch(() => {});
  const sound = await page.evaluate(() => [Module.audioContext && Module.audioContext.state,
                                           Module.sounds[1].playing.length]);
  check(sound[0] === 'running' && sound[1] === 1 && await screen(page) === 'title',
        `${what}: the first touch starts the title music (${sound[0]}, ${sound[1]} playing), the title stays`);

  // Start by touch.
  await tap(page, controls.Start);
  await frames(page, 20);
  const start = await look(page);
  check(await screen(page) === 'play' && start.found,
        `${what}: Start by touch starts play (the hero at ${at(start)})`);
  if (!start.found) return finish();

  // Jump lifts the hero; he comes down again.
  const jumper = await page.touchscreen.touchStart(controls.Jump.x, controls.Jump.y);
  let highest = start.y;
  for (let i = 0; i < 4; i++) {
    const place = await look(page);
    if (place.found) highest = Math.min(highest, place.y);
    if (i === 1) await jumper.end();
  }
  await frames(page, 48);
  const landed = await look(page);
  check(start.y - highest > 60 && landed.found && Math.abs(landed.y - start.y) < Stands,
        `${what}: Jump lifts the hero (${(start.y - highest).toFixed(0)} pixels up) and he lands again`);

  // Looking takes a while (a screenshot, some 10 to 30 frames here), and the game runs on
  // meanwhile: he starts at 100, at 600 the level scrolls instead, and 150 pixels of that take
  // him into a pit. So he is looked at while he runs right only once in a row, then let stand.
  // One finger holds Right, a second taps Jump and lifts: he still runs (he is further right once
  // Right too is lifted than when the second finger had gone).
  const right = await page.touchscreen.touchStart(controls.Right.x, controls.Right.y);
  await frames(page, 1);
  const second = await page.touchscreen.touchStart(controls.Jump.x, controls.Jump.y);
  await frames(page, 2);
  await second.end();
  const x1 = await look(page);
  await frames(page, 6);
  await right.end();
  await frames(page, 30);  // down from the jump
  const x2 = await look(page);
  check(runsRight(landed, x1) && runsRight(x1, x2),
        `${what}: one finger holds Right while another taps Jump and lifts: he runs on (${at(landed, x1, x2)})`);
  // Every finger lifted: he stops.
  await frames(page, 12);
  const x3 = await look(page);
  check(standsStill(x2, x3), `${what}: every finger lifted, he stands (${at(x2, x3)})`);

  // A finger slid from Left onto Right turns him: running left while on Left, running right
  // while on Right.
  const slider = await page.touchscreen.touchStart(controls.Left.x, controls.Left.y);
  await frames(page, 4);
  const x4 = await look(page);
  await slider.move((controls.Left.x + controls.Right.x) / 2, controls.Left.y);
  await slider.move(controls.Right.x, controls.Right.y);
  await frames(page, 2);
  const x5 = await look(page);
  await frames(page, 6);
  await slider.end();
  await frames(page, 4);
  const x6 = await look(page);
  check(runsLeft(x3, x4) && runsRight(x5, x6),
        `${what}: a finger slid from Left onto Right turns him (${at(x3, x4, x5, x6)})`);

  // A finger the browser cancels, or one left on a page that another tab hides, lets its key
  // go. Right is the key: held on by mistake, it would run him on or scroll the level, which
  // the looks tell, where Left would end at the wall and look like standing. He is brought
  // back left first, and not looked at while he runs.
  const x7 = await broughtLeft(page, controls, x6, 300);
  const finger = {x: Math.round(controls.Right.x), y: Math.round(controls.Right.y), id: 1};
  await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [finger]});
  await frames(page, 4);
  await session.send('Input.dispatchTouchEvent', {type: 'touchCancel', touchPoints: []});
  await frames(page, 4);
  const x8 = await look(page);
  await frames(page, 12);
  const x9 = await look(page);
  check(runsRight(x7, x8) && standsStill(x8, x9),
        `${what}: a finger on Right cancelled by the browser lets Right go (${at(x7, x8, x9)})`);

  const other = await context.newPage();  // opened first: that takes a while
  await page.bringToFront();
  const x10 = await broughtLeft(page, controls, x9, 300);
  const held = await page.touchscreen.touchStart(controls.Right.x, controls.Right.y);
  await frames(page, 4);
  await other.bringToFront();
  await sleep(300);
  await page.bringToFront();
  await frames(page, 8);
  const x11 = await look(page);
  await frames(page, 12);
  const x12 = await look(page);
  await held.end();
  await other.close();
  check(runsRight(x10, x11) && standsStill(x11, x12),
        `${what}: a finger on Right when another tab hid the page lets Right go (${at(x10, x11, x12)})`);

  // No zoom, no scroll, no reload, no selection, no menu: a pinch over the game, a swipe down
  // (pull to refresh), a double tap on Jump and on the game, a long press on the game.
  const middle = {x: game.left + game.width / 2, y: game.top + game.height / 2};
  const a = await page.touchscreen.touchStart(middle.x - 20, middle.y);
  const b = await page.touchscreen.touchStart(middle.x + 20, middle.y);
  for (let i = 1; i <= 8; i++) {
    await a.move(middle.x - 20 - i * 12, middle.y);
    await b.move(middle.x + 20 + i * 12, middle.y);
  }
  await a.end();
  await b.end();
  const swipe = await page.touchscreen.touchStart(middle.x, game.top + 10);
  for (let i = 1; i <= 8; i++) await swipe.move(middle.x, game.top + 10 + i * 25);
  await swipe.end();
  for (const place of [controls.Jump, middle]) {
    await page.touchscreen.tap(place.x, place.y);
    await sleep(60);
    await page.touchscreen.tap(place.x, place.y);
    await sleep(300);
  }
  await tap(page, middle, 900);
  await sleep(300);
  const view = await noZoomNoScroll(page);
  check(view.scale === 1 && view.scroll.every(s => s === 0) && view.same && view.selected === '' &&
        view.menus === 0,
        `${what}: pinch, swipe, double taps and a long press: scale ${view.scale}, scrolled ` +
        `${view.scroll.join('/')}, ${view.same ? 'the same page' : 'reloaded'}, selected ` +
        `"${view.selected}", ${view.menus} menus`);

  if (process.env.TESSARUN_SCREENSHOTS) {
    const file = path.join(process.env.TESSARUN_SCREENSHOTS,
                           `phone-${viewport.isLandscape ? 'sideways' : 'upright'}.png`);
    const shooter = await page.touchscreen.touchStart(controls.Right.x, controls.Right.y);
    await sleep(300);
    await page.screenshot({path: file});
    await shooter.end();
    console.log(`      saved ${file}`);
  }

  // Fire on the end picture goes back to the title: Right held runs him into the first pit.
  const runner = await page.touchscreen.touchStart(controls.Right.x, controls.Right.y);
  let end = 'play';
  for (let i = 0; i < 30 && end === 'play'; i++) {
    await sleep(200);
    end = await screen(page);
  }
  await runner.end();
  await sleep(300);
  await tap(page, controls.Fire);
  let after = end;
  for (let i = 0; i < 15 && after !== 'title'; i++) {  // the game waits 300 ms after each screen
    await sleep(200);
    after = await screen(page);
  }
  check(end === 'lose' && after === 'title',
        `${what}: Right held runs him into the pit (the ${end} screen); Fire goes back to the ${after}`);
  await finish();
}

// A desktop without a touch screen: no controls, and the fullscreen button where it was.
async function desktop(browser, url) {
  const {page, finish} = await openPage(browser, url, 'a desktop without touch', {viewport: Desktop});
  await waitForFrames(page, 2);
  await hold(page, 'Enter', 120);
  await sleep(300);
  const shown = await controlsShown(page);
  const controls = await boxes(page);
  const button = await page.$eval('#fullscreen', e => e.getBoundingClientRect().toJSON());
  check(!shown && Labels.every(label => !controls[label]) && button.right > Desktop.width - 20 &&
        button.bottom > Desktop.height - 20,
        `a desktop without touch shows no controls, the fullscreen button at the bottom right`);
  await finish();
}

// A desktop whose main pointer is a mouse, with a touch screen too: the first touch shows the
// controls and plays nothing; a key hides them; the next touch shows them again.
async function desktopTouched(browser, url) {
  const {page, finish} = await openPage(browser, url, 'a desktop touched', {viewport: Desktop});
  await waitForFrames(page, 2);
  await touchScreen(page);  // after the page has seen its main pointer: a mouse
  await sleep(300);
  const before = await controlsShown(page);
  await page.touchscreen.tap(Desktop.width / 2, Desktop.height / 2);
  await sleep(300);
  const touched = await controlsShown(page);
  const still = await screen(page);
  await hold(page, 'KeyB', 120);
  await sleep(100);
  const keyed = await controlsShown(page);
  await page.touchscreen.tap(Desktop.width / 2, Desktop.height / 2);
  await sleep(100);
  const again = await controlsShown(page);
  check(!before && touched && still === 'title' && !keyed && again,
        `a mouse's desktop: no controls (${before}), the first touch shows them (${touched}) and ` +
        `the ${still} stays, a key hides them (${!keyed}), a touch shows them again (${again})`);
  await finish();
}

// A pad faked before the page loads: the standard mapping's buttons as the tests flip them.
function fakePad() {
  const pad = {
    id: 'A test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
  };
  window.testPad = pad;
  Object.defineProperty(navigator, 'getGamepads', {value: () => [pad, null, null, null]});
}

async function gamepad(browser, url) {
  const {page, finish} = await openPage(browser, url, 'a gamepad', {
    viewport: Sideways,
    beforeLoad: page => page.evaluateOnNewDocument(fakePad),
  });
  await waitForFrames(page, 2);
  await sleep(300);
  const button = (index, pressed) => page.evaluate((i, p) => {
    testPad.buttons[i].pressed = p;
    testPad.buttons[i].value = p ? 1 : 0;
    testPad.timestamp++;
  }, index, pressed);
  const press = async (index, ms) => {
    await button(index, true);
    await sleep(ms);
    await button(index, false);
  };
  const stick = x => page.evaluate(v => { testPad.axes[0] = v; }, x);

  // A pad the browser cannot map has its buttons in an order of its own: it plays nothing.
  await page.evaluate(() => { testPad.mapping = ''; });
  await press(9, 150);
  await sleep(200);
  const unmapped = await screen(page);
  await page.evaluate(() => { testPad.mapping = 'standard'; });
  check(unmapped === 'title', `a pad without the standard mapping: its Start does nothing (the ${unmapped})`);

  const touchBefore = await controlsShown(page);
  await press(9, 150);
  await sleep(400);
  const started = await screen(page);
  const touchAfter = await controlsShown(page);
  check(started === 'play' && touchBefore && !touchAfter,
        `the pad's Start starts play (the ${started}) and hides the touch controls (${touchBefore} then ${touchAfter})`);

  // Each press is short and he is looked at once it is let go: he stays left of 600.
  const x0 = await look(page);
  await button(15, true);  // D-pad right
  await frames(page, 10);
  await button(15, false);
  await frames(page, 4);
  const x1 = await look(page);
  check(runsRight(x0, x1), `the D-pad's right runs (${at(x0, x1)})`);

  // The left stick: Left and Right beyond a quarter of its travel, nothing within it.
  const cases = [[0.2, 'stands'], [0.6, 'runs right'], [-0.2, 'stands'], [-0.6, 'runs left']];
  for (const [x, expected] of cases) {
    const from = await look(page);
    await stick(x);
    await frames(page, 10);
    await stick(0);
    await frames(page, 4);
    const to = await look(page);
    const got = standsStill(from, to) ? 'stands' : runsRight(from, to) ? 'runs right' :
                runsLeft(from, to) ? 'runs left' : '?';
    check(got === expected, `the left stick at ${x}: he ${got} (${at(from, to)})`);
  }

  const ground = await look(page);
  await button(0, true);  // A
  let highest = ground.found ? ground.y : 0;
  for (let i = 0; i < 3; i++) {
    const place = await look(page);
    if (place.found) highest = Math.min(highest, place.y);
  }
  await button(0, false);
  check(ground.found && ground.y - highest > 60,
        `the pad's A jumps (${ground.found ? (ground.y - highest).toFixed(0) : '?'} pixels up)`);

  await page.touchscreen.tap(Sideways.width / 2, Sideways.height / 2);
  await sleep(100);
  check(await controlsShown(page), 'a touch after the pad shows the touch controls again');
  await finish();
}

run('the phone', async ({browser, url}) => {
  if (process.env.TESSARUN_SCREENSHOTS) fs.mkdirSync(process.env.TESSARUN_SCREENSHOTS, {recursive: true});
  await playedByTouch(browser, url, 'sideways', Sideways, true);
  await playedByTouch(browser, url, 'upright', Upright, false);
  await desktop(browser, url);
  await desktopTouched(browser, url);
  await gamepad(browser, url);
});
