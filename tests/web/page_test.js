// The game's page in headless Chromium (Debian's), driven by puppeteer-core through DevTools,
// with the site served by the test itself on 127.0.0.1 (tools/web/serve.js):
//   - at a 1366 x 768 viewport the title fills the page at 16:9, as ImageMagick scales the
//     title picture; the first frame comes, and when (printed, with what the page loaded);
//   - the title music waits for the first key; the game follows the window's size; the button
//     makes the page fullscreen and F11 takes it back;
//   - Enter starts play, Right runs (the hero leaves the place he started from), frames come at
//     60 a second: the intervals' median and share under 20 ms, the game's work per frame;
//   - a hidden page stands still with its sound held, and goes on when shown again: hidden as
//     a test may fake it (the page's visibility state), and as a browser hides it (another tab
//     brought to the front), the title music playing;
//   - Escape held after play ends the game: the page says so, and "Play again" gives the title
//     (on a page never clicked before its keys: the keyboard works without a first click);
//   - a level file missing: the page shows the message the replay tool gives for the same
//     fault, and the game has ended;
//   - a file of the site missing (the game's data, its wasm, its script): the page names it and
//     says that reloading may help, and its Reload button starts the game once the file is back;
//   - no page errors, no console errors anywhere.
//
//   NODE_PATH=<folder with puppeteer-core> node tests/web/page_test.js SITE REPLAY_JS
// SITE is build-web/site, REPLAY_JS build-web/tools/replay/tessarun-replay.js. Needs chromium
// and ImageMagick. Exit status 0 when every check passed.
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  Viewport, check, crop, difference, framesShown, hold, openPage, percentile, run, shot, sleep,
  sourceDir, waitForFrames, work,
} = require('./browser.js');

