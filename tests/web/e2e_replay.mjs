// Browser-to-native replay: a minute of touches on the campus in headless Chromium (turning to
// landscape and back half way), the
// recording saved through the page's ?record button, then `caper replay` on it natively, which
// must reach the recorded state hash at every second and at the moment of saving.
//
//   node e2e_replay.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
//
// Uses build/ci/caper when the test command has built it, else ./caper (which builds the tool).
// Prints the recording's size per minute of play and the replay's speed against real time.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  parseArgs, check, finish, sleep, launchBrowser, phoneContext, watchConsole, waitForCampus, state,
} from './harness.mjs';

const opts = parseArgs();
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const errors = [];
const PLAY_MS = 60000;

// A small seeded generator, so the touches are the same on every run.
let seed = 12345;
const rand = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296);

let browser;
try {
  browser = await launchBrowser(opts);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  watchConsole(page, errors);
  await page.goto(new URL('?record', opts.url).href, { waitUntil: 'load' });
  const campus = await waitForCampus(page, 30000);
  check('the campus runs with ?record', !!campus);
  const button = await page.$('#save-recording');
  check('?record shows the save button', !!button);

  if (campus && button) {
    const start = campus.player;
    const cdp = await context.newCDPSession(page);
    const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    // Drags in the lower screen (the joystick), now and then a second finger or a tap higher up.
    const began = Date.now();
    let strokes = 0;
    let landscape = false;
    while (Date.now() - began < PLAY_MS) {
      // The phone turns to landscape for a while half way, then back: the view size is recorded.
      const turn = Date.now() - began > PLAY_MS * 0.4 && Date.now() - began < PLAY_MS * 0.6;
      if (turn !== landscape) {
        landscape = turn;
        await page.setViewportSize(landscape ? { width: 844, height: 390 } : { width: 390, height: 844 });
        await sleep(300);
      }
      const x0 = (landscape ? 300 : 120) + rand() * 150, y0 = (landscape ? 240 : 560) + rand() * (landscape ? 100 : 160);
      const angle = rand() * Math.PI * 2;
      const steps = 20 + Math.floor(rand() * 40);
      await send('touchStart', [{ x: x0, y: y0, id: 1 }]);
      let x = x0, y = y0;
      for (let i = 1; i <= steps; i++) {
        const r = Math.min(60, i * 6);
        x = x0 + Math.cos(angle + i * 0.03) * r;
        y = y0 + Math.sin(angle + i * 0.03) * r;
        if (strokes % 4 === 3 && i === 10) await send('touchStart', [{ x, y, id: 1 }, { x: 300, y: 200, id: 2 }]);
        if (strokes % 4 === 3 && i === 14) await send('touchEnd', [{ x, y, id: 1 }]);
        await send('touchMove', [{ x, y, id: 1 }]);
        await sleep(40 + rand() * 40);
      }
      await send('touchEnd', []);
      if (strokes % 3 === 1) {
        await sleep(150);
        await send('touchStart', [{ x: 60 + rand() * 270, y: 120 + rand() * 300, id: 3 }]);
        await send('touchEnd', []);
      }
      await sleep(100 + rand() * 400);
      strokes++;
    }
    const played = (Date.now() - began) / 1000;
    const end = await state(page);
    const moved = start && end && end.player ? Math.hypot(end.player[0] - start[0], end.player[2] - start[2]) : 0;
    check('the touches moved the player', moved > 1, `${strokes} strokes, moved ${moved.toFixed(1)}`);

    // Save through the page's button, as a player would.
    mkdirSync(opts.out, { recursive: true });
    const file = path.join(opts.out, 'e2e-replay.caperrec');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), button.click()]);
    await download.saveAs(file);
    const bytes = statSync(file).size;
    check('the recording downloads', bytes > 0, `${download.suggestedFilename()}, ${bytes} bytes`);
    const atSave = await state(page);
    const stream = atSave.recordingBytes;

    // The native replay.
    const ci = path.join(root, 'build/ci/caper');
    const tool = existsSync(ci) ? ci : path.join(root, 'caper');
    if (tool !== ci) console.log('building the caper tool (build/ci/caper is missing)');
    const run = spawnSync(tool, ['replay', file, '--print', '#Player.position', 'scene'], {
      cwd: root, encoding: 'utf8', env: { ...process.env, CAPER_ROOT: root }, maxBuffer: 1 << 24,
    });
    const lines = (run.stdout || '').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l));
    const summary = lines.find((l) => 'checkpoints' in l);
    const printed = lines.find((l) => 'values' in l);
    check('caper replay reaches the recorded hash at every point', run.status === 0 && !!summary,
          run.status === 0 ? `${summary.checkpoints} checkpoints over ${summary.frames} frames`
                           : `exit ${run.status}: ${(run.stderr || '').trim().slice(0, 600)}`);
    if (summary) {
      // A hash every second of game time (which runs slower than real time below 15 frames a second).
      check('every second of play was checked', summary.checkpoints >= Math.floor(summary.t),
            `${summary.checkpoints} checkpoints for ${summary.t.toFixed(1)} s of game time`);
      console.log(`recording: ${stream} bytes of input and hashes for ${summary.frames} frames, ` +
                  `${summary.t.toFixed(1)} s of game time in ${played.toFixed(1)} s of play ` +
                  `(${(stream / (played / 60) / 1024).toFixed(2)} KiB per minute of play, ` +
                  `${(stream / summary.frames).toFixed(2)} bytes a frame); the saved file with its state detail: ${bytes} bytes`);
      console.log(`replay: ${summary.t.toFixed(1)} s of game time at ${summary.realTimeFactor} times real time`);
    }
    if (printed) {
      const p = printed.values['#Player.position'];
      check('the replayed player ends where the browser left it', printed.values.scene === 'campus' && end &&
            Math.hypot(p[0] - end.player[0], p[2] - end.player[2]) < 0.5,
            `replayed [${p.map((v) => v.toFixed(2))}], browser [${end.player.map((v) => v.toFixed(2))}]`);
    }
  }
  check('no page errors', errors.length === 0, errors.slice(0, 5).join(' | '));
} catch (e) {
  check('the replay test ran to its end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
}
finish();
