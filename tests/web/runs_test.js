// The player's runs in the page, in headless Chromium:
//   - a game played with keys (Enter, then Right into the first pit: lost by falling) is kept:
//     the buttons to save the last and the best run appear, and give files that the replay
//     tool verifies on the shipped level, the game the page showed; the best is the same game;
//   - after a reload the page's storage still holds the run: the buttons are there at once and
//     give the same file;
//   - two tabs of the page, both open before either plays, each add their runs to the storage:
//     a game left in one keeps the best lost in the other;
//   - a browser that keeps nothing for the page still keeps the runs for the visit, and says so
//     once on the console;
//   - "Share" gives a link to the page ending in #run=, which node's zlib reads back into the
//     same file (the browser's deflate-raw against zlib's inflate);
//   - the page opened with the replay tool's link of that run plays it (--watch): its end
//     picture is the picture the game showed when it was played, and Escape leaves with 0;
//   - on a phone the same link shows the touch controls of watching, in place of those of play:
//     Pause holds the picture and lets it go on, Leave ends;
//   - "Watch a run" plays a run file picked or dropped on the page, one that begins with a
//     byte-order mark too; another file, or one larger than any run, is named;
//   - links to runs the game refuses (another level, a newer format, damaged, a key line of a
//     megabyte) are named in --verify's words, what they quote cut short on the page and the
//     console, and nothing is said of a run that ended;
//   - links that hold no run (a cut link, bytes that are not deflate, a file that is not a
//     run, more than any run: up to 400 MB inflated) are named on the page in a player's words,
//     and no game starts; a link to a run that begins with a byte-order mark plays;
//   - another script's Module.preRun is kept when a link is opened;
//   - no page errors anywhere.
//
//   NODE_PATH=<folder with puppeteer-core> node tests/web/runs_test.js SITE REPLAY_JS
// Exit status 0 when every check passed.
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {
  check, crop, difference, downloaded, downloadsTo, framesShown, hold, loseByFalling, openPage, run, shot,
  sleep, sourceDir,
  waitForFrames, work,
} = require('./browser.js');

// The bar of run buttons lies over the game: a picture of the game alone leaves it out.
async function gameShot(page, name) {
  await page.evaluate(() => {
    document.getElementById('runs').style.visibility = 'hidden';
    document.getElementById('share-panel').hidden = true;
  });
  const file = await shot(page, name);
  await page.evaluate(() => { document.getElementById('runs').style.visibility = ''; });
  return file;
}

const visible = (page, id) => page.evaluate(id => !document.getElementById(id).hidden, id);

// Shows the bar (the mouse moves) and clicks a button of it.
async function clickRunButton(page, id) {
  await page.mouse.move(600, 300);
  await page.mouse.move(620, 320);
  await sleep(400);  // the bar fades in
  await page.click('#' + id);
}

function verify(replayTool, file) {
  const result = spawnSync('node', [path.resolve(replayTool), '--verify', file],
                           {cwd: sourceDir, encoding: 'utf8'});
  return {status: result.status, line: (result.stdout + result.stderr).trim()};
}

