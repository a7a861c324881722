// A small static file server for the built site: GET and HEAD only, no directory listings,
// every path confined to the site folder. It sends the brotli or gzip copy the build wrote
// next to a file when the browser accepts it, validators (ETag, Last-Modified) answered with
// 304, and lets browsers keep files named by their content hash for a year.
//
//   node serve.mjs [siteDir] [--port N] [--host H]   (defaults: ../../build/web/site, $PORT or 8080, 0.0.0.0)
import { createServer } from 'node:http';
import { stat, realpath, readFile } from 'node:fs/promises';
import { createReadStream } from 'node:fs';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

// Copies the build writes beside a file, best first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
// "game.1a2b3c4d5e6f.wasm": the name changes whenever the content does.
const HASHED_NAME = /\.[0-9a-f]{12}\.[A-Za-z0-9]+$/;
const IMMUTABLE = 'public, max-age=31536000, immutable';

// The encodings an Accept-Encoding header allows (q > 0), lower-cased.
export function acceptedEncodings(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map((t) => t.trim());
    if (!name) continue;
    let q = 1;
    for (const p of params) if (p.startsWith('q=')) q = Number(p.slice(2));
    if (q > 0) ok.add(name);
  }
  if (ok.has('*')) for (const [e] of ENCODINGS) ok.add(e);
  return ok;
}

export function cacheControlFor(file) {
  return HASHED_NAME.test(path.basename(file)) ? IMMUTABLE : 'no-cache';
}

// Strong validators from the content, kept while the file's size and time stay the same.
const tags = new Map();
async function etagOf(file, info) {
  const key = `${file}:${info.size}:${info.mtimeMs}`;
  let tag = tags.get(key);
  if (!tag) {
    tag = '"' + createHash('sha256').update(await readFile(file)).digest('base64url').slice(0, 22) + '"';
    if (tags.size > 1000) tags.clear();
    tags.set(key, tag);
  }
  return tag;
}

// True when the request's validators say the browser's copy is current.
export function notModified(req, etag, mtimeMs) {
  const inm = req.headers['if-none-match'];
  if (inm !== undefined) {
    return inm.trim() === '*' || inm.split(',').some((t) => t.trim().replace(/^W\//, '') === etag);
  }
  const ims = Date.parse(req.headers['if-modified-since'] || '');
  return Number.isFinite(ims) && Math.floor(mtimeMs / 1000) * 1000 <= ims;
}

function parseArgs(argv) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const opts = { root: path.resolve(here, '../../build/web/site'), port: Number(process.env.PORT || 8080), host: '0.0.0.0' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--port') opts.port = Number(argv[++i]);
    else if (a === '--host') opts.host = argv[++i];
    else if (a.startsWith('--')) throw new Error(`unknown option ${a}`);
    else opts.root = path.resolve(a);
  }
  if (!Number.isInteger(opts.port) || opts.port < 0 || opts.port > 65535) throw new Error(`bad port ${opts.port}`);
  return opts;
}

// The file a request path names inside root, or null when the path is not acceptable.
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  const parts = decoded.split('/').filter((p) => p !== '' && p !== '.');
  if (parts.some((p) => p === '..')) return null;
  if (parts.length === 0) parts.push('index.html');
  const file = path.join(root, ...parts);
  const rel = path.relative(root, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
  return file;
}

export function startServer({ root, port, host }) {
  const server = createServer(async (req, res) => {
    const send = (code, text) => {
      res.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8', 'X-Content-Type-Options': 'nosniff' });
      res.end(req.method === 'HEAD' ? undefined : text + '\n');
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      return send(405, 'method not allowed');
    }
    const urlPath = (req.url || '/').split('?')[0].split('#')[0];
    if (!urlPath.startsWith('/')) return send(400, 'bad request path');
    const file = resolveInside(root, urlPath);
    if (!file) return send(403, 'forbidden');
    try {
      // Symbolic links must not lead out of the site either.
      const real = await realpath(file);
      const rel = path.relative(root, real);
      if (rel.startsWith('..') || path.isAbsolute(rel)) return send(403, 'forbidden');
      const info = await stat(real);
      if (!info.isFile()) return send(404, 'not found');
      const type = TYPES[path.extname(real).toLowerCase()] || 'application/octet-stream';
      // The compressed copies written beside the file, and which of them the browser takes.
      const ok = acceptedEncodings(req.headers['accept-encoding']);
      let body = real, bodyInfo = info, encoding = null, variants = false;
      for (const [name, ext] of ENCODINGS) {
        // A copy must not lead out of the site through a link either.
        const copyPath = await realpath(real + ext).catch(() => null);
        if (!copyPath || path.relative(root, copyPath).startsWith('..')) continue;
        const copy = await stat(copyPath).catch(() => null);
        if (!copy || !copy.isFile()) continue;
        variants = true;
        if (!encoding && ok.has(name)) {
          body = copyPath;
          bodyInfo = copy;
          encoding = name;
        }
      }
      const etag = await etagOf(body, bodyInfo);
      const headers = {
        'Content-Type': type,
        'Cache-Control': cacheControlFor(real),
        'ETag': etag,
        'Last-Modified': new Date(info.mtimeMs).toUTCString(),
        'X-Content-Type-Options': 'nosniff',
      };
      if (variants) headers['Vary'] = 'Accept-Encoding';
      if (notModified(req, etag, info.mtimeMs)) {
        res.writeHead(304, headers);
        return res.end();
      }
      if (encoding) headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = bodyInfo.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') return res.end();
      createReadStream(body).on('error', () => res.destroy()).pipe(res);
    } catch {
      send(404, 'not found');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
    opts.root = await realpath(opts.root);
  } catch (e) {
    console.error(`serve.mjs: ${e.message}`);
    process.exit(2);
  }
  try {
    const server = await startServer(opts);
    const { port } = server.address();
    console.log(`Serving ${opts.root} on http://${opts.host}:${port}/`);
    const stop = () => server.close(() => process.exit(0));
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
  } catch (e) {
    console.error(`serve.mjs: cannot listen on ${opts.host}:${opts.port}: ${e.message}`);
    process.exit(1);
  }
}
