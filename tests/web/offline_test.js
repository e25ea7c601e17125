// The site kept for playing offline, put on a phone's home screen, and what a first visit costs,
// in headless Chromium (Debian's) driven by puppeteer-core, each case with a server of its own
// (tools/web/serve.js, which gzips as a host does) and a fresh browser context:
//   - one whole visit, then the network off (DevTools' offline mode, and the server stopped
//     too, so not even the service worker can reach it): a reload shows the title, and Enter
//     starts play, with its font and music; the licence the page links and both licences'
//     texts are there;
//   - on the home screen: the manifest parses, its icons load, iOS's tags are there, and
//     Chromium finds the page installable;
//   - a new build: a copy of the site is visited; a file is changed and the version made anew
//     as the build makes it (cmake/web_site.cmake); the next visit gets the new version's
//     worker, which serves the new file and deletes the old cache, while that visit goes on
//     with the old file; the visit after that plays the new one;
//   - the music, a file of the site, missing: the game plays in silence and names the file;
//   - the score line is drawn in the font the page ships: its pixels are that line drawn by the
//     browser in that font and thresholded, and not as in the browser's monospace;
//   - a first visit over a 10 Mbit/s link with 40 ms latency (DevTools' network emulation):
//     the bytes on the wire (the server's count: every file, the service worker's requests, the
//     headers) at most 2.0 MB, and file by file; the first frame's time after navigation
//     (printed, three visits); the loading bar divides by the data's true size while the host
//     sends the compressed one;
//   - no page errors, no console errors anywhere.
//
//   NODE_PATH=<folder with puppeteer-core> node tests/web/offline_test.js SITE
// SITE is build-web/site. Needs chromium, ImageMagick and cmake. Exit status 0 when every check
// passed.
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  Viewport, check, difference, hold, openPage, run, shot, sleep, sourceDir, waitForFrames, work,
} = require('./browser.js');
const {serve} = require('../../tools/web/serve.js');

// A first visit may cost this many bytes on the wire, at most.
const FirstVisitLimit = 2.0e6;
// DevTools' network emulation: 10 Mbit/s each way, 40 ms latency.
const Network = {offline: false, latency: 40, downloadThroughput: 1.25e6, uploadThroughput: 1.25e6};

// The files of a site, as the service worker is to keep them: all but the worker itself.
function siteFiles(folder, under = '') {
  return fs.readdirSync(path.join(folder, under), {withFileTypes: true}).flatMap(entry => {
    const name = under ? `${under}/${entry.name}` : entry.name;
    return entry.isDirectory() ? siteFiles(folder, name) : name === 'sw.js' ? [] : [name];
  }).sort();
}