async function keptAndShared(browser, url, replayTool) {
  const {page, context, finish} = await openPage(browser, url, 'a game kept');
  const folder = path.join(work, 'saved');
  await downloadsTo(browser, context, folder);
  await waitForFrames(page, 2);
  check(!(await visible(page, 'share')) && !(await visible(page, 'save-last')),
        'before any game the page has no run to share or save');
  await sleep(300);
  await hold(page, 'Enter', 150);
  await sleep(300);
  // Right held from the start runs into the first pit: the lose picture.
  await hold(page, 'ArrowRight', 2500);
  await page.waitForFunction(() => !document.getElementById('save-best').hidden, {timeout: 10000})
      .catch(() => {});
  check(await visible(page, 'share') && await visible(page, 'save-last') && await visible(page, 'save-best'),
        'after a game lost: Share, Save the last run and Save the best run');
  await sleep(1500);  // the end picture's animation, if any, at rest
  const endPicture = await gameShot(page, 'end-played.png');

  await clickRunButton(page, 'save-last');
  const last = await downloaded(folder, /^last\.run$/);
  check(last !== null, 'Save the last run gives last.run');
  if (!last) return finish();
  const verified = verify(replayTool, path.join(folder, 'last.run'));
  check(verified.status === 0 && /: lost by falling in \d+ frames/.test(verified.line),
        `the saved run verifies on the shipped level: ${verified.line}`);
  await clickRunButton(page, 'save-best');
  const best = await downloaded(folder, /^best-[0-9a-f]{12}\.run$/);
  check(best !== null && best.equals(last), 'Save the best run gives best-XXXXXXXXXXXX.run, the same game');

  // The page's storage across a reload.
  fs.rmSync(path.join(folder, 'last.run'));
  await page.reload();
  await waitForFrames(page, 2);
  await page.waitForFunction(() => !document.getElementById('save-last').hidden, {timeout: 5000})
      .catch(() => {});
  check(await visible(page, 'save-last') && await visible(page, 'share'),
        'reloaded, the page still holds the run: its buttons are there');
  const load = await page.evaluate(() => ({runs: Module.runsFolderLoad, ready: Module.runtimeReadyAt}));
  console.log(`      the runs folder loaded from the page's storage in ${(load.runs.end - load.runs.start).toFixed(1)} ms ` +
              `(${load.runs.start.toFixed(0)} to ${load.runs.end.toFixed(0)} ms after navigation, ` +
              `beside the game's data; the game started at ${load.ready.toFixed(0)} ms)`);
  await clickRunButton(page, 'save-last');
  const again = await downloaded(folder, /^last\.run$/);
  check(again !== null && again.equals(last), 'reloaded, Save the last run gives the same file');

  // Share: the link, copied or shown, reads back into the file.
  await clickRunButton(page, 'share');
  await page.waitForFunction(() => !document.getElementById('share-panel').hidden &&
                             document.getElementById('share-link').value, {timeout: 5000})
      .catch(() => {});
  const shared = await page.evaluate(() => ({
    link: document.getElementById('share-link').value,
    said: document.getElementById('share-status').textContent,
  }));
  const parts = /#run=([A-Za-z0-9_-]+)$/.exec(shared.link);
  let back = null;
  try {
    back = parts && zlib.inflateRawSync(Buffer.from(parts[1], 'base64url'));
  } catch (error) {
    console.log(`      inflate: ${error.message}`);
  }
  check(shared.link.startsWith(url) && back !== null && back.equals(last),
        `Share: "${shared.said}", a link of ${shared.link.length} characters to the page whose ` +
        `run inflates to last.run byte for byte`);
  await finish();
  return {last, endPicture};
}

// Saves a run with its button and gives its bytes (null when none came).
async function saved(page, folder, id, pattern) {
  for (const name of fs.existsSync(folder) ? fs.readdirSync(folder) : []) {
    if (pattern.test(name)) fs.rmSync(path.join(folder, name));
  }
  await clickRunButton(page, id);
  return downloaded(folder, pattern);
}

