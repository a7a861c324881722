// Browser test of what the 3D view shows: world labels, the player always in view, emojis and
// instruments.
//
//   node e2e_looks.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// On the looks fixture (tests/web/fixtures/looks.json) at a portrait and a landscape phone size:
// a label behind a wall is hidden, none lies over a heads-up panel or is cut at the screen's edge,
// far labels fade, the awning and the bystander between the camera and the player turn
// see-through and nothing opaque covers the player. On the campus at phone, landscape and tablet
// sizes: the same label and player checks, the player under the selling counter's awning, and a
// slap on a victim that shows its emoji. On five phone and tablet shapes, at the selling counter,
// a pad, the shop, three victims and in the overview: every label keeps a sign's size, none
// covers the player or the prank panel's hint, and the shop short of money dims only its buy
// buttons. Screenshots go to DIR (looks-*.png); the frame cost is printed. Ends with
// "N passed, M failed".
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  parseArgs, check, finish, sleep, waitFor, state, launchBrowser, phoneContext, watchConsole, touchDriver, waitForCampus,
} from './harness.mjs';

const opts = parseArgs();
mkdirSync(opts.out, { recursive: true });
const SLAP_FACE = '\u{1F635}';

// The world labels as the page shows them, and the heads-up boxes that draw something.
const labelsOnPage = (page) => page.evaluate(() => [...document.querySelectorAll('#labels .lbl')].map((l) => {
  const r = l.getBoundingClientRect();
  const cs = getComputedStyle(l);
  return { text: l.innerText.trim(), shown: cs.display !== 'none' && r.width > 0 && Number(cs.opacity) > 0,
           opacity: Number(cs.opacity), x0: r.left, y0: r.top, x1: r.right, y1: r.bottom };
}));
const panelsOnPage = (page) => page.evaluate(() => [...document.querySelectorAll('#hud > .el')].filter((e) => {
  if (e.style.display === 'none') return false;
  const cs = getComputedStyle(e);
  const painted = e.textContent.trim() !== '' || cs.backgroundImage !== 'none' ||
    !/^(transparent|rgba\(0, 0, 0, 0\))$/.test(cs.backgroundColor);
  const r = e.getBoundingClientRect();
  return painted && r.width >= 1 && r.height >= 1;
}).map((e) => {
  const r = e.getBoundingClientRect();
  return { name: (e.className || '') + ' ' + e.textContent.trim().slice(0, 20), x0: r.left, y0: r.top, x1: r.right, y1: r.bottom };
}));
const overlaps = (a, b) => a.x0 < b.x1 - 0.5 && a.x1 > b.x0 + 0.5 && a.y0 < b.y1 - 0.5 && a.y1 > b.y0 + 0.5;

// Labels over panels and labels cut at the screen's edge, as text for a check's detail.
async function labelProblems(page, size) {
  const labels = (await labelsOnPage(page)).filter((l) => l.shown);
  const panels = await panelsOnPage(page);
  const over = [];
  const cut = [];
  for (const l of labels) {
    for (const p of panels) if (overlaps(l, p)) over.push(`"${l.text}" over ${p.name.trim()}`);
    if (l.x0 < -0.5 || l.y0 < -0.5 || l.x1 > size.width + 0.5 || l.y1 > size.height + 0.5)
      cut.push(`"${l.text}" at [${[l.x0, l.y0, l.x1, l.y1].map((v) => v.toFixed(0))}]`);
  }
  return { labels, over, cut };
}

// The player's screen points and whether anything opaque covers them, from the renderer.
const viewOf = async (page) => ((await state(page)) || {}).view || null;

// Walks the player with the joystick, steering each step towards target(state), until done(state).
// The finger first slides out from where it pressed, as a real one does (the joystick follows a
// drag, not a jump), then swings to each new heading, pushing less as the target nears.
// Steering is a straight line, so a wall or a counter in the way can hold the player: when it has
// gone less than half a metre in a second of game time, it sidesteps for a second (to alternate
// sides).
async function walk(context, page, target, done, timeoutMs = 25000) {
  const touch = await touchDriver(context, page);
  const vp = page.viewportSize();
  const origin = { x: vp.width / 2, y: vp.height * 0.82 };
  const finger = { ...origin };
  await touch('touchStart', origin.x, origin.y);
  let reached = null;
  let first = true;
  let sidesteps = 0;
  let since = null; // { clock, x, z } where the last progress check started
  let sidestepUntil = -1;
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const s = await state(page);
    if (s && (await done(s))) {
      reached = s;
      break;
    }
    const t = s && s.player ? target(s) : null;
    if (!t) {
      await sleep(80);
      continue;
    }
    const [px, , pz] = s.player;
    if (!since || s.clock < since.clock) since = { clock: s.clock, x: px, z: pz };
    if (s.clock - since.clock >= 1) {
      if (s.clock >= sidestepUntil && Math.hypot(px - since.x, pz - since.z) < 0.5) {
        sidesteps++;
        sidestepUntil = s.clock + 1;
      }
      since = { clock: s.clock, x: px, z: pz };
    }
    // The follow camera never turns: screen right is +x, screen up is +z.
    let dx = t[0] - px, dz = t[2] - pz;
    if (s.clock < sidestepUntil) [dx, dz] = sidesteps % 2 ? [-dz, dx] : [dz, -dx];
    const n = Math.hypot(dx, dz) || 1;
    const push = Math.min(60, 12 + n * 8);
    const want = { x: origin.x + (dx / n) * push, y: origin.y - (dz / n) * push };
    const steps = first ? 6 : 2;
    first = false;
    for (let i = 1; i <= steps; i++) {
      await touch('touchMove', finger.x + ((want.x - finger.x) * i) / steps, finger.y + ((want.y - finger.y) * i) / steps);
      await sleep(20);
    }
    finger.x = want.x;
    finger.y = want.y;
  }
  await touch('touchEnd', finger.x, finger.y);
  return reached;
}

