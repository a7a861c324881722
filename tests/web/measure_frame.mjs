// Measures what one campus frame costs the browser's main thread: the game's own estimate of
// the wasm and page work per frame (state().cpuMs, a running average), sampled while the campus
// runs in headless Chromium on a phone-sized touch screen. Figures, not asserts.
//
//   node measure_frame.mjs --url http://127.0.0.1:PORT/ [--against URL] [--runs N] [--seconds S]
//                          [--gl] [--chromium PATH]
//
// Each run loads the page afresh: once with an empty store (the first zones) and once with every
// zone bought (the whole campus in view), lets it settle for 3 s, then samples the average every
// 250 ms for S seconds (default 8). Prints, per store, the median over all samples with the lowest
// and highest run medians beside it, the frame rate, and the medians of the frame's parts (the
// game, the recorder, the 3D view's lists and drawing, the world labels, the heads-up overlay,
// the feedback; state().cpuParts). Builds that report the worst frame of the last second
// (state().cpuWorstMs, cpuPartsWorst) also get their worst frames printed: the median of those
// one-second worsts and the highest of them, for the whole frame and for each part.
//
// With --against, another build (an older one, served from its own folder) is measured in the
// same way in every run, right before or after this one (the order alternates), and the ratio of
// the two run medians (this build over the other) is printed: its median, lowest and highest.
// (Two builds running at once would share the browser's one software GPU and slow each other.)
//
// With --gl every WebGL call is counted too (a figure that stays put on a busy machine) and the
// calls per frame are printed; the counting itself costs time, so leave it out for the ms figures.
import { launchBrowser, phoneContext, sleep, state, waitForCampus } from './harness.mjs';

const argv = process.argv.slice(2);
const opts = { url: '', against: '', chromium: '/usr/bin/chromium', runs: 3, seconds: 8, gl: false };
for (let i = 0; i < argv.length; i++) {
  const a = argv[i];
  if (a === '--url') opts.url = argv[++i];
  else if (a === '--against') opts.against = argv[++i];
  else if (a === '--chromium') opts.chromium = argv[++i];
  else if (a === '--runs') opts.runs = Number(argv[++i]);
  else if (a === '--seconds') opts.seconds = Number(argv[++i]);
  else if (a === '--gl') opts.gl = true;
  else if (a === '--out') ++i;  // accepted for the common test arguments; nothing is saved
  else throw new Error(`unknown argument ${a}`);
}
if (!opts.url || !(opts.runs > 0) || !(opts.seconds > 0)) {
  throw new Error('usage: measure_frame.mjs --url URL [--against URL] [--runs N] [--seconds S] [--gl] [--chromium PATH]');
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const STORES = [
  { name: 'empty store', zones: 0 },
  { name: 'every zone bought', zones: 13 },
];

// Counts every WebGL call of the page in window.caperGlCalls.
function countGlCalls() {
  window.caperGlCalls = 0;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof d.value !== 'function') continue;
    const f = d.value;
    proto[name] = function (...args) { window.caperGlCalls++; return f.apply(this, args); };
  }
}

// One build's page on the campus, with what has been sampled from it.
async function openBuild(browser, url, store) {
  const context = await phoneContext(browser);
  await context.addInitScript((last) => {
    for (let z = 2; z <= last; z++) localStorage.setItem('campuscaper.LockedZone' + z, '1');
  }, store.zones);
  if (opts.gl) await context.addInitScript(countGlCalls);
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  if (!(await waitForCampus(page))) throw new Error(`the campus never came (${url}, ${store.name})`);
  return { context, page, samples: [], fps: [], parts: {}, worst: [], partsWorst: {}, gl: null };
}

const glAt = (b) => b.page.evaluate(() => [window.caperGlCalls || 0, window.caper.state().frame]);