// Two tabs of the page in one browser, both opened before either plays, so each loaded the
// page's storage empty. A loses a game: its best. Then B, which never saw that best, leaves a
// game with Escape (never a best): the storage is to hold A's best and B's last, as B's
// buttons say after its game and a reload of either tab finds.
async function twoTabs(browser, url) {
  const context = await browser.createBrowserContext();
  const folder = path.join(work, 'two-tabs');
  await downloadsTo(browser, context, folder);
  const a = await openPage(browser, url, 'tab A', {context});
  await waitForFrames(a.page, 2);
  const b = await openPage(browser, url, 'tab B', {context});
  await waitForFrames(b.page, 2);

  await a.page.bringToFront();
  await loseByFalling(a.page);
  const bestA = await saved(a.page, folder, 'save-best', /^best-[0-9a-f]{12}\.run$/);
  check(bestA !== null && /\n# result lost by falling, /.test(bestA.toString()),
        'tab A: a game lost is kept as the best');

  await b.page.bringToFront();
  await sleep(300);
  await hold(b.page, 'Enter', 150);
  await sleep(500);
  await hold(b.page, 'Escape', 150);
  await b.page.waitForFunction(() => !document.getElementById('save-last').hidden, {timeout: 10000})
      .catch(() => {});
  await sleep(500);  // the runs stored
  const lastB = await saved(b.page, folder, 'save-last', /^last\.run$/);
  check(lastB !== null && /\n# result left, /.test(lastB.toString()), 'tab B: a game left with Escape is its last run');
  const bestInB = await visible(b.page, 'save-best') ? await saved(b.page, folder, 'save-best', /^best-[0-9a-f]{12}\.run$/) : null;
  check(bestA !== null && bestInB !== null && bestInB.equals(bestA),
        `tab B, after its game: the best run is tab A's (${bestInB ? 'offered' : 'not offered'})`);
  // What the game waits for before it keeps a run: the folder loaded again from the storage.
  const loads = await b.page.evaluate(async () => {
    const times = [];
    for (let i = 0; i < 20; i++) {
      const start = performance.now();
      await new Promise(resolve => runsStorage.load(resolve));
      times.push(performance.now() - start);
    }
    return times.sort((x, y) => x - y);
  });
  console.log(`      the runs folder loaded again before a game is kept: ${loads[10].toFixed(1)} ms ` +
              `(median of 20; ${loads[0].toFixed(1)} to ${loads[19].toFixed(1)} ms)`);

  for (const [name, tab] of [['A', a], ['B', b]]) {
    await tab.page.bringToFront();
    await tab.page.reload();
    await waitForFrames(tab.page, 2);
    await tab.page.waitForFunction(() => !document.getElementById('save-last').hidden, {timeout: 5000})
        .catch(() => {});
    const best = await visible(tab.page, 'save-best') ? await saved(tab.page, folder, 'save-best', /^best-[0-9a-f]{12}\.run$/) : null;
    const last = await saved(tab.page, folder, 'save-last', /^last\.run$/);
    check(bestA !== null && best !== null && best.equals(bestA) && lastB !== null && last !== null && last.equals(lastB),
          `tab ${name} reloaded: the best run is tab A's game, the last run tab B's`);
  }
  await a.finish();
  await b.finish();
  await context.close();
}

// A browser that keeps nothing for the page (storage turned off, some private windows): the
// game keeps its runs for this visit all the same, and the console says so once.
async function storageRefused(browser, url) {
  const warnings = [];
  const {page, finish} = await openPage(browser, url, 'no storage for the page', {
    beforeLoad: async page => {
      page.on('console', message => {
        if (/^warn/.test(message.type()) && /runs/.test(message.text())) warnings.push(message.text());
      });
      await page.evaluateOnNewDocument(() => {
        IDBFactory.prototype.open = () => { throw new DOMException('refused', 'SecurityError'); };
      });
    },
  });
  await waitForFrames(page, 2);
  await loseByFalling(page);
  await sleep(500);
  check(await visible(page, 'save-last') && await visible(page, 'save-best') && warnings.length === 1 &&
        /kept for this visit only/.test(warnings[0]),
        `no storage: a game lost is kept for the visit, and the console says so once: ${JSON.stringify(warnings)}`);
  await finish();
}

// The page opened with the replay tool's link of the run: --watch plays it to its end picture.
async function watchedFromLink(browser, url, replayTool, game) {
  const runFile = path.join(work, 'played.run');
  fs.writeFileSync(runFile, game.last);
  const made = spawnSync('node', [path.resolve(replayTool), '--link', runFile], {encoding: 'utf8'});
  check(made.status === 0 && made.stdout.startsWith('#run='),
        `tessarun-replay --link gives the fragment (${made.stdout.trim().length} characters)`);
  const {page, finish} = await openPage(browser, url + made.stdout.trim(), 'a run watched from a link');
  await waitForFrames(page, 2);
  await sleep(500);
  // Early on, the picture is far from the end: the comparison below tells them apart.
  const early = await gameShot(page, 'early-watched.png');
  const frames = Number(/in (\d+) frames/.exec(verify(replayTool, runFile).line)[1]);
  // The run's frames at 60 a second, and some besides; its end picture then stays.
  await sleep(frames / 60 * 1000 + 2500);
  const watched = await gameShot(page, 'end-watched.png');
  // Below the line that watching writes over the picture's top (time, frame, speed).
  const below = (picture, name) => crop(picture, '1366x700+0+68', name);
  const played = below(game.endPicture, 'end-played-below.png');
  const d = difference(below(watched, 'end-watched-below.png'), played);
  const before = difference(below(early, 'early-watched-below.png'), played);
  check(d < 0.04 && before > 0.1, `the watched run ends on the picture the game showed when ` +
        `played: RMSE ${d.toFixed(4)} (half a second in: ${before.toFixed(4)})`);
  await hold(page, 'Escape', 150);
  await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 5000})
      .catch(() => {});
  const ended = await page.evaluate(() => ({
    text: document.getElementById('ended').textContent,
    status: window.tessarunExitStatus,
    play: !document.getElementById('play').hidden,
  }));
  check(ended.status === 0 && ended.play, `Escape leaves the run: "${ended.text}", status ` +
        `${ended.status}, a button to play the game`);
  await finish();
  return made.stdout.trim();
}