async function titleAndPlay(browser, url) {
  const {page, finish} = await openPage(browser, url, 'title and play');
  // The first presented frame is the black one of the start, the second the title.
  await waitForFrames(page, 2);
  const start = await page.evaluate(() => ({
    first: Module.frameStats.frameTimes[0],
    title: Module.frameStats.frameTimes[1],
    ready: Module.runtimeReadyAt,
    script: Module.pageScriptAt,
    loaded: performance.getEntriesByType('resource').map(r => [r.name.split('/').pop(),
                                                                Math.round(r.responseEnd)]),
  }));
  console.log(`      first frame ${start.first.toFixed(0)} ms after navigation (a browser just ` +
              `started), the title ${start.title.toFixed(0)} ms; the page's script ran at ` +
              `${start.script.toFixed(0)} ms, the game started at ${start.ready.toFixed(0)} ms; files loaded by (ms): ` +
              start.loaded.map(([name, at]) => `${name} ${at}`).join(', '));
  await sleep(500);  // pictures decoded between the first frames

  const title = await shot(page, 'title.png');
  const expected = path.join(work, 'title-expected.png');
  execFileSync('convert', [path.join(sourceDir, 'img/start.png'), '-resize',
                           `${Viewport.width}x${Viewport.height}!`, expected]);
  const black = path.join(work, 'black.png');
  execFileSync('convert', ['-size', `${Viewport.width}x${Viewport.height}`, 'xc:black', black]);
  const titleDifference = difference(title, expected);
  console.log(`      title against img/start.png scaled to ${Viewport.width}x${Viewport.height}: ` +
              `RMSE ${titleDifference.toFixed(4)} (against black: ${difference(title, black).toFixed(4)})`);
  check(titleDifference < 0.04, 'the title fills the 1366 x 768 page at 16:9');
  const hidden = await page.$eval('#loading', e => e.hidden);
  check(hidden, 'the loading bar is gone once the game shows');

  // Browsers let sound start only at a key or a click: the title music waits for the first key
  // (B does nothing on the title), and plays from then on.
  const sound = () => page.evaluate(() => ({
    state: Module.audioContext ? Module.audioContext.state : 'not made',
    playing: Module.sounds[1].playing.length,
    waiting: Module.sounds[1].waiting,
  }));
  const beforeKey = await sound();
  await hold(page, 'KeyB', 120);
  await page.waitForFunction(() => Module.audioContext && Module.audioContext.state === 'running' &&
                             Module.sounds[1].playing.length === 1, {timeout: 5000})
      .catch(() => {});
  const afterKey = await sound();
  check(beforeKey.state === 'not made' && beforeKey.playing === 0 && beforeKey.waiting === 1 &&
        afterKey.state === 'running' && afterKey.playing === 1 && afterKey.waiting === 0,
        `the title music starts at the first key (before: sound ${beforeKey.state}, ` +
        `${beforeKey.waiting} play waiting; after: ${afterKey.state}, ${afterKey.playing} playing)`);

  // The page follows the window: a 1000 x 700 window gets the game at 1000 x 562.5, centred
  // between black bars; fullscreen through the button, and back with F11.
  await page.setViewport({width: 1000, height: 700});
  await sleep(100);
  const box = await page.$eval('#game', e => e.getBoundingClientRect().toJSON());
  check(Math.abs(box.width - 1000) < 0.5 && Math.abs(box.height - 562.5) < 0.5 &&
        Math.abs(box.top - 68.75) < 0.5 && Math.abs(box.left) < 0.5,
        `resized to 1000 x 700, the game is ${box.width} x ${box.height} at (${box.left}, ${box.top})`);
  await page.setViewport(Viewport);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 3000})
      .catch(() => {});
  const fullscreen = await page.evaluate(() => document.fullscreenElement !== null);
  await hold(page, 'F11', 120);
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 3000})
      .catch(() => {});
  const windowed = await page.evaluate(() => document.fullscreenElement === null);
  check(fullscreen && windowed, `the button makes the page fullscreen (${fullscreen}), F11 ` +
        `takes it back (${windowed})`);
  await page.setViewport(Viewport);
  await sleep(200);

  // Enter starts play: the picture is no longer the title.
  await hold(page, 'Enter', 120);
  await sleep(400);
  const playA = await shot(page, 'play-a.png');
  check(difference(playA, title) > 0.1, 'Enter starts play (the title is gone)');
  await sleep(300);
  const playB = await shot(page, 'play-b.png');
  // Right runs: the hero, standing at x 100 of 1920 (71 of 1366), leaves that place and shows
  // up further right, where there was only the backdrop (he idles in two pictures, so his own
  // place changes a little while he stands). Ahead of him the picture changes far more when he
  // runs in than while he stands: not nothing while he stands, since a page whose frames come
  // late changes how it draws them (scaled by the game, by the browser, at half size), which
  // moves every pixel a little (seen once on a busy machine: 0.016 standing, 0.090 running).
  await hold(page, 'ArrowRight', 400);
  await sleep(100);
  const playC = await shot(page, 'play-c.png');
  const places = {start: '70x90+36+552', ahead: '140x90+160+552'};
  const changed = {};
  for (const [place, geometry] of Object.entries(places)) {
    const [a, b, c] = [playA, playB, playC].map((p, i) => crop(p, geometry, `${place}-${i}.png`));
    changed[place] = {standing: difference(a, b), running: difference(b, c)};
    console.log(`      ${place === 'start' ? 'where the hero started' : 'ahead of him'}: RMSE ` +
                `${changed[place].standing.toFixed(4)} standing, ${changed[place].running.toFixed(4)} after Right`);
  }
  check(changed.start.running > 0.05 && changed.ahead.running > 0.05 &&
        changed.ahead.running > 3 * changed.ahead.standing,
        'Right runs (the hero leaves his starting place, further right)');

  // Pacing: five seconds of play.
  const before = await framesShown(page);
  await sleep(5000);
  const stats = await page.evaluate(from => ({
    times: Module.frameStats.frameTimes.slice(from),
    work: Module.frameStats.workMillis.slice(from),
    put: Module.frameStats.putMillis.slice(from),
  }), before);
  const intervals = stats.times.slice(1).map((t, i) => t - stats.times[i]).sort((a, b) => a - b);
  const median = percentile(intervals, 0.5);
  const under20 = intervals.filter(t => t < 20).length / intervals.length;
  const workTimes = stats.work.slice().sort((a, b) => a - b);
  const put = stats.put.slice().sort((a, b) => a - b);
  console.log(`      pacing over ${intervals.length} frames: median ${median.toFixed(2)} ms, ` +
              `${(under20 * 100).toFixed(1)} % under 20 ms, p99 ${percentile(intervals, 0.99).toFixed(2)} ms, ` +
              `max ${intervals[intervals.length - 1].toFixed(2)} ms`);
  console.log(`      the game's work per frame (wasm, with the conversion): median ` +
              `${percentile(workTimes, 0.5).toFixed(2)} ms, p95 ${percentile(workTimes, 0.95).toFixed(2)} ms; ` +
              `putImageData median ${percentile(put, 0.5).toFixed(2)} ms`);
  check(intervals.length >= 250, 'frames keep coming in play');
  check(Math.abs(median - 1000 / 60) < 1, 'frames come at 60 a second (median 16.7 ms)');
  check(under20 >= 0.95, 'at least 95 % of frame intervals under 20 ms');

  // A hidden page stands still, its sound held; shown again, it goes on.
  const setHidden = hidden => page.evaluate(h => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                         get: () => (h ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await sleep(300);
  const hiddenFrom = await framesShown(page);
  await sleep(1000);
  const hiddenTo = await framesShown(page);
  const held = await page.evaluate(() => Module.audioContext && Module.audioContext.state);
  check(hiddenTo - hiddenFrom <= 1, `a hidden page stands still (${hiddenTo - hiddenFrom} frames in 1 s)`);
  check(held === 'suspended', `the sound is held while hidden (${held})`);
  await setHidden(false);
  await sleep(500);
  check(await framesShown(page) - hiddenTo > 15, 'shown again, the game goes on');
  await finish();
}

// Another tab brought to the front hides the page as a browser does: its animation frames stop,
// and with them the game's frames, so the page itself holds the sound. Its audio clock stands
// still (no sound plays) until the game's tab is in front again; then the music and the game
// go on.
async function hiddenByAnotherTab(browser, url) {
  const {page, context, finish} = await openPage(browser, url, 'hidden by another tab');
  await waitForFrames(page, 2);
  await hold(page, 'KeyB', 120);  // the first key: the title music starts
  await page.waitForFunction(() => Module.audioContext && Module.audioContext.state === 'running' &&
                             Module.sounds[1].playing.length === 1, {timeout: 5000})
      .catch(() => {});
  const sound = () => page.evaluate(() => ({
    hidden: document.hidden,
    state: Module.audioContext ? Module.audioContext.state : 'not made',
    clock: Module.audioContext ? Module.audioContext.currentTime : 0,
    playing: Module.sounds[1].playing.length,
    frames: Module.frameStats.frameTimes.length,
  }));
  const before = await sound();
  check(before.state === 'running' && before.playing === 1,
        `the title music plays before the page is hidden (${before.state}, ${before.playing} playing)`);

  const other = await context.newPage();
  await other.bringToFront();
  await sleep(300);
  const hiddenA = await sound();
  await sleep(1000);
  const hiddenB = await sound();
  check(hiddenA.hidden && hiddenA.state === 'suspended' && hiddenB.clock === hiddenA.clock,
        `another tab in front: the page is hidden (${hiddenA.hidden}), its sound ${hiddenA.state}, ` +
        `its audio clock stands still (${hiddenA.clock.toFixed(3)} s, 1 s later ${hiddenB.clock.toFixed(3)} s)`);
  check(hiddenB.frames - hiddenA.frames <= 1,
        `the game stands still behind another tab (${hiddenB.frames - hiddenA.frames} frames in 1 s)`);

  await page.bringToFront();
  await page.waitForFunction(() => Module.audioContext.state === 'running', {timeout: 3000})
      .catch(() => {});
  const shownA = await sound();
  // Counted in frames, not in time: a machine busy for a moment does not fail it.
  await page.waitForFunction(n => Module.frameStats.frameTimes.length >= n, {timeout: 5000},
                             shownA.frames + 30).catch(() => {});
  const shownB = await sound();
  check(!shownA.hidden && shownA.state === 'running' && shownB.clock > shownA.clock + 0.2 &&
        shownB.playing === 1,
        `in front again: the sound ${shownA.state}, its clock goes on (+${(shownB.clock - shownA.clock).toFixed(3)} s ` +
        `in ${shownB.frames - shownA.frames} frames), the music still playing (${shownB.playing})`);
  check(shownB.frames - shownA.frames >= 30, `in front again, the game goes on (${shownB.frames - shownA.frames} frames)`);
  const title = await shot(page, 'tab-title.png');
  await hold(page, 'Enter', 120);
  await sleep(300);
  check(difference(await shot(page, 'tab-play.png'), title) > 0.1, 'in front again, Enter starts play');
  await other.close();
  await finish();
}

async function endOfGame(browser, url) {
  const {page, finish} = await openPage(browser, url, 'end of the game');
  await waitForFrames(page, 2);
  const again = await page.evaluate(() => Module.frameStats.frameTimes.slice(0, 2));
  console.log(`      in a browser already running: first frame ${again[0].toFixed(0)} ms after ` +
              `navigation, the title ${again[1].toFixed(0)} ms`);
  await sleep(300);
  await hold(page, 'Enter', 120);
  await sleep(300);
  // Escape leaves play, and held at the check 900 ms later it ends the game.
  await hold(page, 'Escape', 1500);
  await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 5000})
      .catch(() => {});
  const ended = await page.evaluate(() => ({
    shown: !document.getElementById('ended').hidden,
    text: document.getElementById('ended').textContent,
    again: !document.getElementById('again').hidden,
    status: window.tessarunExitStatus,
  }));
  check(ended.shown && ended.again && ended.status === 0,
        `Escape held after play: "${ended.text}", a Play again button, status ${ended.status}`);
  await page.click('#again');
  await page.waitForNavigation({timeout: 10000}).catch(() => {});
  await waitForFrames(page, 3).catch(() => {});
  check(await framesShown(page) >= 3, 'Play again starts the game anew');
  await finish();
}

