// `tessarun-replay --link RUN` of the node build: the fragment it prints, read as the page reads
// it (base64url, then raw inflate: here node's zlib.inflateRawSync), gives the run file back
// byte for byte, for every run of tests/runs that reads as one; a damaged run gives its line
// and column and no link.
//
//   node tests/web/link_test.js SITE REPLAY_JS
// (SITE is not used: the arguments are those every test of tests/web is given.) Exit status 0
// when every check passed.
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const sourceDir = path.resolve(__dirname, '../..');
const replay = process.argv[3] && path.resolve(process.argv[3]);
if (!replay || !fs.existsSync(replay)) {
  console.error('usage: node tests/web/link_test.js SITE REPLAY_JS');
  process.exit(2);
}

let failures = 0;
function check(passed, what) {
  console.log(`${passed ? 'ok  ' : 'FAIL'}  ${what}`);
  if (!passed) failures++;
}

const link = run => spawnSync(process.execPath, [replay, '--link', run],
                              {cwd: sourceDir, encoding: 'utf8'});

const runs = fs.readdirSync(path.join(sourceDir, 'tests/runs')).filter(name => name.endsWith('.run'))
    .filter(name => name !== 'flat-damaged.run').map(name => path.join('tests/runs', name));
check(runs.length >= 3, `runs to make links of: ${runs.join(', ')}`);
for (const run of runs) {
  const result = link(run);
  const parts = /^#run=([A-Za-z0-9_-]+)\n$/.exec(result.stdout);
  check(result.status === 0 && parts !== null,
        `${run}: status ${result.status}, one line "#run=" and base64url digits${result.stderr ? ': ' + result.stderr : ''}`);
  if (!parts) continue;
  const back = zlib.inflateRawSync(Buffer.from(parts[1], 'base64url'));
  const file = fs.readFileSync(path.join(sourceDir, run));
  check(back.equals(file), `${run}: the link inflates to the file, ${file.length} bytes, byte for ` +
        `byte (link ${result.stdout.trim().length} characters)`);
}

const damaged = link('tests/runs/flat-damaged.run');
check(damaged.status === 1 && damaged.stdout === '' &&
      /^tests\/runs\/flat-damaged\.run:\d+:\d+: /.test(damaged.stderr),
      `a damaged run: status 1, no link, its line and column: ${damaged.stderr.trim()}`);

if (failures) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('link_test: every check passed');