// On a phone the run's link shows the controls of watching in place of those of play, and
// they press its keys: Pause holds the picture, again lets the run go on to its end, Leave ends.
async function watchedByTouch(browser, url, fragment) {
  const phone = {width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true,
                 deviceScaleFactor: 1};
  const {page, finish} = await openPage(browser, url + fragment, 'a run watched on a phone',
                                        {viewport: phone});
  await waitForFrames(page, 2);
  const boxes = await page.evaluate(() => Array.from(document.querySelectorAll('#touch .control'), c => {
    const box = c.getBoundingClientRect();
    return {label: c.getAttribute('aria-label'), watch: c.classList.contains('watch'),
            shown: box.width > 0 && box.height > 0, x: box.left + box.width / 2, y: box.top + box.height / 2};
  }));
  const shown = boxes.filter(b => b.shown).map(b => b.label);
  check(shown.join(',') === 'Pause,Step,Slower,Faster,Back 5 s,On 5 s,To the start,Leave',
        `watching on a phone: the controls shown are ${shown.join(', ')}`);
  const tap = async label => {
    const box = boxes.find(b => b.label === label && b.shown);
    const finger = await page.touchscreen.touchStart(box.x, box.y);
    await sleep(100);
    await finger.end();
  };
  await sleep(700);
  await tap('Pause');
  await sleep(500);
  const pausedA = await gameShot(page, 'paused-a.png');
  await sleep(1000);
  const pausedB = await gameShot(page, 'paused-b.png');
  await tap('Pause');
  await sleep(4000);
  const end = await gameShot(page, 'phone-end.png');
  const still = difference(pausedA, pausedB);
  const went = difference(pausedB, end);
  check(still < 0.01 && went > 0.05, `Pause holds the picture (RMSE ${still.toFixed(4)} over a ` +
        `second), Pause again lets the run go on (${went.toFixed(4)} to its end)`);
  await tap('Leave');
  await page.waitForFunction(() => window.tessarunExitStatus !== undefined, {timeout: 5000})
      .catch(() => {});
  check(await page.evaluate(() => window.tessarunExitStatus) === 0, 'Leave ends the run, status 0');
  await finish();
}

// "Watch a run": a run file picked, or dropped on the page, plays as its link does, a run that
// begins with a byte-order mark too; a file that is not a run, or larger than any, is named, and
// the game goes on.
async function watchedFromFile(browser, url, last) {
  const runFile = path.join(work, 'picked.run');
  fs.writeFileSync(runFile, last);
  const markedFile = path.join(work, 'marked.run');
  fs.writeFileSync(markedFile, Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), last]));
  const notRun = path.join(work, 'notes.txt');
  fs.writeFileSync(notRun, 'not a run\n');
  const largeFile = path.join(work, 'large.run');
  fs.writeFileSync(largeFile, withLine(4, 'R'.repeat(2 << 20)));
  const cases = [
    {what: 'a run file picked', file: runFile, drop: false, plays: true},
    {what: 'a run file dropped on the page', file: runFile, drop: true, plays: true},
    {what: 'a run file with a byte-order mark picked', file: markedFile, drop: false, plays: true},
    {what: 'a file picked that is not a run', file: notRun, drop: false, says: 'notes.txt is not a run of Tessarun.'},
    {what: 'a file dropped that is not a run', file: notRun, drop: true, says: 'notes.txt is not a run of Tessarun.'},
    {what: 'a file picked larger than any run', file: largeFile, drop: false,
     says: 'large.run holds more than any run of Tessarun.'},
  ];
  for (const {what, file, drop, plays, says} of cases) {
    const {page, finish} = await openPage(browser, url, what);
    await waitForFrames(page, 2);
    if (drop) {
      await page.evaluate((name, text) => {
        const data = new DataTransfer();
        data.items.add(new File([text], name));
        document.getElementById('game').dispatchEvent(
            new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
      }, path.basename(file), fs.readFileSync(file, 'latin1'));
    } else {
      const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 5000}),
                                           clickRunButton(page, 'watch')]);
      await chooser.accept([file]);
    }
    if (plays) {
      await page.waitForFunction(() => window.Module && Module.watching && Module.frameStats &&
                                 Module.frameStats.frameTimes.length >= 2, {timeout: 15000})
          .catch(() => {});
      const hash = await page.evaluate(() => location.hash);
      let back = null;
      try {
        back = zlib.inflateRawSync(Buffer.from(hash.slice('#run='.length), 'base64url'));
      } catch (error) {
        console.log(`      no run in the page's address "${hash.slice(0, 40)}": ${error.message}`);
      }
      check(back !== null && back.equals(fs.readFileSync(file)) && (await framesShown(page)) >= 2,
            `${what}: the page plays it from its link (${hash.length} characters)`);
    } else {
      await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 5000})
          .catch(() => {});
      const said = await page.evaluate(() => document.getElementById('message-text').textContent);
      const before = await framesShown(page);
      await page.click('#message-close').catch(() => {});
      await sleep(300);
      check(said === says && (await framesShown(page)) > before &&
            !(await visible(page, 'message')),
            `${what}: "${said}", closed, and the game goes on`);
    }
    await finish();
  }
}

