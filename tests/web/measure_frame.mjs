// Measures what one campus frame costs the browser's main thread: the game's own estimate of
// the wasm and page work per frame (state().cpuMs, a running average), sampled while the campus
// runs in headless Chromium on a phone-sized touch screen. Figures, not asserts.
//
//   node measure_frame.mjs --url http://127.0.0.1:PORT/ [--runs N] [--seconds S] [--gl] [--chromium PATH]
//
// With --gl every WebGL call is counted too (a figure that stays put on a busy machine) and the
// calls per frame are printed; the counting itself costs time, so leave it out for the ms figures.
// Each run loads the page afresh: once with an empty store (the first zones) and once with every
// zone bought (the whole campus in view), lets it settle for 3 s, then samples the average every
// 250 ms for S seconds (default 8). Prints, per store, the median over all samples with the lowest
// and highest run medians beside it, the frame rate, and the medians of the frame's parts (the
// game, the recorder, the 3D view's lists and drawing, the world labels, the heads-up overlay,
// the feedback; state().cpuParts).
import { launchBrowser, phoneContext, sleep, state, waitForCampus } from './harness.mjs';

const argv = process.argv.slice(2);
const opts = { url: '', chromium: '/usr/bin/chromium', runs: 3, seconds: 8, gl: false };
for (let i = 0; i < argv.length; i++) {
  const a = argv[i];
  if (a === '--url') opts.url = argv[++i];
  else if (a === '--chromium') opts.chromium = argv[++i];
  else if (a === '--runs') opts.runs = Number(argv[++i]);
  else if (a === '--seconds') opts.seconds = Number(argv[++i]);
  else if (a === '--gl') opts.gl = true;
  else if (a === '--out') ++i;  // accepted for the common test arguments; nothing is saved
  else throw new Error(`unknown argument ${a}`);
}
if (!opts.url || !(opts.runs > 0) || !(opts.seconds > 0)) {
  throw new Error('usage: measure_frame.mjs --url URL [--runs N] [--seconds S] [--gl] [--chromium PATH]');
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const STORES = [
  { name: 'empty store', zones: 0 },
  { name: 'every zone bought', zones: 13 },
];

const browser = await launchBrowser(opts);
try {
  for (const store of STORES) {
    const all = [];
    const runMedians = [];
    const fps = [];
    const parts = {};
    const glPerFrame = [];
    for (let run = 0; run < opts.runs; run++) {
      const context = await phoneContext(browser);
      await context.addInitScript((last) => {
        for (let z = 2; z <= last; z++) localStorage.setItem('campuscaper.LockedZone' + z, '1');
      }, store.zones);
      if (opts.gl) {
        await context.addInitScript(() => {
          window.caperGlCalls = 0;
          const proto = WebGL2RenderingContext.prototype;
          for (const name of Object.getOwnPropertyNames(proto)) {
            const d = Object.getOwnPropertyDescriptor(proto, name);
            if (typeof d.value !== 'function') continue;
            const f = d.value;
            proto[name] = function (...args) { window.caperGlCalls++; return f.apply(this, args); };
          }
        });
      }
      const page = await context.newPage();
      await page.goto(opts.url, { waitUntil: 'load' });
      if (!(await waitForCampus(page))) throw new Error(`the campus never came (${store.name})`);
      await sleep(3000);
      const glAt = async () => page.evaluate(() => [window.caperGlCalls || 0, window.caper.state().frame]);
      const glStart = opts.gl ? await glAt() : null;
      const samples = [];
      for (let t = 0; t < opts.seconds * 4; t++) {
        await sleep(250);
        const s = await state(page);
        if (s) {
          samples.push(s.cpuMs);
          fps.push(s.fps);
          for (const [name, ms] of Object.entries(s.cpuParts || {})) (parts[name] ||= []).push(ms);
        }
      }
      if (opts.gl) {
        const [calls, frame] = await glAt();
        glPerFrame.push((calls - glStart[0]) / Math.max(1, frame - glStart[1]));
      }
      all.push(...samples);
      runMedians.push(median(samples));
      await context.close();
    }
    console.log(`${store.name}: ${median(all).toFixed(2)} ms per frame (run medians ` +
                `${Math.min(...runMedians).toFixed(2)} to ${Math.max(...runMedians).toFixed(2)}, ` +
                `${opts.runs} runs), ${median(fps).toFixed(1)} frames per second`);
    const spans = Object.entries(parts).map(([name, ms]) => `${name} ${median(ms).toFixed(2)}`);
    if (spans.length) console.log(`  of which (medians, ms): ${spans.join(', ')}`);
    if (opts.gl) console.log(`  WebGL calls per frame: ${median(glPerFrame).toFixed(1)}`);
  }
} finally {
  await browser.close();
}
