// A small static web server for build-web/site/: what `scripts/web.sh serve` runs and what the
// browser test serves the site with. Files only, from the one folder, with the types browsers
// want (application/wasm lets the browser compile the game while it downloads).
//
//   node tools/web/serve.js FOLDER [PORT]     (PORT 0: any free port; 8000 if not given)
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves FOLDER on 127.0.0.1:PORT; resolves to the server once it listens.
function serve(folder, port) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (error) {
      response.writeHead(400).end('bad request\n');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end('forbidden\n');
      return;
    }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found: ' + name + '\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') response.end();
      else fs.createReadStream(file).pipe(response);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const folder = process.argv[2];
  const port = process.argv[3] === undefined ? 8000 : Number(process.argv[3]);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html')) || !(port >= 0)) {
    console.error('usage: node tools/web/serve.js FOLDER [PORT]   (FOLDER holds index.html)');
    process.exit(2);
  }
  serve(folder, port).then(server => {
    console.log(`Tessarun is served on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, error => {
    console.error(`cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