// The shipped level's run of tests/runs, its text changed by `edit`; withLine puts `line` in
// place of its line `number` (from 1).
function shippedRun(edit) {
  return Buffer.from(edit(fs.readFileSync(path.join(sourceDir, 'tests/runs/shipped-lost.run'), 'latin1')), 'latin1');
}
const withLine = (number, line) => shippedRun(text => {
  const lines = text.split('\n');
  lines[number - 1] = line;
  return lines.join('\n');
});

// The raw deflate of `head` followed by `megabytes` MB of one letter, made a megabyte at a time
// (a link that inflates to hundreds of megabytes from a few hundred kilobytes).
async function deflatedWithPadding(head, megabytes) {
  const deflate = zlib.createDeflateRaw({level: 9});
  const parts = [];
  deflate.on('data', part => parts.push(part));
  const ended = new Promise(resolve => deflate.on('end', resolve));
  deflate.write(head);
  const megabyte = Buffer.alloc(1 << 20, 'R');
  for (let i = 0; i < megabytes; i++) {
    if (!deflate.write(megabyte)) await new Promise(resolve => deflate.once('drain', resolve));
  }
  deflate.end();
  await ended;
  return Buffer.concat(parts);
}

// Every line the page's console was given, by its length.
function consoleLines(page) {
  const lengths = [];
  page.on('console', message => lengths.push(message.text().length));
  return lengths;
}

// Links that hold no run: each named on the page, and no game started.
async function damagedLinks(browser, url, last) {
  const fragment = bytes => '#run=' + zlib.deflateRawSync(bytes).toString('base64url');
  // Runs the game refuses: named in --verify's words, the run called shared.run, and nothing
  // said of a run that never started. What the game quotes of the run is cut on the page and
  // the console to a few dozen characters, so the message starts on the screen.
  const refused = [
    {what: 'a link to a run of another level', bytes: fs.readFileSync(path.join(sourceDir, 'tests/runs/flat-won.run')),
     says: /^shared\.run: played on another level: map\.csv is sha256 /},
    {what: 'a link to a damaged run', bytes: fs.readFileSync(path.join(sourceDir, 'tests/runs/flat-damaged.run')),
     says: /^shared\.run:9:21: unknown field 'playerZ'$/},
    {what: 'a link to a run of a newer format', bytes: shippedRun(text => text.replace('# tessarun run 1,', '# tessarun run 2,')),
     says: /^shared\.run:1:16: a run of format 2, newer than this game reads \(format 1\): a newer Tessarun wrote it$/},
    {what: 'a link to a run with a key line of a megabyte', bytes: withLine(4, 'R'.repeat(1000000)),
     says: /^shared\.run:4:1: unknown key 'R{32}\.\.\.' \(keys are Enter Space Escape Left Right B, or - for none\)$/},
  ];
  for (const {what, bytes, says} of refused) {
    let lengths;
    const link = fragment(bytes);
    const {page, finish} = await openPage(browser, url + link, what, {beforeLoad: page => { lengths = consoleLines(page); }});
    await page.waitForFunction(() => window.tessarunExitStatus !== undefined, {timeout: 15000})
        .catch(() => {});
    const shown = await page.evaluate(() => ({
      said: document.getElementById('message-text').textContent,
      top: document.getElementById('message').getBoundingClientRect().top,
      ended: document.getElementById('ended').hidden ? '' : document.getElementById('ended').textContent,
      status: window.tessarunExitStatus,
      play: !document.getElementById('play').hidden,
    }));
    const longest = Math.max(0, ...lengths);
    check(says.test(shown.said) && shown.status === 1 && shown.play && shown.ended === '' &&
          shown.top >= 0 && longest <= 200,
          `${what} (${link.length} characters): "${shown.said}"${shown.ended ? ' "' + shown.ended + '"' : ''}, ` +
          `status ${shown.status}, a button to play the game; the message's top at ${shown.top.toFixed(0)} px, ` +
          `the console's longest line ${longest} characters`);
    // The refusal goes to stderr too, which the console shows.
    await finish([/played on another level|unknown field|newer format|unknown key/]);
  }

  const whole = fragment(last);
  const cases = [
    {what: 'a link cut short', link: whole.slice(0, Math.floor(whole.length / 2)), says: /damaged/},
    {what: 'characters that are not base64url', link: '#run=not*a+link', says: /damaged/},
    {what: 'bytes that are not deflate', link: '#run=' + Buffer.from('plain text, no deflate').toString('base64url'), says: /damaged/},
    {what: 'a file that is not a run', link: fragment(Buffer.from('map.csv,1,2,3\n')), says: /^This link holds no run of Tessarun\.$/},
    // A 10-minute run is about 55 KB.
    {what: 'a run of 2 MB, one line of it', link: fragment(withLine(4, 'R'.repeat(2 << 20))),
     says: /^This link holds more than any run of Tessarun\.$/},
    {what: 'a link that inflates to 400 MB',
     link: '#run=' + (await deflatedWithPadding(shippedRun(text => text.split('\n').slice(0, 3).join('\n') + '\n'), 400)).toString('base64url'),
     says: /^This link holds more than any run of Tessarun\.$/},
  ];
  for (const {what, link, says} of cases) {
    const {page, finish} = await openPage(browser, url + link, what);
    await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 10000})
        .catch(() => {});
    const after = await page.evaluate(() => performance.now());
    await sleep(500);
    const said = await page.evaluate(() => document.getElementById('message-text').textContent);
    check(says.test(said) && (await framesShown(page)) === 0 && await visible(page, 'play'),
          `${what} (${link.length} characters): "${said}" ${after.toFixed(0)} ms after navigation, no game ` +
          `started, a button to play the game`);
    await finish();
  }
}

