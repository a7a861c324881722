// Measures a first visit of the browser game in headless Chromium on a 412x915 touch screen:
// on a slow phone network (1.6 Mbps down, 750 kbps up, 150 ms round trip, CPU slowed 4x,
// throttled through the DevTools protocol) and unthrottled. Figures, not asserts.
//
//   node measure_load.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--runs N] [--chromium PATH]
//
// For each profile it prints the median and range over the runs of: the boot screen's first
// paint, the first game frame, the campus running, the bytes carried, and the longest main-thread
// task (with the number over 50 ms), overall and around the scene switch (the loading screen's
// last frames and the campus's first ones). Saves DIR/load-boot.png (mid-download) and
// DIR/load-handover.png (the loading scene just after the boot screen left).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, sleep, waitFor } from './harness.mjs';

const argv = process.argv.slice(2);
let runs = 3;
const rest = [];
for (let i = 0; i < argv.length; i++) {
  if (argv[i] === '--runs') runs = Number(argv[++i]);
  else rest.push(argv[i]);
}
const opts = { url: '', out: 'build/web', chromium: '/usr/bin/chromium' };
for (let i = 0; i < rest.length; i++) {
  if (rest[i] === '--url') opts.url = rest[++i];
  else if (rest[i] === '--out') opts.out = rest[++i];
  else if (rest[i] === '--chromium') opts.chromium = rest[++i];
  else throw new Error(`unknown argument ${rest[i]}`);
}
if (!opts.url || !(runs > 0)) throw new Error('usage: measure_load.mjs --url URL [--out DIR] [--runs N]');

const PROFILES = [
  { name: 'slow phone (1.6 Mbps, 150 ms, CPU 4x)', net: { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 }, cpu: 4 },
  { name: 'fast (unthrottled)', net: null, cpu: 1 },
];

// Runs in the page before its own scripts: notes when the game first draws, when the campus
// runs, and every long task.
const PROBE = () => {
  const m = { longTasks: [], firstFrame: null, campus: null, paint: null };
  window.__load = m;
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) m.longTasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') m.paint = e.startTime;
    }).observe({ type: 'paint', buffered: true });
  } catch (e) { /* not supported: left empty */ }
  const poll = () => {
    const c = window.caper;
    if (c && c.ready) {
      if (m.firstFrame === null) m.firstFrame = performance.now();
      const s = c.state();
      if (s && s.scene === 'campus' && m.campus === null) m.campus = performance.now();
    }
    if (m.campus === null) requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
};

async function visit(browser, profile, shots) {
  const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true });
  await context.addInitScript(PROBE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (profile.net) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...profile.net });
  if (profile.cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile.cpu });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(opts.url, { waitUntil: 'commit' });
  if (shots) {
    await sleep(1200);
    await page.screenshot({ path: path.join(opts.out, 'load-boot.png') });
  }
  const done = await waitFor(() => page.evaluate(() => window.__load && window.__load.campus !== null), 60000, 50);
  const m = await page.evaluate(() => window.__load);
  const firstVisitBytes = bytes;
  if (shots) {
    // The loading scene is short; catch it by restarting at it alone.
    await page.goto(new URL('?scene=loading', opts.url).href, { waitUntil: 'commit' });
    await waitFor(() => page.evaluate(() => window.caper && window.caper.ready), 30000, 20);
    await sleep(260);
    await page.screenshot({ path: path.join(opts.out, 'load-handover.png') });
  }
  await context.close();
  if (!done) return { failed: true, wall: Date.now() - t0 };
  const all = m.longTasks.map(([, d]) => d);
  // The scene switch: the last frames of the loading screen and the campus's first frames.
  const around = m.longTasks.filter(([t, d]) => t + d > m.campus - 250 && t < m.campus + 300).map(([, d]) => d);
  return {
    paint: m.paint, firstFrame: m.firstFrame, campus: m.campus, bytes: firstVisitBytes,
    longest: Math.max(0, ...all), over50: all.filter((d) => d > 50).length,
    switchLongest: Math.max(0, ...around), switchOver50: around.filter((d) => d > 50).length,
  };
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], min: s[0], max: s[s.length - 1] };
};
const fmt = (xs, unit = 'ms', scale = 1) => {
  const { median, min, max } = stats(xs.map((x) => x / scale));
  const d = unit === 'ms' ? 0 : 1;
  return `${median.toFixed(d)} ${unit} (${min.toFixed(d)}..${max.toFixed(d)})`;
};

mkdirSync(opts.out, { recursive: true });
const browser = await launchBrowser(opts);
try {
  for (const [pi, profile] of PROFILES.entries()) {
    const results = [];
    for (let r = 0; r < runs; r++) results.push(await visit(browser, profile, pi === 0 && r === 0));
    const ok = results.filter((r) => !r.failed);
    console.log(`${profile.name}: ${ok.length} of ${runs} runs reached the campus`);
    if (!ok.length) continue;
    console.log(`  boot screen painted   ${fmt(ok.map((r) => r.paint ?? NaN))}`);
    console.log(`  first game frame      ${fmt(ok.map((r) => r.firstFrame))}`);
    console.log(`  campus running        ${fmt(ok.map((r) => r.campus))}`);
    console.log(`  bytes carried         ${fmt(ok.map((r) => r.bytes), 'KiB', 1024)}`);
    console.log(`  longest task          ${fmt(ok.map((r) => r.longest))}, tasks over 50 ms: ${ok.map((r) => r.over50).join(', ')}`);
    console.log(`  scene switch's        ${fmt(ok.map((r) => r.switchLongest))}, tasks over 50 ms: ${ok.map((r) => r.switchOver50).join(', ')}`);
  }
} finally {
  await browser.close();
}
