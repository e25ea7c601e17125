// How long the link to a minute's game is: games played in the page (headless Chromium) for
// 3,600 frames of play with keys that change at a busy pace (every 10 to 26 frames: runs left
// and right, jumps and shots) and at a calmer one (every 30 to 70 frames, Right at most 20),
// near the start, where a blind player does not fall, each left with Escape; the page keeps each as last.run.
// Prints each run's size and the length of the link "Share" gives for it, and, given the
// native replay tool, of the link `tessarun-replay --link` prints.
//
//   NODE_PATH=~/.cache/tessarun-web/node_modules node bench/link_length.js SITE [NATIVE_REPLAY]
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {check, openPage, run, sleep, sourceDir, waitForFrames, work} = require('../tests/web/browser.js');

// A small fixed generator: the same minute every time.
function* keys(seed, shortest, longest) {
  let state = seed;
  const next = n => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  for (;;) {
    const held = [['ArrowRight', 'ArrowLeft', 'ArrowLeft'][next(3)]];
    const extra = ['', '', 'KeyB', 'Space'][next(4)];
    if (extra) held.push(extra);
    // Right is held for at most 20 frames at a time, Left as long as it comes: the hero keeps
    // to the start, away from the first pit.
    const frames = Math.min(shortest + next(longest - shortest + 1), held[0] === 'ArrowRight' ? 20 : 1000);
    const pause = 2 + next(Math.max(1, frames / 2));
    yield {held, frames: frames - pause};
    yield {held: [], frames: pause};
  }
}

async function minute(browser, url, nativeReplay, pace, shortest, longest) {
  const {page, context, finish} = await openPage(browser, url, `a minute played at a ${pace} pace`);
  const folder = path.join(work, `saved-${pace}`);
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
  const frameCount = () => page.evaluate(() => Module.frameStats.frameTimes.length);
  const start = await frameCount();
  for (const {held, frames} of keys(2, shortest, longest)) {
    if (await frameCount() - start >= 3610) break;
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
  console.log(`${pace} pace, keys changing every ${shortest} to ${longest} frames:`);
  console.log(`  the run: ${bytes.length} bytes, ${bytes.toString().split('\n').length - 1} lines; ${result}`);
  console.log(`  its link from the page's Share (the browser's deflate-raw): fragment ${fragment.length} characters`);
  if (nativeReplay) {
    const native = spawnSync(nativeReplay, ['--link', file], {encoding: 'utf8'});
    console.log(`  its link from tessarun-replay --link (zlib, level 9): fragment ${native.stdout.trim().length} characters`);
  }
  check(/result left, .*frames (\d+)/.test(result) && Number(/frames (\d+)/.exec(result)[1]) >= 3600,
        `the game lasted a minute and was left with Escape: ${result}`);
  await finish();
}

run('link_length', async ({browser, url, args}) => {
  const [nativeReplay] = args;
  await minute(browser, url, nativeReplay, 'busy', 10, 26);
  await minute(browser, url, nativeReplay, 'calm', 30, 70);
});