// Another of the page's scripts that has something to do before the game starts (Module.preRun)
// keeps it when a link is opened: runs.js adds its own, as the runs folder does.
async function earlierPreRun(browser, url) {
  const link = '#run=' + zlib.deflateRawSync(shippedRun(text => text)).toString('base64url');
  const {page, finish} = await openPage(browser, url + link, "another script's preRun", {
    beforeLoad: page => page.evaluateOnNewDocument(() => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: value => {
          if (!module) value.preRun = [() => { window.earlierPreRunRan = true; }];
          module = value;
        },
      });
    }),
  });
  await page.waitForFunction(() => window.Module && Module.watching && Module.frameStats &&
                             Module.frameStats.frameTimes.length >= 2, {timeout: 15000})
      .catch(() => {});
  const ran = await page.evaluate(() => ({earlier: window.earlierPreRunRan === true, folder: Module.runsFolderLoad !== undefined}));
  check(ran.earlier && ran.folder && (await framesShown(page)) >= 2,
        `a link opened: the run plays, another script's preRun ran (${ran.earlier}), and the runs folder's (${ran.folder})`);
  await finish();
}

// A run file that begins with a byte-order mark (a Windows editor's) plays as the game plays it,
// opened from a link made of it.
async function markedRunLink(browser, url) {
  const marked = Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), shippedRun(text => text)]);
  const {page, finish} = await openPage(browser, url + '#run=' + zlib.deflateRawSync(marked).toString('base64url'),
                                        'a link to a run with a byte-order mark');
  await page.waitForFunction(() => window.Module && Module.watching && Module.frameStats &&
                             Module.frameStats.frameTimes.length >= 2, {timeout: 15000})
      .catch(() => {});
  const said = await page.evaluate(() => document.getElementById('message').hidden ? '' :
                                   document.getElementById('message-text').textContent);
  check(said === '' && (await framesShown(page)) >= 2,
        `a link to a run with a byte-order mark plays${said ? ': "' + said + '"' : ''}`);
  await finish();
}

run('runs_test', async ({browser, url, args}) => {
  const [replayTool] = args;
  if (!replayTool) throw new Error('usage: node tests/web/runs_test.js SITE REPLAY_JS');
  await twoTabs(browser, url);
  await storageRefused(browser, url);
  const game = await keptAndShared(browser, url, replayTool);
  if (!game) return;
  await damagedLinks(browser, url, game.last);
  await markedRunLink(browser, url);
  await earlierPreRun(browser, url);
  const fragment = await watchedFromLink(browser, url, replayTool, game);
  await watchedByTouch(browser, url, fragment);
  await watchedFromFile(browser, url, game.last);
});
