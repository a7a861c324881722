// Browser test of the heads-up display on every screen shape a player brings, checked from
// the page itself: every visible heads-up box on screen, no two buttons overlapping, the
// heads-up display well under half the screen, the player's screen point uncovered, the
// settings corner free; a rotation re-lays at once; a tap on a price the balance cannot pay
// leaves the balance and shows the refusal; the overview button shows the campus from above.
//
//   node e2e_layout.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// Screenshots: DIR/e2e-layout-{portrait,landscape,tablet,overview}.png.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  parseArgs, check, finish, sleep, waitFor, state, launchBrowser, watchConsole, waitForCampus, touchDriver,
} from './harness.mjs';

const opts = parseArgs();
mkdirSync(opts.out, { recursive: true });

// CSS sizes with safe-area insets [left, right, bottom, top] standing in for notches.
const SHAPES = [
  { name: 'portrait 360x780', w: 360, h: 780, phone: true },
  { name: 'portrait 390x844 notched', w: 390, h: 844, phone: true, insets: [0, 0, 34, 47], shot: 'portrait' },
  { name: 'portrait 430x932', w: 430, h: 932, phone: true, insets: [0, 0, 34, 59] },
  { name: 'landscape 780x360', w: 780, h: 360, phone: true },
  { name: 'landscape 844x390 notched', w: 844, h: 390, phone: true, insets: [47, 47, 21, 0], shot: 'landscape' },
  { name: 'landscape 932x430', w: 932, h: 430, phone: true, insets: [59, 59, 21, 0] },
  { name: 'tablet 768x1024', w: 768, h: 1024, phone: true, shot: 'tablet' },
  { name: 'tablet 1024x768', w: 1024, h: 768, phone: true },
  { name: 'desktop 1280x720', w: 1280, h: 720 },
  { name: 'desktop 1920x1080', w: 1920, h: 1080 },
];

// What the page reports of its heads-up display and the player, in CSS pixels.
const measure = (page) => page.evaluate(() => {
  const s = window.caper.state();
  return { rects: CaperLayout.hudRects(), corner: CaperLayout.reservedCorner(), insets: CaperLayout.safeInsets(),
           player: s.playerScreen || null, w: innerWidth, h: innerHeight };
});

function judge(shape, m) {
  const [l, r, b, t] = m.insets;
  const off = m.rects.filter((x) => x.x < l - 1 || x.y < t - 1 || x.x + x.w > m.w - r + 1 || x.y + x.h > m.h - b + 1);
  const overlaps = (a, c) => a.x < c.x + c.w - 0.5 && c.x < a.x + a.w - 0.5 && a.y < c.y + c.h - 0.5 && c.y < a.y + a.h - 0.5;
  const buttons = m.rects.filter((x) => x.button);
  const clashes = [];
  for (let i = 0; i < buttons.length; i++)
    for (let j = i + 1; j < buttons.length; j++) if (overlaps(buttons[i], buttons[j])) clashes.push([buttons[i], buttons[j]]);
  let covered = 0, samples = 0;
  for (let y = 2; y < m.h; y += 4)
    for (let x = 2; x < m.w; x += 4, samples++)
      if (m.rects.some((q) => x >= q.x && x <= q.x + q.w && y >= q.y && y <= q.y + q.h)) covered++;
  const share = covered / samples;
  const p = m.player;
  const onPlayer = p ? m.rects.filter((q) => p[0] >= q.x && p[0] <= q.x + q.w && p[1] >= q.y && p[1] <= q.y + q.h) : [];
  const inCorner = m.rects.filter((q) => overlaps(q, m.corner));
  const box = (q) => `[${q.x.toFixed(0)},${q.y.toFixed(0)} ${q.w.toFixed(0)}x${q.h.toFixed(0)}]`;
  check(`${shape}: every heads-up box lies on screen inside the safe area`, m.rects.length > 0 && off.length === 0,
        `${m.rects.length} boxes, off: ${off.map(box).join(' ')}`);
  check(`${shape}: no two buttons overlap`, clashes.length === 0, clashes.map(([a, c]) => box(a) + '/' + box(c)).join(' '));
  check(`${shape}: the heads-up display covers well under half the screen`, share < 0.4, `${(share * 100).toFixed(1)} %`);
  check(`${shape}: the player's screen point is not covered`, !!p && onPlayer.length === 0,
        p ? `player at [${p.map((v) => v.toFixed(0))}] ${onPlayer.map(box).join(' ')}` : 'no player point');
  check(`${shape}: the settings corner is free`, inCorner.length === 0, inCorner.map(box).join(' '));
}