async function sample(b) {
  const s = await state(b.page);
  if (!s) return null;
  b.samples.push(s.cpuMs);
  b.fps.push(s.fps);
  for (const [name, ms] of Object.entries(s.cpuParts || {})) (b.parts[name] ||= []).push(ms);
  if (typeof s.cpuWorstMs === 'number') b.worst.push(s.cpuWorstMs);
  for (const [name, ms] of Object.entries(s.cpuPartsWorst || {})) (b.partsWorst[name] ||= []).push(ms);
  return s.cpuMs;
}

// Figures of one build over all runs of a store.
function tally() {
  return { all: [], runMedians: [], fps: [], parts: {}, worst: [], partsWorst: {}, glPerFrame: [] };
}
function addRun(t, b) {
  t.all.push(...b.samples);
  t.runMedians.push(median(b.samples));
  t.fps.push(...b.fps);
  for (const [name, ms] of Object.entries(b.parts)) (t.parts[name] ||= []).push(...ms);
  t.worst.push(...b.worst);
  for (const [name, ms] of Object.entries(b.partsWorst)) (t.partsWorst[name] ||= []).push(...ms);
  if (b.gl !== null) t.glPerFrame.push(b.gl);
}
function report(label, t) {
  console.log(`${label}: ${median(t.all).toFixed(2)} ms per frame (run medians ` +
              `${Math.min(...t.runMedians).toFixed(2)} to ${Math.max(...t.runMedians).toFixed(2)}, ` +
              `${t.runMedians.length} runs), ${median(t.fps).toFixed(1)} frames per second`);
  const spans = Object.entries(t.parts).map(([name, ms]) => `${name} ${median(ms).toFixed(2)}`);
  if (spans.length) console.log(`  of which (medians, ms): ${spans.join(', ')}`);
  if (t.worst.length) {
    console.log(`  worst frame of each second: median ${median(t.worst).toFixed(2)} ms, ` +
                `highest ${Math.max(...t.worst).toFixed(2)} ms`);
    const worstSpans = Object.entries(t.partsWorst).map(
        ([name, ms]) => `${name} ${median(ms).toFixed(2)}/${Math.max(...ms).toFixed(2)}`);
    console.log(`  worst of each part in a second (median/highest, ms): ${worstSpans.join(', ')}`);
  }
  if (t.glPerFrame.length) console.log(`  WebGL calls per frame: ${median(t.glPerFrame).toFixed(1)}`);
}

const browser = await launchBrowser(opts);
try {
  for (const store of STORES) {
    const ours = tally();
    const theirs = tally();
    const runRatios = [];
    for (let run = 0; run < opts.runs; run++) {
      // Every other run measures the other build first, so a drift in the machine's load
      // weighs on both alike.
      const urls = opts.against ? (run % 2 ? [opts.against, opts.url] : [opts.url, opts.against]) : [opts.url];
      const medians = {};
      for (const url of urls) {
        const b = await openBuild(browser, url, store);
        await sleep(3000);
        const glStart = opts.gl ? await glAt(b) : null;
        for (let t = 0; t < opts.seconds * 4; t++) {
          await sleep(250);
          await sample(b);
        }
        if (opts.gl) {
          const [calls, frame] = await glAt(b);
          b.gl = (calls - glStart[0]) / Math.max(1, frame - glStart[1]);
        }
        addRun(url === opts.url ? ours : theirs, b);
        medians[url] = median(b.samples);
        await b.context.close();
      }
      if (opts.against) runRatios.push(medians[opts.url] / medians[opts.against]);
    }
    report(opts.against ? `${store.name}, this build` : store.name, ours);
    if (opts.against) {
      report(`${store.name}, the other build`, theirs);
      console.log(`  this build / the other, run by run: median ${median(runRatios).toFixed(2)} ` +
                  `(${Math.min(...runRatios).toFixed(2)} to ${Math.max(...runRatios).toFixed(2)}, ${runRatios.length} runs)`);
    }
  }
} finally {
  await browser.close();
}