// FOLDER served on a port of its own, the bytes it sends counted (headers and bodies, as they
// go on the wire); stop() ends it and every connection, as if the network were gone.
async function host(folder) {
  const server = await serve(folder, 0);
  const open = new Set();
  let sentByClosed = 0;
  server.on('connection', socket => {
    open.add(socket);
    socket.on('close', () => {
      sentByClosed += socket.bytesWritten;
      open.delete(socket);
    });
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent: () => sentByClosed + [...open].reduce((sum, socket) => sum + socket.bytesWritten, 0),
    stop: () => new Promise(resolve => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// The caches of the game's service worker: {name: [file, ...]}.
function keptFiles(page) {
  return page.evaluate(async () => {
    const kept = {};
    for (const name of await caches.keys()) {
      const requests = await (await caches.open(name)).keys();
      kept[name] = requests.map(r => new URL(r.url).pathname.slice(1)).sort();
    }
    return kept;
  });
}

// Until the service worker controls the page and one cache holds `count` files.
async function waitUntilKept(page, count, timeout = 30000) {
  await page.waitForFunction(async n => {
    if (!navigator.serviceWorker.controller) return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= n;
  }, {timeout, polling: 100}, count);
}

function titlePicture() {
  const expected = path.join(work, 'title-expected.png');
  if (!fs.existsSync(expected)) {
    execFileSync('convert', [path.join(sourceDir, 'img/start.png'), '-resize',
                             `${Viewport.width}x${Viewport.height}!`, expected]);
  }
  return expected;
}

async function offline(browser, site) {
  const files = siteFiles(site);
  const server = await host(site);
  const {page, finish} = await openPage(browser, server.url, 'offline');
  await waitForFrames(page, 2);
  await waitUntilKept(page, files.length).catch(() => {});
  const kept = await keptFiles(page);
  const names = Object.keys(kept);
  check(names.length === 1 && JSON.stringify(kept[names[0]]) === JSON.stringify(files),
        `after one visit the service worker keeps every file of the site (${names.join(', ')}: ` +
        `${names.length ? kept[names[0]].length : 0} of ${files.length})`);

  // No network at all: the browser's offline mode, and the host gone.
  await page.setOfflineMode(true);
  await server.stop();
  await page.reload().catch(() => {});
  await waitForFrames(page, 2, 15000).catch(() => {});
  await sleep(500);
  const title = await shot(page, 'offline-title.png');
  const titleDifference = difference(title, titlePicture());
  check(titleDifference < 0.04, `offline, a reload shows the title (RMSE ${titleDifference.toFixed(4)})`);
  await hold(page, 'Enter', 120);
  await sleep(400);
  check(difference(await shot(page, 'offline-play.png'), title) > 0.1, 'offline, Enter starts play');
  await hold(page, 'ArrowRight', 300);
  check(await page.evaluate(() => Module.fontGeneration >= 1 && document.fonts.check('30px TessarunText')),
        'offline, the font is there');
  await page.waitForFunction(() => Module.sounds && Module.sounds[1] && Module.sounds[1].buffer,
                             {timeout: 10000}).catch(() => {});
  check(await page.evaluate(() => Boolean(Module.sounds[1].buffer)), 'offline, the music is there');
  // The page names its licence, which the site carries with the licences' texts.
  const licences = await page.evaluate(async () => {
    const texts = {};
    const link = document.querySelector('link[rel=license]');
    for (const file of [link ? link.href : 'LICENSE.txt', 'LICENSES/MIT.txt', 'LICENSES/CC-BY-4.0.txt']) {
      const response = await fetch(file).catch(() => null);
      texts[file] = response && response.ok ? await response.text() : '';
    }
    return {link: link && new URL(link.href).pathname, texts: Object.values(texts)};
  });
  check(licences.link === '/LICENSE.txt' && licences.texts[0].includes('CC BY 4.0') &&
        licences.texts[1].startsWith('MIT License') &&
        licences.texts[2].startsWith('Attribution 4.0 International'),
        `offline, the page links its licence (${licences.link}), and the site holds it and both texts`);
  await finish();
}

// The music is a file of the site, fetched as the game starts: a site without it gives a game
// that plays in silence, as the desktop game does without its music file, and says which file.
async function musicMissing(browser, site) {
  const folder = path.join(work, 'site-without-music');
  fs.cpSync(site, folder, {recursive: true});
  fs.rmSync(path.join(folder, 'sound/titleBgm.mp3'));
  const server = await host(folder);
  const warnings = [];
  const {page, finish} = await openPage(browser, server.url, 'the music missing', {
    beforeLoad: page => page.on('console', message => {
      if (message.type() === 'warn') warnings.push(message.text());
    }),
  });
  await waitForFrames(page, 2);
  await sleep(500);
  const title = await shot(page, 'silent-title.png');
  await hold(page, 'Enter', 120);
  await sleep(400);
  const said = warnings.find(text => text.includes('sound/titleBgm.mp3') && text.includes('goes on without it'));
  check(difference(await shot(page, 'silent-play.png'), title) > 0.1 && said !== undefined,
        `the music missing from the site: the game plays, and says "${said}"`);
  await server.stop();
  await finish([/404 \(Not Found\)/]);  // the browser's own line for the file it did not get
}

// What a phone needs to add the game to its home screen: the manifest (its name, icons at 192
// and 512 that load, fullscreen, landscape), a service worker, and iOS's own tags; Chromium's
// own verdict on installing it.
async function homeScreen(browser, site) {
  const server = await host(site);
  const {page, finish} = await openPage(browser, server.url, 'home screen', {persistent: true});
  await waitForFrames(page, 2);
  await waitUntilKept(page, siteFiles(site).length).catch(() => {});
  const client = await page.createCDPSession();
  const manifest = await client.send('Page.getAppManifest');
  const parsed = JSON.parse(manifest.data || '{}');
  const icons = await page.evaluate(async list => Promise.all(list.map(async icon => {
    const response = await fetch(icon.src);
    const bitmap = await createImageBitmap(await response.blob());
    return `${icon.sizes}:${bitmap.width}x${bitmap.height}`;
  })), parsed.icons || []);
  check(manifest.errors.length === 0 && parsed.name === 'Tessarun' &&
        ['fullscreen', 'standalone'].includes(parsed.display) && parsed.orientation === 'landscape' &&
        icons.includes('192x192:192x192') && icons.includes('512x512:512x512'),
        `the manifest: ${manifest.errors.map(e => e.message).join('; ') || 'no errors'}; ` +
        `"${parsed.name}", ${parsed.display}, ${parsed.orientation}, icons ${icons.join(', ')}`);
  const installable = await client.send('Page.getInstallabilityErrors');
  check(installable.installabilityErrors.length === 0,
        'Chromium finds the page installable' + installable.installabilityErrors
            .map(e => `: ${e.errorId}`).join(''));
  const touchIcon = await page.$eval('link[rel="apple-touch-icon"]', link => link.href);
  const themeColour = await page.$eval('meta[name="theme-color"]', meta => meta.content);
  check(touchIcon.endsWith('icons/icon-192.png') && themeColour === '#000000',
        `for iOS: apple-touch-icon ${touchIcon.replace(server.url, '')}, theme colour ${themeColour}`);
  await client.detach();
  await server.stop();
  await finish();
}

// The version the build wrote into a site's worker.
function workerVersion(folder) {
  return /const Version = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1];
}

async function newVersion(browser, site) {
  const folder = path.join(work, 'site-copy');
  fs.cpSync(site, folder, {recursive: true});
  const files = siteFiles(folder);
  const server = await host(folder);
  const {page, finish} = await openPage(browser, server.url, 'a new version');
  await waitForFrames(page, 2);
  await waitUntilKept(page, files.length).catch(() => {});
  const oldVersion = workerVersion(folder);
  const before = Object.keys(await keptFiles(page));

  // A new build: page.css changed (a mark the page can read), the site laid out anew.
  fs.appendFileSync(path.join(folder, 'page.css'), '\n:root { --tessarun-build: new; }\n');
  execFileSync('cmake', [`-DSITE=${folder}`, `-DWORKER=${path.join(sourceDir, 'src/platform/web/site/sw.js')}`,
                         '-P', path.join(sourceDir, 'cmake/web_site.cmake')], {stdio: 'ignore'});
  const version = workerVersion(folder);
  check(version !== oldVersion, `a changed file makes a new version (${oldVersion} to ${version})`);

  const mark = () => page.evaluate(() =>
    getComputedStyle(document.documentElement).getPropertyValue('--tessarun-build').trim());
  // The next visit: the new worker fills its cache, takes over once the game shows, and the
  // old cache goes; the page itself was served the old files.
  await page.reload();
  await waitForFrames(page, 2);
  await page.waitForFunction(async name => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === name;
  }, {timeout: 30000, polling: 100}, 'tessarun-' + version).catch(() => {});
  const after = await keptFiles(page);
  const served = await page.evaluate(() => fetch('page.css').then(r => r.text()));
  check(before.length === 1 && before[0] === 'tessarun-' + oldVersion &&
        JSON.stringify(Object.keys(after)) === JSON.stringify(['tessarun-' + version]) &&
        after['tessarun-' + version].length === files.length,
        `the next visit: the new version's cache replaces the old (${before.join(', ')} to ` +
        `${Object.keys(after).join(', ')})`);
  check(served.includes('--tessarun-build: new'), 'the next visit: the new worker serves the new file');
  check(await mark() === '', 'the next visit still plays the files it started with');
  // The visit after that plays the new version; and so it does offline.
  await page.reload();
  await waitForFrames(page, 2);
  check(await mark() === 'new', 'the visit after that plays the new version');
  await page.setOfflineMode(true);
  await server.stop();
  await page.reload();
  await waitForFrames(page, 2);
  check(await mark() === 'new', 'and so it does offline');
  await finish();
}

// The score line in play against the same line drawn by the browser (as text.cpp draws it: the
// line's box, white, edges thresholded at half cover) in the shipped font and in monospace. The
// page is 1920 x 1080, so the game's frame is shown pixel for pixel, and the screenshot is read
// whatever way the page draws its frames.
async function scoreLineFont(browser, url) {
  const {page, finish} = await openPage(browser, url, 'the score line',
                                        {viewport: {width: 1920, height: 1080}});
  await waitForFrames(page, 2);
  await hold(page, 'Enter', 120);
  await page.waitForFunction(() => Module.fontGeneration >= 1, {timeout: 10000}).catch(() => {});
  await sleep(300);
  const shown = await page.screenshot({clip: {x: 0, y: 0, width: 190, height: 40}, encoding: 'base64'});
  const result = await page.evaluate(async shown => {
    const line = 'SCORE : 0';
    // The white ink of the game's frame where the score line is (HITPOINT, red, starts at 200),
    // on the dark banner.
    const picture = await createImageBitmap(await (await fetch('data:image/png;base64,' + shown)).blob());
    const reader = document.createElement('canvas');
    reader.width = 190;
    reader.height = 40;
    reader.getContext('2d').drawImage(picture, 0, 0);
    const frame = reader.getContext('2d').getImageData(0, 0, 190, 40).data;
    const ink = (data, width, x, y) => {
      const i = (y * width + x) * 4;
      return data[i] >= 224 && data[i + 1] >= 224 && data[i + 2] >= 224;
    };
    const drawn = family => {
      const canvas = document.createElement('canvas');
      const context = canvas.getContext('2d');
      context.font = `30px ${family}`;
      const metrics = context.measureText(line);
      const ascent = Math.ceil(metrics.fontBoundingBoxAscent);
      canvas.width = Math.ceil(metrics.width);
      canvas.height = ascent + Math.ceil(metrics.fontBoundingBoxDescent);
      context.font = `30px ${family}`;
      context.fillStyle = '#fff';
      context.fillText(line, 0, ascent);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let same = 0, differ = 0, inked = 0;
      for (let y = 0; y < 40; ++y) {
        for (let x = 0; x < 190; ++x) {
          const ours = x < canvas.width && y < canvas.height && pixels[(y * canvas.width + x) * 4 + 3] >= 128;
          const theirs = ink(frame, 190, x, y);
          if (ours === theirs) same++;
          else differ++;
          if (theirs) inked++;
        }
      }
      return {differ, inked};
    };
    return {font: drawn('TessarunText'), monospace: drawn('monospace'),
            face: [...document.fonts].filter(f => f.family === 'TessarunText').map(f => f.status)};
  }, shown);
  check(result.face.includes('loaded') && result.font.inked > 100 && result.font.differ === 0 &&
        result.monospace.differ > 50,
        `the score line is drawn in the shipped font (${result.font.inked} pixels of ink; ` +
        `${result.font.differ} differ from that font's line, ${result.monospace.differ} from monospace's)`);
  await finish();
}

// A first visit over the emulated network; returns its figures.
async function firstVisit(browser, site, round) {
  const dataBytes = fs.statSync(path.join(site, 'tessarun.data')).size;
  const files = siteFiles(site);
  const server = await host(site);
  const onWire = {};
  const {page, finish} = await openPage(browser, server.url, `first visit ${round}`, {
    beforeLoad: async page => {
      const client = await page.createCDPSession();
      await client.send('Network.enable');
      await client.send('Network.emulateNetworkConditions', Network);
      const names = {};
      client.on('Network.responseReceived', event => {
        names[event.requestId] = new URL(event.response.url).pathname.slice(1) || 'index.html';
      });
      client.on('Network.loadingFinished', event => {
        const name = names[event.requestId] || '?';
        onWire[name] = (onWire[name] || 0) + event.encodedDataLength;
      });
      // Every status the game's loader gives, with the loading bar's value after it. Chromium
      // gives a compressed download no total, and emscripten's loader then takes the data's
      // size from the build; the XMLHttpRequest standard has the total be the Content-Length,
      // the compressed size, and so do other browsers: this page is given that total, as
      // they give it.
      await page.evaluateOnNewDocument(() => {
        const total = Object.getOwnPropertyDescriptor(ProgressEvent.prototype, 'total').get;
        Object.defineProperty(ProgressEvent.prototype, 'total', {
          configurable: true,
          get() {
            const length = this.target instanceof XMLHttpRequest &&
                           Number(this.target.getResponseHeader('Content-Length'));
            return length || total.call(this);
          },
        });
        let module;
        window.loadingSeen = [];
        Object.defineProperty(window, 'Module', {
          configurable: true,
          get: () => module,
          set: value => {
            module = value;
            const setStatus = value && value.setStatus;
            if (setStatus && !setStatus.seen) {
              value.setStatus = status => {
                setStatus(status);
                window.loadingSeen.push([status, document.getElementById('progress').value]);
              };
              value.setStatus.seen = true;
            }
          },
        });
      });
    },
  });
  await waitForFrames(page, 2, 60000);
  const [firstFrame, titleFrame] = await page.evaluate(() => Module.frameStats.frameTimes.slice(0, 2));
  await page.waitForFunction(() => Module.fontGeneration >= 1, {timeout: 30000}).catch(() => {});
  await waitUntilKept(page, files.length, 60000).catch(() => {});
  await sleep(300);
  const visit = {firstFrame, titleFrame, total: server.sent(), onWire};
  const loading = await page.evaluate(() => ({
    seen: window.loadingSeen,
    resources: performance.getEntriesByType('resource').map(r => [r.name.split('/').pop(),
                                                                  Math.round(r.responseEnd)]),
  }));
  visit.resources = loading.resources;
  const steps = loading.seen.map(([status, value]) => {
    const parts = /\((\d+)\/(\d+)\)/.exec(status);
    return parts && {loaded: Number(parts[1]), total: Number(parts[2]), value};
  }).filter(Boolean);
  // The bar follows the bytes loaded out of the true size: below full until the last step.
  visit.loading = steps.length > 2 && steps[steps.length - 1].loaded === dataBytes &&
                  steps.every(s => Math.abs(s.value - s.loaded / dataBytes) < 1e-6);
  visit.reportedTotal = steps.length ? steps[0].total : 0;
  visit.steps = steps.length;
  await server.stop();
  await finish();
  return visit;
}

async function firstVisits(browser, site) {
  const dataBytes = fs.statSync(path.join(site, 'tessarun.data')).size;
  const visits = [];
  for (let round = 1; round <= 3; ++round) visits.push(await firstVisit(browser, site, round));
  const last = visits[visits.length - 1];
  console.log('      a first visit, on the wire (the page\'s own requests, bodies and headers): ' +
              Object.entries(last.onWire).sort((a, b) => b[1] - a[1])
                  .map(([name, bytes]) => `${name} ${bytes}`).join(', '));
  console.log('      files loaded by (ms): ' + last.resources.map(([name, at]) => `${name} ${at}`).join(', '));
  for (const [i, visit] of visits.entries()) {
    console.log(`      visit ${i + 1}: first frame ${visit.firstFrame.toFixed(0)} ms after navigation, ` +
                `the title ${visit.titleFrame.toFixed(0)} ms; ` +
                `${visit.total} bytes sent in all (with the service worker's requests)`);
  }
  const times = visits.map(v => v.firstFrame).sort((a, b) => a - b);
  console.log(`      first frame over 10 Mbit/s, 40 ms: median ${times[1].toFixed(0)} ms, ` +
              `${times[0].toFixed(0)}-${times[2].toFixed(0)} ms (goal: within 3000 ms)`);
  const most = Math.max(...visits.map(v => v.total));
  check(most <= FirstVisitLimit, `a first visit sends at most 2.0 MB (${(most / 1e6).toFixed(3)} MB)`);
  check(visits.every(v => v.loading) && last.reportedTotal < dataBytes,
        `the loading bar divides by the data's true size (${dataBytes} bytes, not the ` +
        `${last.reportedTotal} of the compressed download; ${last.steps} steps), and ends full`);
}

run('offline test', async ({browser, url, site}) => {
  await firstVisits(browser, site);
  await offline(browser, site);
  await homeScreen(browser, site);
  await musicMissing(browser, site);
  await newVersion(browser, site);
  await scoreLineFont(browser, url);
});