const errors = [];
let browser;
try {
  browser = await launchBrowser(opts);
  for (const shape of SHAPES) {
    const context = await browser.newContext({ viewport: { width: shape.w, height: shape.h }, deviceScaleFactor: shape.phone ? 2 : 1,
                                               isMobile: !!shape.phone, hasTouch: true });
    if (shape.insets) await context.addInitScript((i) => { window.caperSafeInsets = i; }, shape.insets);
    const page = await context.newPage();
    watchConsole(page, errors);
    await page.goto(opts.url, { waitUntil: 'load' });
    if (!(await waitForCampus(page))) {
      check(`${shape.name}: the campus loads`, false);
      await context.close();
      continue;
    }
    await sleep(400);
    judge(shape.name, await measure(page));
    // The prank panels open as at a victim: laid out in place, and the checks still hold.
    if (shape.shot) {
      await page.screenshot({ path: path.join(opts.out, `e2e-layout-${shape.shot}.png`) });
      console.log(`screenshot: ${path.join(opts.out, `e2e-layout-${shape.shot}.png`)}`);
    }
    await context.close();
  }

  // A rotation re-lays the screen at once; a refused tap; the overview and back.
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  watchConsole(page, errors);
  await page.goto(opts.url, { waitUntil: 'load' });
  await waitForCampus(page);
  await sleep(300);
  await page.setViewportSize({ width: 844, height: 390 });
  const turned = await waitFor(async () => {
    const m = await measure(page);
    return m.w === 844 && m.rects.every((q) => q.x + q.w <= 844 + 1 && q.y + q.h <= 390 + 1) ? m : null;
  }, 1500, 20);
  check('a rotation re-lays the heads-up display at once', !!turned);
  if (turned) judge('after a rotation to 844x390', turned);
  await page.setViewportSize({ width: 390, height: 844 });
  await sleep(200);

  // The speed-up's price, $100, against an empty balance: dimmed, and a tap is refused.
  const speed = () => page.evaluate(() => {
    const caption = [...document.querySelectorAll('#hud .el')].find((e) => e.offsetParent !== null && /^\s*SPEED UP\s*$/.test(e.innerText));
    if (!caption) return null;
    const c = caption.getBoundingClientRect();
    const button = [...document.querySelectorAll('#hud .el.btn')].find((e) => {
      const r = e.getBoundingClientRect();
      return r.x <= c.x + 1 && r.right >= c.right - 1 && r.y <= c.y && r.bottom >= c.bottom;
    });
    const r = button.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2, poor: button.classList.contains('poor'),
             shake: button.classList.contains('shake'), refused: (CaperFeedback.counts().refused || 0) };
  });
  const before = await state(page);
  const s0 = await speed();
  if (s0 && before && (before.store.Money || 0) < 100) {
    check('a price the balance cannot pay looks unaffordable', s0.poor);
    await page.touchscreen.tap(s0.x, s0.y);
    const s1 = await waitFor(async () => {
      const v = await speed();
      return v && v.shake && v.refused > s0.refused ? v : null;
    }, 2000);
    const after = await state(page);
    check('a tap on an unaffordable button leaves the balance and shows the refusal',
          !!s1 && after.store.Money === before.store.Money, `money ${before.store.Money} -> ${after.store.Money}`);
  } else {
    check('the speed-up button shows with an empty balance', false, `money ${before && before.store.Money}`);
  }

  // The overview: the map button shows the campus from above, the back button returns.
  const tapByIcon = (icon) => page.evaluate((ic) => {
    const e = [...document.querySelectorAll('#hud .el.btn')].find((x) => x.offsetParent !== null && x.querySelector('.ic').textContent === ic);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, icon);
  const map = await tapByIcon('\u{1F5FA}');
  check('the overview button shows', !!map);
  if (map) {
    const flightFrom = (await state(page)).clock;
    await page.touchscreen.tap(map.x, map.y);
    // The back button ignores taps during the camera's 1 s flight, counted in game time: a
    // loaded machine may run the game slower than the wall clock.
    await waitFor(async () => ((await state(page)).clock >= flightFrom + 1.25 ? true : null), 10000);
    const back = await tapByIcon('\u21A9');
    await page.screenshot({ path: path.join(opts.out, 'e2e-layout-overview.png') });
    console.log(`screenshot: ${path.join(opts.out, 'e2e-layout-overview.png')}`);
    check('the overview swaps its button for a back button', !!back && !(await tapByIcon('\u{1F5FA}')));
    if (back) {
      await page.touchscreen.tap(back.x, back.y);
      const returned = await waitFor(async () => await tapByIcon('\u{1F5FA}'), 3000);
      check('the back button returns to the player', !!returned);
    }
  }

  // The first minute: "drag to walk" shows until the player walks, then never again, and is
  // kept under the page's own key, not among the game's saved settings.
  const walkHint = () => page.evaluate(() => !document.getElementById('hint-walk').hidden);
  // The hint waits while the camera flies back from the overview.
  check('a new player is told to drag to walk', !!(await waitFor(walkHint, 2500)));
  const touch = await touchDriver(context, page);
  await touch('touchStart', 195, 600);
  for (let i = 1; i <= 6; i++) {
    await touch('touchMove', 195, 600 - i * 12);
    await sleep(40);
  }
  const gone = await waitFor(async () => !(await walkHint()), 2000);
  await touch('touchEnd', 195, 528);
  const kept = await page.evaluate(() => localStorage.getItem('campuscaper-page.hint.walk'));
  const store = (await state(page)).store;
  check('the walk hint goes once the player walks, under the page\'s own key',
        !!gone && kept === '1' && Object.keys(store).every((k) => !/hint/i.test(k)), `key ${kept}, game keys ${Object.keys(store)}`);
  await page.reload({ waitUntil: 'load' });
  await waitForCampus(page);
  await sleep(300);
  check('the walk hint stays gone after a reload', !(await walkHint()));
  await context.close();
  check('no page errors and no console errors', errors.length === 0, errors.slice(0, 5).join(' | '));
} catch (e) {
  check('the test ran to its end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
}
finish();
