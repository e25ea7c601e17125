// The frame scaler in WebAssembly: runs the web build's tests/web/tessarun-frame-scaler-check.js
// under node (tests/web/frame_scaler_check.cpp: its SIMD kernels give the plain kernels' pixels).
//
//   node tests/web/scaler_test.js SITE REPLAY_JS
// as scripts/web.sh test runs every browser test; the build's folder is the one the replay tool
// lies in (REPLAY_JS is BUILD/tools/replay/tessarun-replay.js). Exit status 0 when it passed.
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const replayTool = process.argv[3];
if (!replayTool) {
  console.error('usage: node tests/web/scaler_test.js SITE REPLAY_JS');
  process.exit(2);
}
const check = path.join(path.resolve(replayTool), '../../../tests/web/tessarun-frame-scaler-check.js');
if (!fs.existsSync(check)) {
  console.error(`FAIL  no ${check}: build the web build first`);
  process.exit(1);
}
const result = spawnSync('node', [check], {stdio: 'inherit'});
if (result.status !== 0) {
  console.log('the frame scaler in WebAssembly: FAILED');
  process.exit(1);
}
console.log('the frame scaler in WebAssembly: every check passed');
