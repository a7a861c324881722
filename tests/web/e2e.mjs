// End-to-end test of the browser game in headless Chromium on a phone-sized touch screen.
//
//   node e2e.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// Checks: the page starts without errors; the loading scene gives way to the campus; a joystick
// drag moves the player; progress stored in one visit is there after a reload, and a stored
// value that is not an integer is moved aside. Saves a screenshot of the campus to
// DIR/e2e-campus.png and prints the measured frame cost. Ends with "N passed, M failed".
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  parseArgs, check, finish, sleep, waitFor, state, dist, launchBrowser, phoneContext, watchConsole, touchDriver,
} from './harness.mjs';

const opts = parseArgs();
const errors = [];
const warnings = [];
let browser;
try {
  browser = await launchBrowser(opts);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  watchConsole(page, errors, warnings);

  // 1. Start: the loading scene, then the campus.
  await page.goto(opts.url, { waitUntil: 'load' });
  const first = await waitFor(() => state(page), 15000);
  check('the game starts', !!first, first ? `first scene "${first.scene}"` : 'window.caper.ready never came');
  const seen = [];
  const campus = await waitFor(async () => {
    const s = await state(page);
    if (s && seen[seen.length - 1] !== s.scene) seen.push(s.scene);
    return s && s.scene === 'campus' ? s : null;
  }, 10000, 30);
  check('the loading scene gives way to the campus', seen[0] === 'loading' && !!campus,
        `scenes seen: ${seen.join(' -> ') || 'none'}`);
  const webgl = await page.evaluate(() => !!document.createElement('canvas').getContext('webgl2'));
  check('WebGL2 is available', webgl);

  // 2. A joystick drag moves the player.
  if (campus) {
    await sleep(500);
    const before = await state(page);
    const touch = await touchDriver(context, page);
    const x = 195, y = 640;
    await touch('touchStart', x, y);
    for (let i = 1; i <= 8; i++) {
      await touch('touchMove', x, y - i * 10);
      await sleep(30);
    }
    for (let i = 0; i < 8; i++) {
      await touch('touchMove', x + (i % 2), y - 80);
      await sleep(40);
    }
    // The picture, taken with the finger still down so the joystick shows.
    mkdirSync(opts.out, { recursive: true });
    const shot = path.join(opts.out, 'e2e-campus.png');
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
    await touch('touchEnd', x, y - 80);
    await sleep(300);
    const after = await state(page);
    const moved = before && after && before.player && after.player ? dist(before.player, after.player) : 0;
    check('a joystick drag moves the player', moved > 0.5,
          before && before.player ? `moved ${moved.toFixed(2)} from [${before.player.map((v) => v.toFixed(2))}]`
                                  : 'no object tagged "Player"');

    // 3. What a frame costs.
    const samples = [];
    for (let i = 0; i < 10; i++) {
      await sleep(200);
      samples.push(await state(page));
    }
    const cpu = samples.map((s) => s.cpuMs);
    const fps = samples[samples.length - 1].fps;
    console.log(`campus frame cost: ${(cpu.reduce((a, b) => a + b, 0) / cpu.length).toFixed(2)} ms of wasm and ` +
                `page work per frame (max ${Math.max(...cpu).toFixed(2)}), ${fps} frames per second`);
  }

  // The analytics and attribution events wait in their bounded queue, one JSON record a line.
  const queue = await page.evaluate(() => localStorage.getItem('campuscaper.events'));
  const records = (queue || '').split('\n').filter(Boolean).map((l) => { try { return JSON.parse(l); } catch { return null; } });
  check('events are queued as JSON lines', records.length > 0 && records.every((r) => r && typeof r.service === 'string'),
        `${records.length} queued, first ${JSON.stringify(records[0] || null)}`);

  // 4. Progress survives a reload; a corrupt value is moved aside and reads as 0.
  const stored = await state(page);
  await page.evaluate(() => {
    localStorage.setItem('campuscaper.e2eProbe', '42');
    localStorage.setItem('campuscaper.e2eBad', '12abc');
    // A setting named like the page's own event queue is stored under an escaped name.
    localStorage.setItem('campuscaper.~events', '-7');
  });
  warnings.length = 0;
  await page.reload({ waitUntil: 'load' });
  const reloaded = await waitFor(() => state(page), 15000);
  const keptGame = stored && reloaded &&
    Object.entries(stored.store).every(([k, v]) => reloaded.store[k] === v);
  check('stored progress is there after a reload',
        !!keptGame && reloaded.store.e2eProbe === 42 && reloaded.store.events === -7,
        reloaded ? `store after reload: ${JSON.stringify(reloaded.store)}` : 'no state after reload');
  const aside = await page.evaluate(() => [localStorage.getItem('campuscaper.corrupt.e2eBad'),
                                           localStorage.getItem('campuscaper.e2eBad')]);
  check('a stored value that is not an integer is moved aside and reads as 0',
        reloaded && !('e2eBad' in reloaded.store) && aside[0] === '12abc' && aside[1] === null &&
        warnings.some((w) => w.includes('e2eBad')),
        `aside ${JSON.stringify(aside[0])}, left ${JSON.stringify(aside[1])}`);
  await page.evaluate(() => {
    localStorage.removeItem('campuscaper.e2eProbe');
    localStorage.removeItem('campuscaper.corrupt.e2eBad');
    localStorage.removeItem('campuscaper.~events');
  });

  // 5. A tap reaches a purchase button: the speed-up, when there is money for it, doubles its price.
  await waitFor(async () => ((await state(page)) || {}).scene === 'campus', 10000);
  await sleep(300);
  // The overlay is flat: the button's caption and its price are elements lying on the button.
  const priceOfSpeedUp = () => page.evaluate(() => {
    const els = [...document.querySelectorAll('#hud .el')].filter((e) => e.offsetParent !== null);
    const caption = els.find((e) => /^\s*SPEED UP\s*$/i.test(e.innerText));
    if (!caption) return null;
    const c = caption.getBoundingClientRect();
    const price = els.find((e) => {
      const r = e.getBoundingClientRect();
      return /^\s*\$\s*\d+\s*$/.test(e.innerText) && Math.abs(r.x - c.x) < 8 && r.y > c.y && r.y - c.y < 60;
    });
    return { x: c.x + c.width / 2, y: c.y + c.height / 2, text: price ? price.innerText.trim() : '' };
  });
  const now = await state(page);
  const speed = await priceOfSpeedUp();
  const price = speed ? Number((speed.text.match(/(\d+)/) || [])[1]) : NaN;
  if (speed && now && now.store.Money >= price) {
    await page.touchscreen.tap(speed.x, speed.y);
    const changed = await waitFor(async () => {
      const s2 = await priceOfSpeedUp();
      return s2 && s2.text !== speed.text ? s2.text : null;
    }, 3000);
    check('a tap on the speed-up button buys it', !!changed, `price "${speed.text}" -> "${changed || speed.text}"`);
  } else {
    console.log(`note: no tap check (speed-up price ${speed ? JSON.stringify(speed.text) : 'not shown'}, ` +
                `money ${now ? now.store.Money : '?'})`);
  }

  check('no page errors and no console errors', errors.length === 0, errors.slice(0, 5).join(' | '));

  // 5b. A phone can take the GPU away; when it comes back the page starts afresh with progress kept.
  // What is saved: the page's saved keys (the test removed some behind the game's back above).
  const saved = await page.evaluate(() => Object.keys(localStorage)
    .filter((k) => k.startsWith('campuscaper.') && !k.startsWith('campuscaper.corrupt.') && k !== 'campuscaper.events')
    .map((k) => k.slice('campuscaper.'.length)));
  const beforeLoss = await state(page);
  const restarted = page.waitForNavigation({ timeout: 20000 }).then(() => true, () => false);
  await page.evaluate(() => {
    const ext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    ext.loseContext();
    setTimeout(() => ext.restoreContext(), 300);
  });
  const cameBack = (await restarted) && (await waitFor(async () => ((await state(page)) || {}).scene === 'campus', 20000));
  const afterLoss = await state(page);
  check('a lost GPU context restarts the page with progress kept',
        !!cameBack && !!beforeLoss && !!afterLoss &&
          saved.length > 0 && saved.every((k) => afterLoss.store[k] === beforeLoss.store[k]),
        `restarted ${cameBack}, before ${JSON.stringify(beforeLoss && beforeLoss.store)}, ` +
          `after ${JSON.stringify(afterLoss && afterLoss.store)}`);

  // 6. Scenes that cannot be loaded are reported on the page, saying which and why: a missing
  // one, and a malformed one (the loader's exceptions must be caught, not abort the module).
  for (const [scene, expect] of [['no_such_scene', 'no_such_scene'], ['broken', 'broken.json']]) {
    const bad = await context.newPage();
    const badErrors = [];
    bad.on('pageerror', (e) => badErrors.push(e.message));
    await bad.goto(new URL(`?scene=${scene}`, opts.url).href, { waitUntil: 'load' });
    const message = await waitFor(async () => {
      const box = bad.locator('#fatal');
      return (await box.isVisible()) ? box.innerText() : null;
    }, 15000);
    check(`the scene "${scene}" is reported on the page`,
          !!message && message.includes(expect) && badErrors.length === 0,
          message ? JSON.stringify(message.split('\n').slice(0, 2).join(' / ')) : 'no message shown');
    await bad.close();
  }
} catch (e) {
  check('the test ran to its end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
}

finish();