let browser;
try {
  browser = await launchBrowser(opts);

  // ---- 1. The looks fixture: known places for every case.
  for (const size of [{ width: 390, height: 844, name: 'portrait' }, { width: 844, height: 390, name: 'landscape' }]) {
    const context = await phoneContext(browser, size);
    const page = await context.newPage();
    const errors = [];
    watchConsole(page, errors);
    await page.goto(new URL('?scene=looks', opts.url).href, { waitUntil: 'load' });
    const ready = await waitFor(async () => {
      const s = await state(page);
      return s && s.scene === 'looks' && s.frame > 20 ? s : null;
    }, 20000);
    check(`${size.name}: the looks fixture runs`, !!ready, ready ? '' : 'no state');
    if (!ready) {
      await context.close();
      continue;
    }
    await sleep(400);
    const { labels, over, cut } = await labelProblems(page, size);
    const byText = (t) => labels.find((l) => l.text === t) || null;
    const all = await labelsOnPage(page);
    const hidden = all.find((l) => l.text === 'BEHIND THE WALL');
    // The signs in the open are placed for the portrait picture; a landscape screen shows the same
    // world wider and shorter, so there only the rules themselves are checked.
    const portrait = size.name === 'portrait';
    check(`${size.name}: a label behind a wall is hidden while one in the open shows`,
          hidden && !hidden.shown && (!portrait || !!byText('IN THE OPEN')),
          `behind: ${JSON.stringify(hidden)}, open: ${JSON.stringify(byText('IN THE OPEN'))}`);
    check(`${size.name}: no world label lies over a heads-up panel`, over.length === 0 && !byText('UNDER THE BAR') &&
          (!portrait || !!byText('MIDWAY')),
          over.join('; ') || `${labels.length} labels shown`);
    check(`${size.name}: no world label is cut at the screen's edge`, cut.length === 0 &&
          (!portrait || !!byText('AT THE SCREEN EDGE')),
          cut.join('; ') || JSON.stringify(byText('AT THE SCREEN EDGE')));
    const mid = byText('MIDWAY');
    const far = all.find((l) => l.text === 'FAR AWAY');
    check(`${size.name}: labels fade with distance`,
          far && !far.shown && (!mid || mid.opacity < 0.95) && (!portrait || byText('IN THE OPEN').opacity === 1),
          `midway ${mid ? mid.opacity : 'hidden'}, far ${far ? (far.shown ? far.opacity : 'hidden') : 'missing'}`);
    const view = await viewOf(page);
    check(`${size.name}: the awning and the bystander turn see-through and nothing opaque covers the player`,
          view && view.player && view.playerCovered === false && view.seeThrough >= 2,
          JSON.stringify(view && { player: view.player, covered: view.playerCovered, seeThrough: view.seeThrough }));
    check(`${size.name}: the emojis are drawn as pictures`,
          view && view.glyphs.includes(SLAP_FACE) && view.glyphs.length === 3, JSON.stringify(view && view.glyphs));
    const shot = path.join(opts.out, `looks-fixture-${size.name}.png`);
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
    check(`${size.name}: no page errors`, errors.length === 0, errors.slice(0, 3).join(' | '));
    await context.close();
  }

  // ---- 2. The campus at a phone, a landscape phone and a tablet size.
  for (const size of [{ width: 390, height: 844, name: 'portrait' }, { width: 915, height: 412, name: 'landscape' },
                      { width: 768, height: 1024, name: 'tablet' }]) {
    const context = await phoneContext(browser, { ...size, scale: size.name === 'tablet' ? 2 : 3 });
    const page = await context.newPage();
    const errors = [];
    watchConsole(page, errors);
    await page.goto(opts.url, { waitUntil: 'load' });
    const campus = await waitForCampus(page, 30000);
    check(`campus ${size.name}: the campus runs`, !!campus);
    if (!campus) {
      await context.close();
      continue;
    }
    await sleep(800);
    const { labels, over, cut } = await labelProblems(page, size);
    check(`campus ${size.name}: no world label lies over a heads-up panel`, over.length === 0,
          over.join('; ') || `${labels.length} labels shown`);
    check(`campus ${size.name}: no world label is cut at the screen's edge`, cut.length === 0,
          cut.join('; ') || `${labels.length} labels shown`);
    const view = await viewOf(page);
    check(`campus ${size.name}: nothing opaque covers the player`, view && view.player && view.playerCovered === false,
          JSON.stringify(view && { player: view.player, covered: view.playerCovered }));

    if (size.name === 'portrait') {
      // What a frame costs on the campus, before anything is pranked: the game's own measure of a
      // frame (wasm and the page calls it makes) and the page's whole main-thread work (script,
      // style and layout, from the DevTools metrics) divided by the frames drawn meanwhile.
      const cdp = await context.newCDPSession(page);
      await cdp.send('Performance.enable');
      const metrics = async () =>
        Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const m0 = await metrics();
      const f0 = (await state(page)).frame;
      const cpu = [];
      for (let i = 0; i < 10; i++) {
        await sleep(200);
        cpu.push((await state(page)).cpuMs);
      }
      const m1 = await metrics();
      const frames = (await state(page)).frame - f0;
      const work = ['ScriptDuration', 'LayoutDuration', 'RecalcStyleDuration']
        .reduce((sum, k) => sum + (m1[k] - m0[k]), 0) * 1000 / Math.max(1, frames);
      const mean = cpu.reduce((a, b) => a + b, 0) / cpu.length;
      console.log(`campus frame cost: ${mean.toFixed(2)} ms of wasm and page work per frame ` +
                  `(min ${Math.min(...cpu).toFixed(2)}, max ${Math.max(...cpu).toFixed(2)}); ` +
                  `${work.toFixed(2)} ms of main-thread script, style and layout per frame over ${frames} frames`);

      // Under the selling counter's awning the player stays in view.
      const sells = [1, 0, -3.3];
      const there = await walk(context, page, () => sells,
                               (s) => Math.hypot(s.player[0] - sells[0], s.player[2] - sells[2]) < 0.9);
      await sleep(500);
      const atCounter = await viewOf(page);
      check('campus: at the selling counter the awning turns see-through and the player is not covered',
            !!there && atCounter && atCounter.playerCovered === false && atCounter.seeThrough >= 1,
            JSON.stringify(atCounter && { player: atCounter.player, covered: atCounter.playerCovered,
                                          seeThrough: atCounter.seeThrough }));
      const counterShot = path.join(opts.out, 'looks-campus-counter.png');
      await page.screenshot({ path: counterShot });
      console.log(`screenshot: ${counterShot}`);

      // Walk into a victim; the prank panel opens; a slap shows the slap emoji over it.
      const slapButton = () => page.evaluate(() => {
        const b = [...document.querySelectorAll('#hud .el.sp-btn_slap')].find((e) => e.style.display !== 'none');
        if (!b) return null;
        const r = b.getBoundingClientRect();
        return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
      });
      const nearest = (s) => {
        const vs = (s.view && s.view.victims) || [];
        const away = (v) => Math.hypot(v[0] - s.player[0], v[2] - s.player[2]);
        return vs.reduce((best, v) => (!best || away(v) < away(best) ? v : best), null);
      };
      const met = await walk(context, page, nearest, async () => !!(await slapButton()), 45000);
      const button = await slapButton();
      const after = await state(page);
      check('campus: walking into a victim opens the prank panel', !!met && !!button,
            JSON.stringify(after && { player: after.player, victims: after.view && after.view.victims }));
      if (button) {
        await page.touchscreen.tap(button.x, button.y);
        const shown = await waitFor(async () => {
          const v = await viewOf(page);
          return v && v.glyphs.includes(SLAP_FACE) ? v : null;
        }, 4000);
        // Let the emoji pop up and the instruments fall.
        await sleep(900);
        const prankShot = path.join(opts.out, 'looks-prank.png');
        await page.screenshot({ path: prankShot });
        console.log(`screenshot: ${prankShot}`);
        check('campus: a slap shows the slap emoji over the victim', !!shown, JSON.stringify(shown && shown.glyphs));
      }
    } else {
      const shot = path.join(opts.out, `looks-campus-${size.name}.png`);
      await page.screenshot({ path: shot });
      console.log(`screenshot: ${shot}`);
    }
    check(`campus ${size.name}: no page errors`, errors.length === 0, errors.slice(0, 3).join(' | '));
    await context.close();
  }

  // ---- 3. Signs stay signs on every screen shape: at the selling counter, at a pad, in the shop,
  // at a victim with the prank panel open and in the overview, no world label is drawn taller
  // than 6 % or wider than half of the screen's shorter side (allowing a pixel), none covers the
  // player, and the prank panel's hint covers no label.
  // The victims wander, so the prank hint is tried at three of them.
  const SPOTS = [['counter', [1, -3.3]], ['pad', [3.4, 6.2]], ['shop', [-21, 16.8]], ['victim0', null], ['victim1', null],
                 ['victim2', null], ['overview', null]];
  for (const size of [{ width: 915, height: 412 }, { width: 844, height: 390 }, { width: 360, height: 640 },
                      { width: 390, height: 844 }, { width: 768, height: 1024, scale: 2 }]) {
    const shape = `${size.width}x${size.height}`;
    const context = await phoneContext(browser, size);
    const page = await context.newPage();
    const errors = [];
    watchConsole(page, errors);
    await page.goto(opts.url, { waitUntil: 'load' });
    const campus = await waitForCampus(page, 30000);
    check(`signs ${shape}: the campus runs`, !!campus);
    if (!campus) {
      await context.close();
      continue;
    }
    const shorter = Math.min(size.width, size.height);
    const problems = [];
    for (const [spot, at] of SPOTS) {
      if (at) await page.evaluate(([x, z]) => window.Module._caper_test_place_player(x, z), at);
      if (spot.startsWith('victim')) {
        const v = (await state(page)).view.victims[Number(spot.slice(6))];
        if (v) await page.evaluate(([x, z]) => window.Module._caper_test_place_player(x, z - 0.8), [v[0], v[2]]);
        const open = await waitFor(() => page.evaluate(() => {
          const h = document.getElementById('hint-prank');
          return h && !h.hidden;
        }), 3000);
        if (!open) problems.push(`${spot}: the prank hint did not show`);
      }
      if (spot === 'overview') {
        const button = await page.evaluate(() => {
          const b = [...document.querySelectorAll('#hud .el.sp-btn_overview')].find((e) => e.style.display !== 'none');
          const r = b && b.getBoundingClientRect();
          return r && r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
        });
        if (button) await page.touchscreen.tap(button.x, button.y);
        else problems.push('overview: no overview button');
      }
      await sleep(spot === 'overview' ? 1500 : 700);
      const labels = (await labelsOnPage(page)).filter((l) => l.shown);
      const player = spot === 'overview' ? null : await page.evaluate(() => window.CaperLabels.playerRect());
      const hint = await page.evaluate(() => {
        const h = document.getElementById('hint-prank');
        const r = h && !h.hidden ? h.getBoundingClientRect() : null;
        return r && r.width > 0 ? { x0: r.left, y0: r.top, x1: r.right, y1: r.bottom } : null;
      });
      for (const l of labels) {
        const w = l.x1 - l.x0, h = l.y1 - l.y0;
        if (h > 0.06 * shorter + 1 || w > 0.5 * shorter + 1) problems.push(`${spot}: "${l.text}" is ${w.toFixed(0)}x${h.toFixed(0)}`);
        if (player && overlaps(l, { x0: player.x, y0: player.y, x1: player.x + player.w, y1: player.y + player.h }))
          problems.push(`${spot}: "${l.text}" lies over the player`);
        if (hint && overlaps(l, hint)) problems.push(`${spot}: "${l.text}" lies under the prank hint`);
      }
      if (spot === 'counter' && !labels.some((l) => l.text === 'SELL INSTRUMENTS' && l.opacity > 0.9))
        problems.push('counter: "SELL INSTRUMENTS" is not shown whole');
      // With no money the shop's buy buttons look dimmed, the panel they lie on does not.
      if (spot === 'shop' && shape === '390x844') {
        const dim = await page.evaluate(() => [...document.querySelectorAll('#hud > .el.poor')]
          .filter((e) => e.style.display !== 'none').map((e) => e.className));
        check('the shop short of money dims its buy buttons, not its panel',
              dim.filter((c) => /sp-btn_buy/.test(c)).length === 2 && !dim.some((c) => /sp-panel/.test(c)), dim.join(', '));
      }
      const shot = path.join(opts.out, `looks-signs-${shape}-${spot}.png`);
      await page.screenshot({ path: shot });
    }
    check(`signs ${shape}: labels keep a sign's size, off the player and the prank hint`, problems.length === 0,
          problems.join('; '));
    check(`signs ${shape}: no page errors`, errors.length === 0, errors.slice(0, 3).join(' | '));
    await context.close();
  }
} catch (e) {
  check('the test ran to its end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
}

finish();
