// The page by keyboard alone, in headless Chromium: every control the page shows is reached
// with Tab and pressed with Enter or Space, and a key used on a control is not the game's.
//   - After a game lost, with the runs' buttons shown: Tab reaches every control shown (the
//     game itself, Share, Save the last run, Save the best run, Watch a run, Fullscreen) and the
//     share panel's link and Close once it is open. Enter and Space press them: the panel opens
//     with its link in focus and closes, the runs are saved as files, the file chooser opens,
//     the page goes fullscreen and back. The game meanwhile stays on its lose picture. In play,
//     Escape on a control gives the keys back to the game, which does not leave play for it.
//   - A file that is not a run, picked by keyboard: Close has the focus and closes the message.
//   - A link the page cannot play (damaged) or the game refuses (another level): "Play
//     Tessarun" has the focus, and Enter opens the game.
//   - The game ended with Escape: "Play again" has the focus, and Enter starts it anew.
//   - No page errors anywhere.
//
//   NODE_PATH=<folder with puppeteer-core> node tests/web/keyboard_test.js SITE
// Exit status 0 when every check passed.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {
  check, difference, downloaded, downloadsTo, framesShown, hold, loseByFalling, openPage, run, shot,
  sleep, sourceDir,
  waitForFrames, work,
} = require('./browser.js');

// The controls the page shows now, by id (or label): whatever a mouse or a finger could press.
const shownControls = page => page.evaluate(() =>
  Array.from(document.querySelectorAll('button, input, select, textarea, a[href], label, [role=button], [tabindex]'))
      .filter(e => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden')
      .map(e => e.id || e.getAttribute('aria-label') || e.tagName.toLowerCase()));

const focused = page => page.evaluate(() => {
  const e = document.activeElement;
  return !e || e === document.body ? 'body' : e.id || e.getAttribute('aria-label') || e.tagName.toLowerCase();
});

// What Tab reaches, in order, going once round the page.
async function tabOrder(page) {
  const reached = [];
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press('Tab');
    const now = await focused(page);
    if (reached.includes(now)) break;
    if (now !== 'body') reached.push(now);
  }
  return reached;
}

// Tab until `id` has the focus; false when it never does.
async function tabTo(page, id) {
  for (let i = 0; i < 20; i++) {
    if (await focused(page) === id) return true;
    await page.keyboard.press('Tab');
  }
  return false;
}

// The file chooser the page opens next, or null. Puppeteer catches it only once it has told the
// browser to, a moment after this call.
const fileChooser = page => page.waitForFileChooser({timeout: 3000}).catch(() => null);

// The game's box without the page's controls over it.
async function gameShot(page, name) {
  await page.evaluate(() => {
    for (const id of ['runs', 'share-panel', 'fullscreen']) document.getElementById(id).style.visibility = 'hidden';
  });
  const file = await shot(page, name);
  await page.evaluate(() => {
    for (const id of ['runs', 'share-panel', 'fullscreen']) document.getElementById(id).style.visibility = '';
  });
  return file;
}

