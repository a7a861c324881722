// Browser test of the campus's rooms on a phone-sized touch screen.
//
//   node e2e_campus.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// With every zone bought in the saved progress, puts the player in two furnished rooms (the
// library and the computer lab) and saves a screenshot of each to DIR/e2e-campus-library.png
// and DIR/e2e-campus-computer-lab.png; then taps the overview button, saves
// DIR/e2e-campus-overview.png and taps back. Ends with "N passed, M failed".
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  parseArgs, check, finish, sleep, waitFor, state, dist, launchBrowser, phoneContext, watchConsole, waitForCampus,
} from './harness.mjs';

const opts = parseArgs();
const errors = [];
// Where the player stands for each picture (world metres), a little south of the room's middle
// so the follow camera looks over the furniture.
const ROOMS = [
  { name: 'library', at: [24.5, 24] },
  { name: 'computer-lab', at: [-1.5, 23.5] },
];

let browser;
try {
  browser = await launchBrowser(opts);
  const context = await phoneContext(browser);
  // Every zone bought, as a player far into the game has it.
  await context.addInitScript(() => {
    for (let z = 2; z <= 13; z++) localStorage.setItem('campuscaper.LockedZone' + z, '1');
  });
  const page = await context.newPage();
  watchConsole(page, errors);
  await page.goto(opts.url, { waitUntil: 'load' });
  const campus = await waitForCampus(page);
  check('the campus starts with every zone bought', campus && campus.store.LockedZone13 === 1,
        campus ? `store: ${JSON.stringify(campus.store)}` : 'the campus never came');
  mkdirSync(opts.out, { recursive: true });

  if (campus) {
    for (const room of ROOMS) {
      await page.evaluate(([x, z]) => window.Module._caper_test_place_player(x, z), room.at);
      // The follow camera catches up with the player.
      const there = await waitFor(async () => {
        const s = await state(page);
        return s && s.player && dist(s.player, [room.at[0], 0, room.at[1]]) < 0.3 ? s : null;
      }, 3000);
      check(`the player stands in the ${room.name}`, !!there);
      await sleep(1200);
      const shot = path.join(opts.out, `e2e-campus-${room.name}.png`);
      await page.screenshot({ path: shot });
      console.log(`screenshot: ${shot}`);
      const s = await state(page);
      if (s) console.log(`frame cost in the ${room.name}: ${s.cpuMs} ms of wasm and page work per frame, ${s.fps} frames per second`);
    }

    // The overview: its button shows the campus from above, and the back button in its place
    // returns to the player.
    const buttonOf = (pattern) => page.evaluate((source) => {
      const re = new RegExp(source, 'i');
      const el = [...document.querySelectorAll('#hud .el.btn')].find((e) => re.test(e.className) && e.style.display !== 'none');
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, pattern);
    const overview = await buttonOf('overview');
    check('the heads-up display has an overview button', !!overview);
    if (overview) {
      await page.touchscreen.tap(overview.x, overview.y);
      const back = await waitFor(() => buttonOf('btn_back'), 3000);
      check('the overview button gives way to its back button', !!back);
      await sleep(1500);
      const shot = path.join(opts.out, 'e2e-campus-overview.png');
      await page.screenshot({ path: shot });
      console.log(`screenshot: ${shot}`);
      if (back) {
        // The back button takes taps a second of game time after it shows; with every room
        // open, headless drawing is slow and its frames are capped at 1/15 s, so a second of
        // game time takes several here: tap until it answers, for a bounded while.
        let returned = null;
        for (let i = 0; i < 8 && !returned; i++) {
          await page.touchscreen.tap(back.x, back.y);
          returned = await waitFor(() => buttonOf('overview'), 1500);
        }
        check('the back button brings the overview button back', !!returned);
      }
    }
  }
  check('no page errors', errors.length === 0, errors.slice(0, 3).join(' | '));
} catch (e) {
  check('the test ran to its end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
}
finish();
