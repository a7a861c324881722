// Browser test of what a phone player sees and hears on top of the game:
// - one audio path: a single AudioContext; feedback cues reach the output only while the sound
//   is on; pausing (the settings panel, a hidden page) suspends the context;
// - the "drag to walk" hint covers no world label, heads-up box or the player, on portrait and
//   landscape phones;
//   and waits while the overview shows;
// - no world label covers much of another (by the selling counter, on every shape);
// - every button on screen is at least 44 CSS pixels each way, at the start, at a victim (the
//   prank panel) and in the shop, on the smallest phone; no world label lies under the settings
//   button.
//
//   node e2e_polish.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// Screenshots: DIR/polish-*.png.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  parseArgs, check, sleep, waitFor, state, phoneContext, watchConsole, waitForCampus, touchDriver, runWithBrowser,
} from './harness.mjs';

const opts = parseArgs();
mkdirSync(opts.out, { recursive: true });

// Counts audio contexts made and sound sources started, whoever makes them.
function countAudio() {
  const AC = window.AudioContext;
  window.__audio = { contexts: 0, started: 0 };
  window.AudioContext = class extends AC {
    constructor(...args) {
      super(...args);
      window.__audio.contexts++;
    }
  };
  window.webkitAudioContext = window.AudioContext;
  const start = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function (...args) {
    window.__audio.started++;
    return start.apply(this, args);
  };
}
const audio = (page) => page.evaluate(() => ({ ...window.__audio, ...CaperAudio.status() }));

const overlaps = (a, b) => a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
const box = (q) => `[${q.x.toFixed(0)},${q.y.toFixed(0)} ${q.w.toFixed(0)}x${q.h.toFixed(0)}]`;

// What is on screen, in CSS pixels: heads-up boxes, shown world labels, the walk hint, the
// settings corner and the player's point.
const screen = (page) => page.evaluate(() => {
  const rectOf = (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  };
  const labels = [...document.querySelectorAll('#labels .lbl')]
    .filter((l) => l.style.display !== 'none' && l.getBoundingClientRect().width > 0)
    .map((l) => ({ text: l.innerText.trim().replace(/\s+/g, ' '), ...rectOf(l) }));
  const hint = document.getElementById('hint-walk');
  const s = window.caper.state();
  return { hud: CaperLayout.hudRects(), labels, corner: CaperLayout.reservedCorner(),
           hint: hint.hidden ? null : rectOf(hint), player: s.playerScreen || null };
});

// The middle of the shown heads-up button with this icon, or null.
const buttonByIcon = (page, icon) => page.evaluate((ic) => {
  const e = [...document.querySelectorAll('#hud .el.btn')].find((x) => x.offsetParent !== null && x.querySelector('.ic').textContent === ic);
  if (!e) return null;
  const r = e.getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
}, icon);

async function open(browser, size, seed) {
  const context = await phoneContext(browser, size);
  await context.addInitScript(countAudio);
  if (seed) await context.addInitScript(seed);
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(opts.url, { waitUntil: 'load' });
  const campus = await waitForCampus(page, 30000);
  return { context, page, errors, campus };
}

async function shoot(page, name) {
  const file = path.join(opts.out, `polish-${name}.png`);
  await page.screenshot({ path: file });
  console.log(`screenshot: ${file}`);
}

// Buttons smaller than a fingertip and labels under the settings button, as check details.
async function judgeTaps(page, where) {
  const m = await screen(page);
  const small = m.hud.filter((q) => q.button && (q.w < 43.5 || q.h < 43.5));
  check(`${where}: every button is at least 44 CSS pixels each way`, m.hud.some((q) => q.button) && small.length === 0,
        small.map(box).join(' ') || `${m.hud.filter((q) => q.button).length} buttons`);
  const underCorner = m.labels.filter((l) => overlaps(l, m.corner));
  check(`${where}: no world label lies under the settings button`, underCorner.length === 0,
        underCorner.map((l) => `"${l.text}" ${box(l)}`).join(' '));
}