// The site with map.csv left out of the data package's list of files: the game finds it nowhere.
async function missingLevelFile(browser, url, site, replayTool) {
  const script = fs.readFileSync(path.join(site, 'tessarun.js'), 'utf8');
  const entry = /\{"filename":"\/map\.csv","start":\d+,"end":\d+\},?/.exec(script);
  check(entry !== null, 'the data package lists map.csv');
  if (!entry) return;
  const withoutMap = script.replace(entry[0], '');

  // What the game says when map.csv is missing, from the replay tool in a folder without it; the
  // page's working directory is /.
  const folder = path.join(work, 'no-map');
  fs.mkdirSync(folder);
  for (const name of ['img', 'sound']) {
    fs.cpSync(path.join(sourceDir, name), path.join(folder, name), {recursive: true});
  }
  fs.copyFileSync(path.join(sourceDir, 'collision.csv'), path.join(folder, 'collision.csv'));
  fs.writeFileSync(path.join(folder, 'one.replay'), '-\n');
  const replay = spawnSync('node', [replayTool, 'one.replay'], {cwd: folder, encoding: 'utf8'});
  const expected = replay.stderr.trim().split(folder).join('/');
  check(replay.status === 1 && expected.startsWith('map.csv: '),
        `the replay tool names the missing file: "${expected}"`);

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Viewport);
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.setRequestInterception(true);
  page.on('request', request => {
    if (request.url().endsWith('/tessarun.js')) {
      request.respond({status: 200, contentType: 'text/javascript', body: withoutMap});
    } else {
      request.continue();
    }
  });
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 20000})
      .catch(() => {});
  const shown = await page.evaluate(() => ({
    message: document.getElementById('message-text').textContent,
    ended: !document.getElementById('ended').hidden,
    status: window.tessarunExitStatus,
  }));
  check(shown.message === expected && shown.ended && shown.status === 1,
        `map.csv missing: the page shows "${shown.message}" and the game has ended (status ${shown.status})`);
  check(errors.length === 0, `map.csv missing: no page errors${errors.length ? ': ' + errors.join('; ') : ''}`);
  await context.close();
}

