// Packs the built game into the folder that is served:
//  - the game's files (game.js, game.wasm, the page's scripts and style, the icons) named by their content
//    hash, so a server may let browsers keep them for a year; the page's own scripts and style
//    without their comments and indentation (strip_text.mjs);
//  - index.html, the web app manifest and the service worker written from their templates with
//    those names, the wasm's size (for the boot screen's progress bar) and the build's version;
//  - a brotli and a gzip copy of every text and wasm file, for the server to pick from;
//  - with --scenes, the game's scenes (loading.json, campus.json) named by hash too: the page
//    fetches them beside the wasm (compressed on their own they are smaller than inside it);
//  - with --fixtures, the development scenes in fixtures/ (fetched only for ?scene=NAME).
//
//   node pack_site.mjs --raw DIR --templates DIR --out DIR [--scenes DIR] [--fixtures DIR]
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { ICON_BACKGROUND, iconPng, iconSvg } from './icons.mjs';
import { stripPageFile } from './strip_text.mjs';

// The top bar of the campus, so the browser's own bar joins it.
export const THEME_COLOR = '#1f2a44';
const COMPRESSIBLE = new Set(['.html', '.js', '.css', '.wasm', '.json', '.webmanifest', '.svg']);

function parseArgs(argv) {
  const opts = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--raw' || a === '--templates' || a === '--out' || a === '--scenes' || a === '--fixtures') opts[a.slice(2)] = argv[++i];
    else throw new Error(`unknown argument ${a}`);
  }
  for (const k of ['raw', 'templates', 'out']) if (!opts[k]) throw new Error(`--${k} is required`);
  return opts;
}

const shortHash = (data) => createHash('sha256').update(data).digest('hex').slice(0, 12);

// "game.wasm" with its content's hash: "game.1a2b3c4d5e6f.wasm".
export function hashedName(name, data) {
  const ext = path.extname(name);
  return `${name.slice(0, name.length - ext.length)}.${shortHash(data)}${ext}`;
}

// Replaces every {{key}} in text; a placeholder with no value is an error, not an empty string.
export function fill(text, values, what) {
  return text.replace(/\{\{([A-Za-z0-9_.-]+)\}\}/g, (m, key) => {
    if (!(key in values)) throw new Error(`${what}: no value for ${m}`);
    return String(values[key]);
  });
}

export function manifest(names) {
  return JSON.stringify({
    name: 'Campus Caper',
    short_name: 'Caper',
    description: 'Prank, collect, sell, open the whole school',
    start_url: './',
    scope: './',
    id: './',
    display: 'standalone',
    orientation: 'any',
    theme_color: THEME_COLOR,
    background_color: ICON_BACKGROUND,
    icons: [
      { src: names['icon.svg'], sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
      { src: names['icon-192.png'], sizes: '192x192', type: 'image/png', purpose: 'any' },
      { src: names['icon-512.png'], sizes: '512x512', type: 'image/png', purpose: 'any' },
      { src: names['icon-512.png'], sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  }, null, 2) + '\n';
}

export function pack({ raw, templates, out, scenes, fixtures }) {
  const files = new Map();  // served name -> contents
  const names = {};         // plain name -> served name
  const hashed = (name, data) => {
    names[name] = hashedName(name, data);
    files.set(names[name], data);
  };
  for (const name of ['game.js', 'game.wasm']) hashed(name, readFileSync(path.join(raw, name)));
  // Every page file but the two templates written below.
  for (const name of readdirSync(templates).sort()) {
    if (name === 'index.html' || name === 'sw.js' || name.startsWith('.')) continue;
    hashed(name, stripPageFile(name, readFileSync(path.join(templates, name))));
  }
  // The scenes the page hands the game, by scene name: {"loading": "loading.<hash>.json", …}.
  const sceneNames = {};
  if (scenes)
    for (const name of readdirSync(scenes).sort())
      if (name.endsWith('.json')) {
        hashed(name, readFileSync(path.join(scenes, name)));
        sceneNames[name.slice(0, -'.json'.length)] = names[name];
      }
  hashed('icon.svg', Buffer.from(iconSvg()));
  hashed('icon-192.png', iconPng(192));
  hashed('icon-512.png', iconPng(512));

  files.set('manifest.webmanifest', Buffer.from(manifest(names)));
  const values = {
    ...names,
    'game.wasm.bytes': files.get(names['game.wasm']).length,
    'theme.color': THEME_COLOR,
    // An HTML attribute's value: the quotes become entities, read back as they were.
    'scenes': JSON.stringify(sceneNames).replace(/&/g, '&amp;').replace(/"/g, '&quot;'),
  };
  files.set('index.html', Buffer.from(fill(readFileSync(path.join(templates, 'index.html'), 'utf8'), values, 'index.html')));

  // The service worker keeps exactly this build; its version changes with any file of it.
  const precache = ['./', 'manifest.webmanifest', ...Object.values(names)];
  const version = shortHash(Buffer.concat([...files.entries()].map(([n, d]) => Buffer.concat([Buffer.from(n), d]))));
  files.set('sw.js', Buffer.from(fill(stripPageFile('sw.js', readFileSync(path.join(templates, 'sw.js'))).toString('utf8'),
    { version, files: JSON.stringify(precache) }, 'sw.js')));

  // The development scenes (?scene=demo), fetched by the game only when the address names one:
  // kept out of the wasm, which every player downloads, and out of the offline copy.
  if (fixtures)
    for (const name of readdirSync(fixtures).sort())
      if (name.endsWith('.json')) files.set('fixtures/' + name, readFileSync(path.join(fixtures, name)));

  // A fresh folder: names of earlier builds must not linger where the server finds them.
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  const sizes = [];
  for (const [name, data] of files) {
    mkdirSync(path.dirname(path.join(out, name)), { recursive: true });
    writeFileSync(path.join(out, name), data);
    const row = { name, bytes: data.length, br: null, gz: null };
    if (COMPRESSIBLE.has(path.extname(name))) {
      const br = brotliCompressSync(data, { params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
        [constants.BROTLI_PARAM_MODE]: name.endsWith('.wasm') ? constants.BROTLI_MODE_GENERIC : constants.BROTLI_MODE_TEXT,
      } });
      const gz = gzipSync(data, { level: 9 });
      // A copy that saves nothing is not worth a second file.
      if (br.length < data.length) { writeFileSync(path.join(out, name + '.br'), br); row.br = br.length; }
      if (gz.length < data.length) { writeFileSync(path.join(out, name + '.gz'), gz); row.gz = gz.length; }
    }
    sizes.push(row);
  }
  return { names, version, sizes };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  try {
    const { version, sizes } = pack(parseArgs(process.argv.slice(2)));
    const total = (k) => sizes.reduce((a, r) => a + (r[k] ?? r.bytes), 0);
    console.log(`site ${version}: ${sizes.length} files, ${total('bytes')} bytes, ${total('br')} with brotli, ${total('gz')} with gzip`);
  } catch (e) {
    console.error(`pack_site.mjs: ${e.message}`);
    process.exit(1);
  }
}