async function controlsOfPlay(browser, url) {
  const {page, context, finish} = await openPage(browser, url, 'the page by keyboard');
  const folder = path.join(work, 'saved');
  await downloadsTo(browser, context, folder);
  await waitForFrames(page, 2);
  // Right held from the start runs into the first pit, and the runs' buttons show.
  await loseByFalling(page);
  await sleep(1500);  // the lose picture at rest
  const lost = await gameShot(page, 'lost.png');

  const shown = await shownControls(page);
  const order = await tabOrder(page);
  const missed = shown.filter(id => !order.includes(id));
  check(shown.includes('save-best') && missed.length === 0,
        `Tab reaches every control shown: ${order.join(', ')}${missed.length ? '; never ' + missed.join(', ') : ''}`);

  const panelShown = () => page.evaluate(() => !document.getElementById('share-panel').hidden);
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  let chooser = null;
  const presses = [
    {id: 'share', key: 'Enter', what: 'Share opens the panel, its link in focus',
     done: async () => await panelShown() && await focused(page) === 'share-link'},
    {id: 'share-close', key: 'Space', what: "the panel's Close closes it", done: async () => !(await panelShown())},
    {id: 'save-last', key: 'Enter', what: 'Save the last run gives last.run',
     done: async () => (await downloaded(folder, /^last\.run$/)) !== null},
    {id: 'save-best', key: 'Space', what: 'Save the best run gives the best',
     done: async () => (await downloaded(folder, /^best-[0-9a-f]{12}\.run$/)) !== null},
    {id: 'watch', key: 'Enter', what: 'Watch a run opens the file chooser',
     before: () => { chooser = fileChooser(page); return sleep(300); },
     done: async () => (await chooser) !== null},
    {id: 'fullscreen', key: 'Enter', what: 'Fullscreen makes the page fullscreen', done: fullscreen},
    {id: 'fullscreen', key: 'Space', what: 'and again takes it back', done: async () => !(await fullscreen())},
  ];
  for (const {id, key, what, before, done} of presses) {
    const reached = await tabTo(page, id);
    if (before) await before();
    await page.keyboard.press(key);
    await sleep(400);
    const pressed = reached && await done();
    check(pressed, `${key} on ${id}: ${what}${reached ? '' : ' (never reached)'}`);
    if (chooser && (await chooser)) await (await chooser).cancel();
    chooser = null;
  }

  const still = difference(await gameShot(page, 'after-controls.png'), lost);
  // A little apart at most: the page may have changed how it scales the frame meanwhile.
  check(still < 0.05, `the keys pressed on the page's controls were not the game's: it shows its lose ` +
        `picture still (RMSE ${still.toFixed(4)})`);
  // The game has the keys again (a picture of it took the focus from the button), and Space
  // takes it to the title, Enter to play. There Escape on a control gives the keys back to the
  // game without leaving play, as Escape would; Escape then leaves it, for the title.
  await hold(page, 'Space', 150);
  await sleep(600);
  const titlePicture = await gameShot(page, 'title.png');
  const title = difference(titlePicture, lost);
  await hold(page, 'Enter', 150);
  await sleep(300);
  const reached = await tabTo(page, 'save-last');
  await page.keyboard.press('Escape');
  const back = await focused(page);
  await sleep(800);
  const playing = difference(await gameShot(page, 'playing.png'), lost);
  await hold(page, 'Escape', 150);
  await sleep(800);
  const left = difference(await gameShot(page, 'left.png'), titlePicture);
  check(title > 0.1 && reached && back === 'game' && playing > 0.1 && left < 0.05,
        `Space takes the game to the title (RMSE ${title.toFixed(4)} from the lose picture), Enter to ` +
        `play; Escape on a control there gives the keys back to the game (the focus on ${back}) and ` +
        `play goes on (${playing.toFixed(4)}); Escape again leaves it for the title (${left.toFixed(4)})`);
  await finish();
}

// Each message's button has the focus, or is reached, and Enter presses it.
async function controlsOfMessages(browser, url) {
  {
    const {page, finish} = await openPage(browser, url, 'a file that is not a run, by keyboard');
    const notRun = path.join(work, 'notes.txt');
    fs.writeFileSync(notRun, 'not a run\n');
    await waitForFrames(page, 2);
    const reached = await tabTo(page, 'watch');
    const chooser = fileChooser(page);
    await sleep(300);
    await page.keyboard.press('Enter');
    const picker = await chooser;
    if (picker) await picker.accept([notRun]);
    await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 5000}).catch(() => {});
    const closeReached = await tabTo(page, 'message-close');
    await page.keyboard.press('Enter');
    await sleep(300);
    const before = await framesShown(page);
    await sleep(500);
    const closed = await page.evaluate(() => document.getElementById('message').hidden);
    check(reached && picker !== null && closeReached && closed && (await framesShown(page)) > before,
          'a file that is not a run, picked by keyboard: Close reached, Enter closes the message, the game goes on');
    await finish();
  }

  const refused = fs.readFileSync(path.join(sourceDir, 'tests/runs/flat-won.run'));
  const links = [
    {what: 'a damaged link', link: '#run=not*a+link', allowed: []},
    {what: 'a run of another level', link: '#run=' + zlib.deflateRawSync(refused).toString('base64url'),
     allowed: [/played on another level/]},
  ];
  for (const {what, link, allowed} of links) {
    const {page, finish} = await openPage(browser, url + link, what + ', by keyboard');
    await page.waitForFunction(() => !document.getElementById('play').hidden, {timeout: 15000}).catch(() => {});
    const first = await focused(page);
    const reached = await tabTo(page, 'play');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash === '', {timeout: 5000}).catch(() => {});
    await waitForFrames(page, 2).catch(() => {});
    check(first === 'play' && reached && (await framesShown(page)) >= 2,
          `${what}: "Play Tessarun" has the focus (${first}), and Enter opens the game`);
    await finish(allowed);
  }

  {
    const {page, finish} = await openPage(browser, url, 'the end of the game, by keyboard');
    await waitForFrames(page, 2);
    await sleep(300);
    await hold(page, 'Enter', 150);
    await sleep(300);
    await hold(page, 'Escape', 1500);  // leaves play, and held at the check ends the game
    await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 5000}).catch(() => {});
    const first = await focused(page);
    await page.keyboard.press('Enter');
    await page.waitForNavigation({timeout: 10000}).catch(() => {});
    await waitForFrames(page, 2).catch(() => {});
    check(first === 'again' && (await framesShown(page)) >= 2,
          `the game ended: "Play again" has the focus (${first}), and Enter starts it anew`);
    await finish();
  }
}

run('keyboard_test', async ({browser, url}) => {
  await controlsOfPlay(browser, url);
  await controlsOfMessages(browser, url);
});