// A file of the site that the host does not have: the page names it and says that reloading
// may help, instead of loading for ever. Once the file is there again, Reload starts the game.
const MissingSiteFiles = [
  ['tessarun.data', 'the game\'s pictures, sound and level'],
  ['tessarun.wasm', 'the game\'s code'],
  ['tessarun.js', 'the script that starts the game'],
];

async function missingSiteFile(browser, url, [file, what]) {
  let missing = true;
  const {page, finish} = await openPage(browser, url, `${file} missing`, {
    beforeLoad: async page => {
      await page.setRequestInterception(true);
      page.on('request', request => {
        if (missing && new URL(request.url()).pathname.endsWith('/' + file)) {
          request.respond({status: 404, contentType: 'text/plain', body: 'not found\n'});
        } else {
          request.continue();
        }
      });
    },
  });
  await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 20000})
      .catch(() => {});
  const shown = await page.evaluate(() => ({
    message: document.getElementById('message').hidden ? '' : document.getElementById('message-text').textContent,
    loading: !document.getElementById('loading').hidden,
    button: document.getElementById('again').hidden ? '' : document.getElementById('again').textContent,
  }));
  check(shown.message.includes(file) && /reload/i.test(shown.message) && !shown.loading &&
        shown.button === 'Reload',
        `${file} (${what}) missing: the page says "${shown.message.replace(/\n/g, ' ')}", ` +
        `a "${shown.button}" button${shown.loading ? ', still loading' : ''}`);
  missing = false;
  await page.click('#again');
  await page.waitForNavigation({timeout: 10000}).catch(() => {});
  await waitForFrames(page, 2).catch(() => {});
  check(await framesShown(page) >= 2, `${file} back: Reload starts the game`);
  // The browser itself reports the failed request on the console.
  await finish([/Failed to load resource: the server responded with a status of 404/]);
}

run('the page', async ({browser, url, site, args: [replayTool]}) => {
  if (!replayTool) {
    console.error('usage: node tests/web/page_test.js SITE REPLAY_JS');
    process.exit(2);
  }
  await titleAndPlay(browser, url);
  await hiddenByAnotherTab(browser, url);
  await endOfGame(browser, url);
  await missingLevelFile(browser, url, site, replayTool);
  for (const missing of MissingSiteFiles) await missingSiteFile(browser, url, missing);
});
