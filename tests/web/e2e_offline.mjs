// Browser test of loading, caching, offline play, installability, pausing and the settings
// panel, in one persistent Chromium profile (installability and service workers need one) on a
// 412x915 touch screen.
//
//   node e2e_offline.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// Checks: the wasm comes compressed and a first visit stays within its byte budget; a reload
// with the cache on downloads no wasm; the manifest parses and Chromium reports the page
// installable; after one visit the page starts with the network off; hiding the page stops the
// frames without a jump in game time and keeps every saved key; the sound switch mutes and
// survives a reload; nothing reaches the console as an error. Ends with "N passed, M failed".
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import os from 'node:os';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { parseArgs, check, finish, sleep, waitFor, state, watchConsole, launchBrowser, CHROMIUM_ARGS } from './harness.mjs';

// Without this, going offline does not reach the service worker's own fetches.
process.env.PW_EXPERIMENTAL_SERVICE_WORKER_NETWORK_EVENTS = '1';

const FIRST_VISIT_BUDGET = 280 * 1024;
const opts = parseArgs();
const errors = [];
const profile = mkdtempSync(path.join(os.tmpdir(), 'caper-offline-'));
let context;

// Every response the page receives, with the bytes the wire carried.
function networkLog(cdp) {
  const byId = new Map();
  const list = [];
  cdp.on('Network.responseReceived', (e) => {
    const r = { url: e.response.url, status: e.response.status, headers: e.response.headers,
                fromServiceWorker: !!e.response.fromServiceWorker, fromCache: !!e.response.fromDiskCache, bytes: 0 };
    byId.set(e.requestId, r);
    list.push(r);
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = byId.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  return { list, clear: () => { list.length = 0; byId.clear(); } };
}
const header = (r, name) => {
  for (const [k, v] of Object.entries(r.headers)) if (k.toLowerCase() === name) return v;
  return undefined;
};
const isWasm = (r) => new URL(r.url).pathname.endsWith('.wasm');
const page0 = (p) => p.evaluate(() => (window.caper && window.caper.page ? window.caper.page() : null));
const ready = (p, ms = 20000) => waitFor(() => state(p), ms);
const campus = (p, ms = 20000) => waitFor(async () => {
  const s = await state(p);
  return s && s.scene === 'campus' ? s : null;
}, ms, 30);

// One plain HTTP request: status, headers and the body as it came over the wire.
function get(url, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request(url, { method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

// What the server sends for each kind of request, without a browser in between.
async function serverChecks() {
  const html = (await get(opts.url, { 'accept-encoding': 'identity' })).body.toString();
  const wasmName = (html.match(/data-wasm="([^"]+)"/) || [])[1];
  if (!check('the page names its hashed wasm', wasmName && /\.[0-9a-f]{12}\.wasm$/.test(wasmName), wasmName)) return;
  const wasmUrl = new URL(wasmName, opts.url).href;
  const raw = (await get(wasmUrl, {})).body;
  const cases = [
    { accept: 'gzip, deflate, br, zstd', encoding: 'br' },
    { accept: 'gzip', encoding: 'gzip' },
    { accept: 'br;q=0, gzip;q=0.8', encoding: 'gzip' },
    { accept: '*', encoding: 'br' },
    { accept: undefined, encoding: undefined },
  ];
  for (const c of cases) {
    const r = await get(wasmUrl, c.accept === undefined ? {} : { 'accept-encoding': c.accept });
    const decoded = c.encoding === 'br' ? brotliDecompressSync(r.body) : c.encoding === 'gzip' ? gunzipSync(r.body) : r.body;
    check(`Accept-Encoding ${JSON.stringify(c.accept ?? null)} gets the wasm as ${c.encoding || 'identity'}`,
          r.status === 200 && r.headers['content-encoding'] === c.encoding && r.headers.vary === 'Accept-Encoding' &&
          r.headers['content-type'] === 'application/wasm' && Number(r.headers['content-length']) === r.body.length &&
          decoded.equals(raw) && /immutable/.test(r.headers['cache-control']),
          `${r.status} ${r.headers['content-encoding'] || 'identity'}, ${r.body.length} bytes, ${r.headers['cache-control']}`);
  }
  const page = await get(opts.url, { 'accept-encoding': 'br' });
  const again = await get(opts.url, { 'accept-encoding': 'br', 'if-none-match': page.headers.etag });
  const other = await get(opts.url, { 'accept-encoding': 'gzip', 'if-none-match': page.headers.etag });
  check('the page is revalidated: no-cache, and 304 for its own ETag only',
        page.headers['cache-control'] === 'no-cache' && page.headers.etag && again.status === 304 && again.body.length === 0 &&
        other.status === 200 && other.headers.etag !== page.headers.etag,
        `${page.headers['cache-control']}, ${again.status}, the gzip copy ${other.status}`);
  const since = await get(opts.url, { 'if-modified-since': page.headers['last-modified'] });
  check('If-Modified-Since with the page\'s own date answers 304', since.status === 304, String(since.status));
  const head = await get(wasmUrl, { 'accept-encoding': 'br' }, 'HEAD');
  check('HEAD sends the headers of GET and no body', head.status === 200 && head.body.length === 0 &&
        head.headers['content-encoding'] === 'br', head.headers['content-length']);
  const kinds = [['manifest.webmanifest', /^application\/manifest\+json/, 'no-cache'], ['sw.js', /^text\/javascript/, 'no-cache']];
  for (const [name, type, cache] of kinds) {
    const r = await get(new URL(name, opts.url).href);
    check(`${name} is served as ${type.source.replace(/\\/g, '')}, ${cache}`, r.status === 200 && type.test(r.headers['content-type']) &&
          r.headers['cache-control'] === cache, `${r.status} ${r.headers['content-type']} ${r.headers['cache-control']}`);
  }
}

// A download that fails is said on the page, not left as a bar that never fills.
async function failedDownload() {
  const browser = await launchBrowser(opts);
  try {
    const ctx = await browser.newContext({ viewport: { width: 412, height: 915 }, serviceWorkers: 'block' });
    const page = await ctx.newPage();
    await page.route('**/*.wasm', (route) => route.abort('internetdisconnected'));
    await page.goto(opts.url, { waitUntil: 'load' });
    const text = await waitFor(() => page.evaluate(() => {
      const f = document.getElementById('fatal');
      return f && !f.hidden ? f.textContent : null;
    }), 10000);
    check('a wasm that cannot be downloaded is reported on the page', text && /could not be downloaded/.test(text), text ? text.replace(/\n/g, ' / ') : 'nothing shown');
  } finally {
    await browser.close();
  }
}

try {
  await serverChecks();
  await failedDownload();
  context = await chromium.launchPersistentContext(profile, {
    executablePath: opts.chromium, headless: true, args: CHROMIUM_ARGS,
    viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true,
  });
  const page = context.pages()[0] || (await context.newPage());
  watchConsole(page, errors);
  // Everything else the page writes to the console: without ?debug there should be none.
  const chatter = [];
  page.on('console', (msg) => { if (msg.type() !== 'error' && msg.type() !== 'warning') chatter.push(`${msg.type()}: ${msg.text()}`); });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const net = networkLog(cdp);

  // 1. First visit: compressed, within budget, the boot bar counts bytes.
  await page.goto(opts.url, { waitUntil: 'load' });
  const first = await campus(page);
  check('a first visit reaches the campus', !!first);
  await sleep(300);
  const wasm = net.list.find(isWasm);
  check('the wasm comes compressed', wasm && /^(br|gzip)$/.test(header(wasm, 'content-encoding') || ''),
        wasm ? `Content-Encoding ${header(wasm, 'content-encoding')}, ${wasm.bytes} bytes` : 'no wasm request seen');
  check('the wasm may be kept for a year', wasm && /immutable/.test(header(wasm, 'cache-control') || ''),
        wasm ? header(wasm, 'cache-control') : '');
  const total = net.list.reduce((a, r) => a + r.bytes, 0);
  check(`a first visit transfers at most ${FIRST_VISIT_BUDGET / 1024} KiB`, total > 0 && total <= FIRST_VISIT_BUDGET,
        `${(total / 1024).toFixed(1)} KiB in ${net.list.length} responses: ` +
        net.list.map((r) => `${path.basename(new URL(r.url).pathname) || '/'} ${r.bytes}`).join(', '));

  // 2. Manifest and installability (the service worker must be in charge first).
  const sw = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active));
  check('a service worker is active after the first visit', sw);
  const caches = await page.evaluate(async () => {
    const text = await (await fetch('sw.js')).text();
    return { keys: await caches.keys(), version: (text.match(/const VERSION = '([0-9a-f]+)'/) || [])[1] };
  });
  check("the worker keeps one cache, named by this build's version",
        caches.keys.length === 1 && caches.keys[0] === 'caper-' + caches.version, caches.keys.join(', '));
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const res = await fetch(link.href);
    try {
      return { ok: true, type: res.headers.get('content-type'), json: await res.json() };
    } catch (e) {
      return { ok: false, error: String(e) };
    }
  });
  const m = manifest.ok ? manifest.json : {};
  const iconSizes = (m.icons || []).map((i) => i.sizes);
  check('the manifest parses and names the game, its icons and colours',
        manifest.ok && m.name && m.short_name && m.display === 'standalone' && m.theme_color && m.background_color &&
        ['192x192', '512x512', 'any'].every((s) => iconSizes.includes(s)),
        manifest.ok ? `${m.name}, ${m.display}, icons ${iconSizes.join(' ')}` : manifest.error);
  const themeMeta = await page.evaluate(() => document.querySelector('meta[name="theme-color"]').content);
  check('the page and the manifest agree on the theme colour', themeMeta === m.theme_color, `${themeMeta} / ${m.theme_color}`);
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async (i) => {
    const res = await fetch(i.src);
    const blob = await res.blob();
    if (i.type !== 'image/png') return { src: i.src, ok: res.ok && blob.size > 0, size: i.sizes };
    const bmp = await createImageBitmap(blob);
    return { src: i.src, ok: res.ok && `${bmp.width}x${bmp.height}` === i.sizes, size: `${bmp.width}x${bmp.height}` };
  })), m.icons || []);
  check('every icon loads at its stated size', icons.length > 0 && icons.every((i) => i.ok),
        icons.map((i) => `${path.basename(i.src)} ${i.size}`).join(', '));
  const install = await waitFor(async () => {
    const r = await cdp.send('Page.getInstallabilityErrors');
    return r.installabilityErrors.length === 0 ? r : null;
  }, 5000, 250) || (await cdp.send('Page.getInstallabilityErrors'));
  check('Chromium reports no installability errors', install.installabilityErrors.length === 0,
        install.installabilityErrors.map((e) => e.errorId).join(', '));

  // 3. A reload with the cache on downloads no wasm.
  net.clear();
  await page.reload({ waitUntil: 'load' });
  check('the reloaded page starts', !!(await ready(page)));
  await sleep(300);
  const wasm2 = net.list.filter(isWasm);
  const reloadBytes = net.list.reduce((a, r) => a + r.bytes, 0);
  check('a reload re-downloads no wasm', wasm2.length > 0 && wasm2.every((r) => r.fromServiceWorker || r.fromCache || r.bytes < 1024),
        wasm2.map((r) => `${r.bytes} bytes${r.fromServiceWorker ? ' from the service worker' : ''}${r.fromCache ? ' from the cache' : ''}`).join(', ') +
        `; the whole reload carried ${reloadBytes} bytes`);

  // 4. With the network off the page still starts.
  await context.setOffline(true);
  await page.reload({ waitUntil: 'load' }).catch(() => {});
  const offline = await ready(page);
  check('after one visit the page starts with the network off', !!offline, offline ? `scene ${offline.scene}` : 'not ready');
  await context.setOffline(false);

  // 5. Hiding the page stops the frames and keeps every saved key; showing it goes on.
  await page.evaluate(() => localStorage.setItem('campuscaper.Money', '1234'));
  await page.reload({ waitUntil: 'load' });
  const before = await campus(page);
  if (before) {
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const saved = () => page.evaluate(() => {
      const out = {};
      for (let i = 0; i < localStorage.length; i++) {
        const k = localStorage.key(i);
        if (k.startsWith('campuscaper.') && k !== 'campuscaper.events') out[k] = localStorage.getItem(k);
      }
      return out;
    });
    await sleep(200);
    await setHidden(true);
    const hidden1 = await page.evaluate(() => window.caper.state());
    const keys1 = await saved();
    await sleep(800);
    const hidden2 = await page.evaluate(() => window.caper.state());
    const keys2 = await saved();
    const p = await page0(page);
    check('hiding the page stops the frame count', hidden1.paused && hidden2.frame === hidden1.frame && p.paused,
          `frames ${hidden1.frame} -> ${hidden2.frame}, paused ${hidden2.paused}, sound ${p.audio.context}`);
    const storeKeys = Object.keys(hidden1.store);
    check('every saved key is kept while hidden',
          storeKeys.length > 0 && storeKeys.every((k) => keys2['campuscaper.' + k] === String(hidden1.store[k])) &&
          JSON.stringify(keys1) === JSON.stringify(keys2) && keys2['campuscaper.Money'] === '1234',
          `${storeKeys.length} keys: ${storeKeys.join(', ')}`);
    await setHidden(false);
    const shown = await waitFor(async () => {
      const s = await page.evaluate(() => window.caper.state());
      return s.frame > hidden2.frame + 5 ? s : null;
    }, 3000);
    check('showing the page again goes on without a jump in game time',
          shown && !shown.paused && shown.clock - hidden2.clock < 0.5,
          shown ? `game clock ${hidden2.clock} -> ${shown.clock} over ${shown.frame - hidden2.frame} frames after 0.8 s hidden` : 'no frames');
  }

  // 6. The settings panel pauses, its sound switch mutes and survives a reload.
  const gear = await page.$('#settings-button');
  const box = gear ? await gear.boundingBox() : null;
  check('the settings button sits in the top-right corner, 48x48',
        box && Math.round(box.width) === 48 && Math.round(box.height) === 48 && box.x + box.width > 412 - 24 && box.y < 24,
        box ? `at ${box.x.toFixed(0)},${box.y.toFixed(0)}` : 'no button');
  if (box) {
    await page.touchscreen.tap(box.x + 24, box.y + 24);
    const opened = await waitFor(() => page0(page).then((p) => (p.settingsOpen ? p : null)), 2000);
    const f1 = (await page.evaluate(() => window.caper.state())).frame;
    await sleep(300);
    const f2 = (await page.evaluate(() => window.caper.state())).frame;
    check('the open settings panel pauses the game', opened && opened.paused && f1 === f2, `frames ${f1} -> ${f2}`);
    mkdirSync(opts.out, { recursive: true });
    const shot = path.join(opts.out, 'e2e-settings.png');
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
    const sound = await page.$('#settings [data-pref="sound"]');
    const sb = await sound.boundingBox();
    await page.touchscreen.tap(sb.x + sb.width / 2, sb.y + sb.height / 2);
    const muted = await page0(page);
    check('the sound switch mutes', muted.sound === false && muted.audio.muted && (muted.audio.gain === null || muted.audio.gain === 0),
          JSON.stringify(muted.audio));
    const record = await page.$eval('#settings [data-action="save-recording"]',
                                    (b) => ({ hidden: b.hidden, canSave: typeof window.caper.saveRecording === 'function' }));
    check('"Save recording" is offered exactly when the game can save one', record.hidden === !record.canSave,
          JSON.stringify(record));
    const vib = await page.$('#settings [data-pref="vibration"]');
    const vb = await vib.boundingBox();
    await page.touchscreen.tap(vb.x + vb.width / 2, vb.y + vb.height / 2);
    const buzz = await page.evaluate(() => ({ page: window.caper.page().vibration, call: navigator.vibrate(20) }));
    check('the vibration switch stops vibrating', buzz.page === false && buzz.call === false, JSON.stringify(buzz));
    await page.touchscreen.tap(vb.x + vb.width / 2, vb.y + vb.height / 2);
    const buzzOn = await page.evaluate(() => ({ page: window.caper.page().vibration, call: navigator.vibrate(20) }));
    check('switched back on, it vibrates again', buzzOn.page === true && buzzOn.call === true, JSON.stringify(buzzOn));
    const resume = await page.$('#settings .resume');
    const rb = await resume.boundingBox();
    await page.touchscreen.tap(rb.x + rb.width / 2, rb.y + rb.height / 2);
    const resumed = await waitFor(async () => {
      const s = await page.evaluate(() => window.caper.state());
      return s.frame > f2 + 3 ? s : null;
    }, 3000);
    check('resume closes the panel and the frames go on', resumed && !(await page0(page)).settingsOpen);
    await page.reload({ waitUntil: 'load' });
    await ready(page);
    // A touch unlocks the audio; the mute must hold from then on.
    await page.touchscreen.tap(200, 600);
    const after = await waitFor(() => page0(page).then((p) => (p && p.audio.context !== 'none' ? p : null)), 2000) || (await page0(page));
    check('the sound stays off after a reload', after && after.sound === false && after.audio.gain === 0, JSON.stringify(after && after.audio));
    // With a recorder on the page, the panel offers its button and the button calls it.
    await page.evaluate(() => { window.caper.saveRecording = () => { window.__savedRecording = (window.__savedRecording || 0) + 1; }; });
    await page.touchscreen.tap(box.x + 24, box.y + 24);
    const rec = await page.$('#settings [data-action="save-recording"]');
    const recBox = rec && (await rec.boundingBox());
    if (recBox) await page.touchscreen.tap(recBox.x + recBox.width / 2, recBox.y + recBox.height / 2);
    const saved = await page.evaluate(() => window.__savedRecording || 0);
    check('"Save recording" shows when the page can save one, and saves it', !!recBox && saved === 1, `calls ${saved}`);
    await page.evaluate(() => window.caper.closeSettings());
    const gameKeys = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('campuscaper.') && /sound|vibration/.test(k)));
    check("the page's settings are not among the game's keys", gameKeys.length === 0, gameKeys.join(', '));
  }

  // 7. A quiet console: a drag that the browser cancels logs nothing and raises no error;
  // with ?debug the joystick's line is there.
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchStart' || type === 'touchMove' ? [{ x, y, id: 7 }] : [] });
  await campus(page);
  chatter.length = 0;
  await touch('touchStart', 200, 700);
  await touch('touchMove', 200, 650);
  await sleep(100);
  await touch('touchCancel', 200, 650);
  await sleep(200);
  check('a touch and a touchcancel write nothing to the console', chatter.length === 0 && errors.length === 0,
        chatter.concat(errors).slice(0, 3).join(' | '));
  await page.goto(new URL('?debug', opts.url).href, { waitUntil: 'load' });
  await campus(page);
  chatter.length = 0;
  await touch('touchStart', 200, 700);
  await sleep(150);
  await touch('touchEnd', 200, 700);
  const logged = await waitFor(() => chatter.length > 0, 2000);
  check('with ?debug the debug log reaches the console', !!logged, chatter.slice(0, 2).join(' | '));

  check('no console errors', errors.length === 0, errors.slice(0, 5).join(' | '));
} catch (e) {
  check('the offline test ran to its end', false, e.stack || String(e));
} finally {
  if (context) await context.close().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
}
finish();
