// node serve.mjs SITE [PORT]: serves the built site on 127.0.0.1 with the headers the page asks
// of any host (headers.json beside the site's files): cross-origin isolation for the workers'
// shared memory, and a policy that lets the page reach nothing but its own origin. Port 0 takes
// a free one. Prints "serving http://127.0.0.1:PORT/" once it listens; a static host needs only
// the same files and headers.
import {createReadStream, readFileSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, sep} from 'node:path';

const [site, portText = '8000'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node serve.mjs SITE [PORT]');
  process.exit(2);
}
const root = normalize(site + sep);
const headers = JSON.parse(readFileSync(join(root, 'headers.json'), 'utf8'));
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.ttf': 'font/ttf',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

const server = createServer((request, response) => {
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
  } catch {
    path = null;
  }
  const file = path === null ? null : normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  let size = -1;
  if (file && file.startsWith(root)) {
    try {
      const stat = statSync(file);
      if (stat.isFile()) size = stat.size;
    } catch {
      // Answered as not found below.
    }
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, {...headers, Allow: 'GET, HEAD'}).end();
  } else if (size < 0) {
    response.writeHead(404, {...headers, 'Content-Type': 'text/plain; charset=utf-8'}).end('not found\n');
  } else {
    response.writeHead(200, {
      ...headers,
      'Content-Type': types[extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Content-Length': size,
      // The service worker keeps its own copy for offline use; the server's is always fresh.
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  }
});
server.listen(Number(portText), '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});
