// The scene switch: the campus is read, checked and built ahead during the loading screen's
// frames, the loading screen still takes its 51 frames, and the campus then starts and plays.
// The long tasks around the switch are printed as figures (they depend on the machine).
//
//   node e2e_load.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
import path from 'node:path';
import {
  parseArgs, check, finish, sleep, launchBrowser, phoneContext, watchConsole, waitForCampus, waitFor, state, dist,
} from './harness.mjs';

const opts = parseArgs();
const errors = [];

// Runs before the page's own scripts: every long task, and the game's frame count and scene at
// each animation frame, so the switch is seen to the frame.
const PROBE = () => {
  const m = { longTasks: [], frames: [] };
  window.__switch = m;
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) m.longTasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) { /* not supported: no figures */ }
  const poll = (t) => {
    const c = window.caper;
    if (c && c.ready) {
      const s = c.state();
      if (!m.frames.length || m.frames[m.frames.length - 1][2] !== s.scene) m.frames.push([t, s.frame, s.scene]);
      if (s.scene === 'campus' && s.frame > 120) return;
    }
    requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
};

let browser;
try {
  browser = await launchBrowser(opts);
  const context = await phoneContext(browser, { width: 412, height: 915, scale: 2.6 });
  await context.addInitScript(PROBE);
  const page = await context.newPage();
  watchConsole(page, errors);
  const ahead = [];
  page.on('console', (m) => { if (m.text().startsWith('loaded campus ahead')) ahead.push({ text: m.text(), at: Date.now() }); });
  await page.goto(new URL('?debug', opts.url).href, { waitUntil: 'load' });
  const campus = await waitForCampus(page, 30000);
  const switchedAt = Date.now();
  check('the campus starts after the loading screen', !!campus);
  check('the campus was loaded ahead, during the loading screen', ahead.length === 1 && ahead[0].at <= switchedAt,
        ahead.length ? ahead[0].text : 'no "loaded campus ahead" line on the debug console');
  await page.screenshot({ path: path.join(opts.out, 'load-campus-start.png') });

  const m = await page.evaluate(() => window.__switch);
  const first = m.frames.find((f) => f[2] === 'campus');
  // The frame count goes up after each frame; the campus replaces the loading screen at the
  // end of the loading screen's 51st frame update.
  check('the loading screen takes its 51 frames', first && first[1] >= 51, first ? `campus first seen at frame ${first[1]}` : '');

  if (campus) {
    // The campus plays: a drag in the lower screen walks the player.
    const cdp = await context.newCDPSession(page);
    const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    const before = (await state(page)).player;
    await send('touchStart', [{ x: 206, y: 700, id: 1 }]);
    for (let i = 1; i <= 30; i++) {
      await send('touchMove', [{ x: 206, y: 700 - i * 3, id: 1 }]);
      await sleep(30);
    }
    await sleep(400);
    await send('touchEnd', []);
    const after = await waitFor(async () => {
      const s = await state(page);
      return s && before && dist(s.player, before) > 0.5 ? s : null;
    }, 5000);
    check('the player walks on the campus', !!after, after ? `moved ${dist(after.player, before).toFixed(2)}` : 'did not move');
  }

  // Figures: the long tasks from the last second of the loading screen to a second into the campus.
  if (first) {
    const around = m.longTasks.filter(([t]) => t > first[0] - 1000 && t < first[0] + 1000).map(([, d]) => d);
    console.log(`scene switch: ${around.length} long tasks, the longest ${Math.round(Math.max(0, ...around))} ms, ` +
                `${around.filter((d) => d > 50).length} over 50 ms (a figure, not a check)`);
  }
  if (ahead.length) console.log(ahead[0].text);
  check('no console errors', errors.length === 0, errors.slice(0, 3).join(' | '));
} finally {
  if (browser) await browser.close();
}
finish();