// No shown world label covers more than a third of another (a pad's name and price may touch).
async function judgeLabels(page, where) {
  const { labels } = await screen(page);
  const share = (a, b) => {
    const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x), h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
    return w > 0 && h > 0 ? (w * h) / Math.min(a.w * a.h, b.w * b.h) : 0;
  };
  const clashes = [];
  for (let i = 0; i < labels.length; i++)
    for (let j = i + 1; j < labels.length; j++) {
      const k = share(labels[i], labels[j]);
      if (k > 1 / 3) clashes.push(`"${labels[i].text}" / "${labels[j].text}" ${(k * 100).toFixed(0)} %`);
    }
  check(`${where}: no world label lies over another`, clashes.length === 0, clashes.join('; ') || `${labels.length} labels`);
}

await runWithBrowser(opts, async (browser) => {
  // ---- 1. One audio path.
  {
    const { context, page, errors, campus } = await open(browser, { width: 390, height: 844 });
    check('audio: the campus runs', !!campus);
    // A tap that does not move unlocks audio and does nothing in the game.
    await page.touchscreen.tap(195, 700);
    const unlocked = await waitFor(async () => ((await audio(page)).context === 'running' ? audio(page) : null), 3000);
    check('audio: the first touch starts the sound', !!unlocked, JSON.stringify(await audio(page)));
    const a0 = await audio(page);
    await page.evaluate(() => CaperFeedback.cue('purchase'));
    const a1 = await audio(page);
    check('audio: a feedback cue plays with the sound on', a1.started > a0.started, `${a0.started} -> ${a1.started} sources`);

    // The settings panel pauses: the context is suspended, and a cue then starts nothing.
    await page.evaluate(() => window.caper.openSettings());
    const suspended = await waitFor(async () => ((await audio(page)).context === 'suspended' ? audio(page) : null), 3000);
    await page.evaluate(() => CaperFeedback.cue('zone'));
    const a2 = await audio(page);
    check('audio: the settings panel suspends the sound and cues wait', !!suspended && a2.started === a1.started,
          JSON.stringify(a2));

    // Sound off: after resuming, cues reach nothing.
    await page.click('#settings .switch[data-pref="sound"]');
    await page.click('#settings .resume');
    const running = await waitFor(async () => ((await audio(page)).context === 'running' ? audio(page) : null), 3000);
    await page.evaluate(() => { CaperFeedback.cue('purchase'); CaperFeedback.cue('refused'); });
    const a3 = await audio(page);
    check('audio: with the sound off no cue reaches the output', !!running && a3.muted && a3.gain === 0 &&
          a3.started === a2.started, JSON.stringify(a3));

    // A hidden page suspends the context too.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const hidden = await waitFor(async () => ((await audio(page)).context === 'suspended' ? audio(page) : null), 3000);
    check('audio: a hidden page suspends the sound', !!hidden, JSON.stringify(await audio(page)));
    check('audio: the page makes one audio context', (await audio(page)).contexts === 1, JSON.stringify(await audio(page)));
    check('audio: no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
    await context.close();
  }

  // ---- 2. The walk hint keeps off what the player must read, whatever the screen's shape.
  for (const size of [{ width: 360, height: 640 }, { width: 412, height: 915 }, { width: 915, height: 412 },
                      { width: 844, height: 390 }, { width: 768, height: 1024, scale: 2 }]) {
    const name = `${size.width}x${size.height}`;
    const { context, page, errors, campus } = await open(browser, size);
    if (!campus) {
      check(`${name}: the campus runs`, false);
      await context.close();
      continue;
    }
    await sleep(1200);
    const m = await screen(page);
    const hit = m.hint ? [...m.labels.filter((l) => overlaps(l, m.hint)).map((l) => `"${l.text}"`),
                          ...m.hud.filter((q) => overlaps(q, m.hint)).map(box)] : [];
    const p = m.player;
    const onPlayer = m.hint && p && p[0] >= m.hint.x && p[0] <= m.hint.x + m.hint.w && p[1] >= m.hint.y && p[1] <= m.hint.y + m.hint.h;
    const inside = m.hint && m.hint.x >= 0 && m.hint.y >= 0 && m.hint.x + m.hint.w <= size.width && m.hint.y + m.hint.h <= size.height;
    check(`${name}: the walk hint covers no world label, heads-up box or the player`,
          !!m.hint && inside && hit.length === 0 && !onPlayer,
          m.hint ? `hint ${box(m.hint)} over ${hit.join(' ') || (onPlayer ? 'the player' : 'nothing')}` : 'no hint');
    await shoot(page, `${name}-start`);
    if (size.width === 360) {
      await judgeTaps(page, `${name} at the start`);
      // The overview: the walk hint waits until the camera is back with the player.
      const map = await buttonByIcon(page, '\u{1F5FA}');
      if (map) await page.touchscreen.tap(map.x, map.y);
      const away = await waitFor(async () => !(await screen(page)).hint, 5000);
      await sleep(1200);
      await shoot(page, `${name}-overview`);
      const back = await buttonByIcon(page, '\u21A9');
      if (back) await page.touchscreen.tap(back.x, back.y);
      const again = await waitFor(async () => !!(await screen(page)).hint, 6000);
      check(`${name}: the walk hint waits while the overview shows`, !!map && !!away && !!back && !!again,
            `map ${!!map}, hidden ${!!away}, back ${!!back}, shown again ${!!again}`);
      // Walking while the overview shows ends the hint for good all the same.
      await waitFor(() => buttonByIcon(page, '\u{1F5FA}'), 6000);
      await sleep(1100);
      const map2 = await buttonByIcon(page, '\u{1F5FA}');
      if (map2) await page.touchscreen.tap(map2.x, map2.y);
      await sleep(1200);
      const touch = await touchDriver(context, page);
      await touch('touchStart', 180, 560);
      for (let i = 1; i <= 6; i++) {
        await touch('touchMove', 180, 560 - i * 12);
        await sleep(40);
      }
      await touch('touchEnd', 180, 488);
      const back2 = await waitFor(() => buttonByIcon(page, '\u21A9'), 2000);
      if (back2) await page.touchscreen.tap(back2.x, back2.y);
      await sleep(1600);
      const kept = await page.evaluate(() => localStorage.getItem('campuscaper-page.hint.walk'));
      check(`${name}: walking in the overview ends the walk hint for good`, !!map2 && !!back2 && kept === '1' && !(await screen(page)).hint,
            `map ${!!map2}, back ${!!back2}, key ${kept}, hint ${JSON.stringify((await screen(page)).hint)}`);
    }
    // By the selling counter signs, prices and the counter's own label crowd together.
    await page.evaluate(() => window.Module._caper_test_place_player(1, -3.3));
    await sleep(900);
    await judgeLabels(page, `${name} at the selling counter`);
    await shoot(page, `${name}-counter`);
    check(`${name}: no page errors`, errors.length === 0, errors.slice(0, 3).join(' | '));
    await context.close();
  }

  // ---- 3. Fingertip buttons at a victim and in the shop, on the smallest phone.
  {
    const seed = () => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (let z = 2; z <= 6; z++) localStorage.setItem('campuscaper.LockedZone' + z, '1');
      localStorage.setItem('campuscaper.Money', '4321');
      localStorage.setItem('campuscaper-page.hint.walk', '1');
    };
    const { context, page, errors, campus } = await open(browser, { width: 360, height: 640 }, seed);
    check('360x640 with zones bought: the campus runs', !!campus);
    if (campus) {
      await sleep(800);
      await shoot(page, '360x640-zones');
      // The upgrade kiosk.
      await page.evaluate(() => window.Module._caper_test_place_player(-21, 16.8));
      const shop = await waitFor(() => page.evaluate(() =>
        [...document.querySelectorAll('#hud .el')].some((e) => e.offsetParent !== null && /UPGRADE SHOP/.test(e.innerText))), 3000);
      check('360x640: standing at the kiosk opens the shop', !!shop);
      await sleep(400);
      await judgeTaps(page, '360x640 in the shop');
      await shoot(page, '360x640-shop');
      // A victim: the prank panel.
      const s = await state(page);
      const v = s.view.victims[0];
      if (v) await page.evaluate(([x, z]) => window.Module._caper_test_place_player(x, z - 0.8), [v[0], v[2]]);
      const panel = await waitFor(() => page.evaluate(() =>
        [...document.querySelectorAll('#hud .el.sp-btn_slap')].some((e) => e.offsetParent !== null && e.style.display !== 'none')), 3000);
      check('360x640: walking into a victim opens the prank panel', !!panel);
      await sleep(300);
      if (panel) await judgeTaps(page, '360x640 at a victim');
      await shoot(page, '360x640-prank');
    }
    check('360x640 with zones bought: no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
    await context.close();
  }
});
