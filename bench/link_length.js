// How long the link to a minute's game is: a game played in the page (headless Chromium) for
// 60 seconds with keys that change every 8 to 26 frames (runs left and right, jumps and shots,
// near the start, where a blind player does not fall), left with Escape; the page keeps it as
// last.run. Prints the run's size and the length of the link "Share" gives for it, and, given
// the native replay tool, of the link `tessarun-replay --link` prints.
//
//   NODE_PATH=~/.cache/tessarun-web/node_modules node bench/link_length.js SITE [NATIVE_REPLAY]
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {check, openPage, run, sleep, sourceDir, waitForFrames, work} = require('../tests/web/browser.js');

// A small fixed generator: the same minute every time.
function* keys(seed) {
  let state = seed;
  const next = n => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  for (;;) {
    const held = [['ArrowRight', 'ArrowLeft', 'ArrowLeft'][next(3)]];
    const extra = ['', '', 'KeyB', 'Space'][next(4)];
    if (extra) held.push(extra);
    yield {held, frames: 8 + next(9)};
    yield {held: [], frames: 2 + next(9)};
  }
}

run('link_length', async ({browser, url, args}) => {
  const [nativeReplay] = args;
  const {page, context, finish} = await openPage(browser, url, 'a minute played');
  const folder = path.join(work, 'saved');
  fs.mkdirSync(folder);
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     {behavior: 'allow', downloadPath: folder, browserContextId: context.id});
  await waitForFrames(page, 2);
  await sleep(300);
  await page.keyboard.down('Enter');
  await sleep(150);
  await page.keyboard.up('Enter');
  await sleep(100);
  const start = Date.now();
  for (const {held, frames} of keys(2)) {
    if (Date.now() - start > 60000) break;
    for (const key of held) await page.keyboard.down(key);
    await sleep(frames * 1000 / 60);
    for (const key of held) await page.keyboard.up(key);
  }
  await page.keyboard.down('Escape');
  await sleep(150);
  await page.keyboard.up('Escape');
  await page.waitForFunction(() => !document.getElementById('share').hidden, {timeout: 10000});
  await page.mouse.move(500, 300);
  await page.mouse.move(520, 320);
  await sleep(400);
  await page.click('#save-last');
  await page.click('#share');
  await page.waitForFunction(() => document.getElementById('share-link').value, {timeout: 5000});
  const link = await page.evaluate(() => document.getElementById('share-link').value);
  const fragment = link.slice(link.indexOf('#'));
  for (let i = 0; i < 50 && !fs.existsSync(path.join(folder, 'last.run')); i++) await sleep(100);
  const file = path.join(folder, 'last.run');
  const bytes = fs.readFileSync(file);
  const result = bytes.toString().trim().split('\n').pop();
  console.log(`the run: ${bytes.length} bytes, ${bytes.toString().split('\n').length - 1} lines; ${result}`);
  console.log(`its link from the page's Share (the browser's deflate-raw): fragment ${fragment.length} characters`);
  if (nativeReplay) {
    const native = spawnSync(nativeReplay, ['--link', file], {encoding: 'utf8'});
    console.log(`its link from tessarun-replay --link (zlib, level 9): fragment ${native.stdout.trim().length} characters`);
  }
  check(/result left, .*frames (\d+)/.test(result) && Number(/frames (\d+)/.exec(result)[1]) >= 3600,
        'the game lasted a minute and was left with Escape');
  await finish();
});
