// The game in the page started as a page starts it to watch a run: the arguments
// `--watch /watch/shared.run` in Module.arguments, the run written into the page's file system
// before the game starts. A run recorded by the desktop game on the shipped level plays to its
// end picture (lost: the lose picture) and stays there; Escape ends the game with status 0. A
// run of another level is refused with --verify's line on the page, status 1.
//
//   NODE_PATH=... node tests/web/watch_test.js SITE
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {check, crop, difference, hold, openPage, run, shot, sleep, sourceDir} = require('./browser.js');

// Hands the game its arguments and the run as the page would: Module, made by page.js, gets
// them the moment it is set.
function watching(runText) {
  return async page => {
    await page.evaluateOnNewDocument(text => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: value => {
          module = value;
          module.arguments = ['--watch', '/watch/shared.run'];
          module.preRun = [() => {
            FS.mkdir('/watch');
            FS.writeFile('/watch/shared.run', text);
          }];
        },
      });
    }, runText);
  };
}

async function exitStatus(page, timeout = 10000) {
  await page.waitForFunction(() => window.tessarunExitStatus !== undefined, {timeout});
  return page.evaluate(() => window.tessarunExitStatus);
}

run('watching a run in the page', async ({browser, url}) => {
  const runs = path.join(sourceDir, 'tests', 'runs');
  const lost = fs.readFileSync(path.join(runs, 'shipped-lost.run'), 'utf8');
  const lose = path.join(sourceDir, 'img', 'loose.png');

  {
    const {page, finish} = await openPage(browser, url, 'a run watched', {beforeLoad: watching(lost)});
    // 140 frames and the game's two pauses before its end picture: well within 8 s.
    await sleep(8000);
    const end = await shot(page, 'watched-end.png');
    await sleep(1000);
    const later = await shot(page, 'watched-later.png');
    check(difference(end, later) === 0, 'the end picture stays');
    // The canvas shows the picture scaled, the line over it: near the lose picture so scaled.
    const box = await (await page.$('canvas')).boundingBox();
    const [w, h] = [Math.round(box.width), Math.round(box.height)];
    const canvasShot = crop(end, `${w}x${h}+${Math.round(box.x)}+${Math.round(box.y)}`, 'canvas.png');
    const expected = path.join(path.dirname(canvasShot), 'lose-scaled.png');
    execFileSync('convert', [lose, '-resize', `${w}x${h}!`, expected]);
    const fromLose = difference(canvasShot, expected);
    check(fromLose < 0.1, `the run ends on the lose picture (RMSE ${fromLose.toFixed(4)})`);
    await hold(page, 'Escape', 100);
    check(await exitStatus(page) === 0, 'Escape ends the game with status 0');
    await finish();
  }

  {
    const flat = fs.readFileSync(path.join(runs, 'flat-won.run'), 'utf8');
    const {page, finish} = await openPage(browser, url, 'a run of another level', {beforeLoad: watching(flat)});
    check(await exitStatus(page, 20000) === 1, 'a run of another level: status 1');
    const said = await page.evaluate(() => document.getElementById('message-text').textContent);
    check(said.startsWith('/watch/shared.run: played on another level: map.csv is sha256 '),
          `the page says --verify's line: ${said}`);
    // The refusal goes to stderr too, which the page's console shows as an error.
    await finish([/played on another level/]);
  }
});
