// Shared pieces of the browser end-to-end tests: arguments, checks with a closing count,
// waiting on the page, the headless browser and a phone-sized touch context.
//
// Every test file is run as `node FILE --url http://127.0.0.1:PORT/ [--out DIR] [--chromium PATH]`
// and ends with "N passed, M failed" (exit 1 when any check failed).
import { chromium } from 'playwright-core';

export function parseArgs(argv = process.argv.slice(2)) {
  const opts = { url: '', out: 'build/web', chromium: '/usr/bin/chromium' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--url') opts.url = argv[++i];
    else if (a === '--out') opts.out = argv[++i];
    else if (a === '--chromium') opts.chromium = argv[++i];
    else throw new Error(`unknown argument ${a}`);
  }
  if (!opts.url) throw new Error('--url is required');
  return opts;
}

const results = [];
export function check(name, ok, detail = '') {
  results.push({ name, ok: !!ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return !!ok;
}

// Prints the closing count and exits with the test's status.
export function finish() {
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls fn until it returns something truthy (returned) or the time runs out (null).
export async function waitFor(fn, timeoutMs, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) return null;
    await sleep(stepMs);
  }
}

// The game's own view of itself (window.caper.state()), or null before it is ready.
export const state = (page) => page.evaluate(() => (window.caper && window.caper.ready ? window.caper.state() : null));
export const dist = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

export const CHROMIUM_ARGS = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic'];

export function launchBrowser(opts, extra = {}) {
  return chromium.launch({ executablePath: opts.chromium, headless: true, args: CHROMIUM_ARGS, ...extra });
}

// A phone-sized touch context (portrait 390x844 at 3x unless told otherwise).
export function phoneContext(browser, { width = 390, height = 844, scale = 3 } = {}) {
  return browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
}

// Collects page errors and console errors of a page into `errors` (and warnings, if given).
export function watchConsole(page, errors, warnings = null) {
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
    if (warnings && m.type() === 'warning') warnings.push(m.text());
  });
}

// Waits until the campus scene runs; returns its state or null.
export async function waitForCampus(page, timeoutMs = 20000) {
  return waitFor(async () => {
    const s = await state(page);
    return s && s.scene === 'campus' ? s : null;
  }, timeoutMs, 30);
}

// Touches through the DevTools protocol: trusted touch and pointer events, like a finger.
export async function touchDriver(context, page) {
  const cdp = await context.newCDPSession(page);
  return (type, x, y, id = 1) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id }] });
}

// Runs a test's body with a headless browser: an exception counts as a failed check, the
// browser is closed whatever happens, and the closing count is printed.
export async function runWithBrowser(opts, body) {
  let browser;
  try {
    browser = await launchBrowser(opts);
    await body(browser);
  } catch (e) {
    check('the test ran to its end', false, e.stack || String(e));
  } finally {
    if (browser) await browser.close();
  }
  finish();
}
