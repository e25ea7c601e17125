// A small static web server for build-web/site/: what `scripts/web.sh serve` runs and what the
// browser tests serve the site with. Files only, from the one folder, served as a web host
// serves a static site:
//   - with the types browsers want (application/wasm lets the browser compile the game while
//     it downloads, the manifest as application/manifest+json);
//   - gzipped when the browser accepts it, as hosts do, except what is compressed already
//     (PNG pictures, MP3 sound); the Content-Length is then the compressed size, as a host sends it;
//   - with an ETag, so a browser that asks again (the page's files revalidated, the service
//     worker filling its cache after the first visit) gets "304 Not Modified" for files it has.
//
//   node tools/web/serve.js FOLDER [PORT]     (PORT 0: any free port; 8000 if not given)
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.mp3': 'audio/mpeg',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};
// Compressing these again would only cost time.
const Compressed = new Set(['.png', '.mp3']);

// The gzipped bytes of each file as last read, as a host keeps them: compressing the 1.6 MB
// data package on every request would slow the measurements down.
const gzipped = new Map();

function gzipOf(file, stat, done) {
  const key = `${file}:${stat.size}:${stat.mtimeMs}`;
  const kept = gzipped.get(file);
  if (kept && kept.key === key) {
    done(null, kept.bytes);
    return;
  }
  fs.readFile(file, (error, bytes) => {
    if (error) {
      done(error);
      return;
    }
    zlib.gzip(bytes, {level: 6}, (error, packed) => {  // gzip's default level, as most hosts use
      if (!error) gzipped.set(file, {key, bytes: packed});
      done(error, packed);
    });
  });
}

function accepts(request, encoding) {
  return (request.headers['accept-encoding'] || '').split(',')
      .some(part => part.trim().split(';')[0] === encoding);
}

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
      const type = path.extname(file);
      const gzip = !Compressed.has(type) && accepts(request, 'gzip');
      const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${gzip ? '-gz' : ''}"`;
      const headers = {
        'Content-Type': Types[type] || 'application/octet-stream',
        'Cache-Control': 'no-cache',  // always asked again: a new build is seen at once
        'ETag': etag,
        'Vary': 'Accept-Encoding',
      };
      const known = (request.headers['if-none-match'] || '').split(',').map(tag => tag.trim());
      if (known.includes(etag)) {
        response.writeHead(304, headers).end();
        return;
      }
      if (!gzip) {
        response.writeHead(200, {...headers, 'Content-Length': stat.size});
        if (request.method === 'HEAD') response.end();
        else fs.createReadStream(file).pipe(response);
        return;
      }
      gzipOf(file, stat, (error, bytes) => {
        if (error) {
          response.writeHead(500, {'Content-Type': 'text/plain'}).end('cannot read ' + name + '\n');
          return;
        }
        response.writeHead(200, {...headers, 'Content-Encoding': 'gzip', 'Content-Length': bytes.length});
        response.end(request.method === 'HEAD' ? undefined : bytes);
      });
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
