// What the browser tests of the page share: the site served on 127.0.0.1 and Debian's chromium
// started headless (puppeteer-core), checks that print "ok" or "FAIL", keys held across frames,
// screenshots compared with ImageMagick, a page of its own whose errors are counted, and the
// files the page saves.
//
// A test file calls run(name, async ({browser, url, site, work}) => { ... }) once; the process
// exits with status 1 when a check failed, 2 when it was called wrong.
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../tools/web/serve.js');

const sourceDir = path.resolve(__dirname, '../..');
const Viewport = {width: 1366, height: 768};
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarun-web-'));

let failures = 0;
function check(passed, what) {
  console.log(`${passed ? 'ok  ' : 'FAIL'}  ${what}`);
  if (!passed) failures++;
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The game polls keys once a frame: a key is held across several frames.
async function hold(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

// ImageMagick's root mean square difference of two pictures, 0 (same) to 1.
function difference(a, b) {
  const result = spawnSync('compare', ['-metric', 'RMSE', a, b, 'null:'], {encoding: 'utf8'});
  const parts = /\(([\d.e-]+)\)/.exec(result.stderr);
  if (!parts) throw new Error('compare gave no figure: ' + result.stderr);
  return Number(parts[1]);
}

function crop(picture, geometry, name) {
  const out = path.join(work, name);
  execFileSync('convert', [picture, '-crop', geometry, '+repage', out]);
  return out;
}

async function shot(page, name) {
  const file = path.join(work, name);
  await page.screenshot({path: file});
  return file;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

// A page of its own in a fresh browser context, its errors counted. `viewport` is puppeteer's
// (a 1366 x 768 desktop unless given); `beforeLoad(page)` runs before the page is opened.
// `persistent` opens it in the browser's own profile instead of a fresh private context (what
// Chromium offers to install, for one, it offers only there). `context` opens it in a context
// already open, beside its other pages (tabs of one browser sharing the site's storage); the
// context is then left open.
async function openPage(browser, url, what, {viewport = Viewport, beforeLoad, persistent = false, context: shared} = {}) {
  const context = shared || (persistent ? browser.defaultBrowserContext() : await browser.createBrowserContext());
  const page = await context.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', error => errors.push('page error: ' + error.message));
  page.on('console', message => {
    if (message.type() === 'error') errors.push('console error: ' + message.text());
  });
  const finish = async (allowed = []) => {
    const unexpected = errors.filter(e => !allowed.some(pattern => pattern.test(e)));
    check(unexpected.length === 0, `${what}: no page errors${unexpected.length ? ': ' + unexpected.join('; ') : ''}`);
    await (persistent || shared ? page.close() : context.close());
  };
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  return {page, context, finish};
}

async function framesShown(page) {
  return page.evaluate(() => (window.Module && Module.frameStats ? Module.frameStats.frameTimes.length : 0));
}

async function waitForFrames(page, count, timeout = 30000) {
  await page.waitForFunction(n => window.Module && Module.frameStats &&
                             Module.frameStats.frameTimes.length >= n, {timeout}, count);
}

// The files the page saves land in a folder of their own.
async function downloadsTo(browser, context, folder) {
  fs.mkdirSync(folder, {recursive: true});
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     {behavior: 'allow', downloadPath: folder, browserContextId: context.id});
}

// The bytes of the first file whose name matches, once the browser has finished it.
async function downloaded(folder, pattern, timeout = 5000) {
  for (const end = Date.now() + timeout; Date.now() < end; await sleep(100)) {
    const name = fs.readdirSync(folder).find(n => pattern.test(n));
    if (name) return fs.readFileSync(path.join(folder, name));
  }
  return null;
}

// Chromium with no GPU draws WebGL in software (SwiftShader), which it asks to be allowed.
// `webgl` false gives a browser without WebGL, where the game draws on a 2D canvas.
function launchBrowser({webgl = true} = {}) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--hide-scrollbars',
           ...(webgl ? ['--enable-unsafe-swiftshader'] : ['--disable-3d-apis'])],
  });
}

// Serves SITE (the first argument), starts the browser, runs `body`, and ends the process with
// the checks' verdict. Further arguments are handed to `body` as `args`.
function run(name, body) {
  const [site, ...args] = process.argv.slice(2).map(p => p && path.resolve(p));
  if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`usage: node ${path.relative(process.cwd(), process.argv[1])} SITE ...`);
    process.exit(2);
  }
  (async () => {
    const server = await serve(site, 0);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const browser = await launchBrowser();
    try {
      await body({browser, url, site, args, server, launchBrowser});
    } finally {
      await browser.close();
      server.close();
      fs.rmSync(work, {recursive: true, force: true});
    }
    if (failures) {
      console.log(`${failures} check(s) failed`);
      process.exit(1);
    }
    console.log(`${name}: every check passed`);
  })().catch(error => {
    console.error(error);
    process.exit(1);
  });
}

// A game started with Enter and lost by falling into the first pit, Right held until the page
// offers the best run (a busy machine plays fewer frames a second).
async function loseByFalling(page) {
  await sleep(300);
  await hold(page, 'Enter', 150);
  await sleep(300);
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction(() => !document.getElementById('save-best').hidden, {timeout: 20000})
      .catch(() => {});
  await page.keyboard.up('ArrowRight');
}

module.exports = {
  Viewport, check, crop, difference, downloaded, downloadsTo, framesShown, hold, loseByFalling, openPage,
  percentile, run,
  shot, sleep, sourceDir, waitForFrames, work,
};
