// Saved progress in the browser under hostile storage: a key holding a lone surrogate is set
// aside while every other value loads, and a browser that refuses writes gets one notice on
// the page while the game plays on and saves once the browser allows again.
//
//   node e2e_store.mjs --url http://127.0.0.1:PORT/ [--out DIR] [--chromium /usr/bin/chromium]
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { parseArgs, check, finish, sleep, waitFor, state, launchBrowser, phoneContext, watchConsole, waitForCampus }
  from './harness.mjs';

const opts = parseArgs();
let browser;
try {
  browser = await launchBrowser(opts);

  // 1. One bad key spoils only itself.
  {
    const context = await phoneContext(browser);
    const page = await context.newPage();
    const errors = [], warnings = [];
    watchConsole(page, errors, warnings);
    await page.goto(opts.url, { waitUntil: 'load' });
    await waitFor(() => state(page), 15000);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('campuscaper.Money', '777');
      localStorage.setItem('campuscaper.\ud800lone', '5');
      localStorage.setItem('campuscaper.Inst', '3');
    });
    await page.reload({ waitUntil: 'load' });
    const s = await waitFor(() => state(page), 15000);
    check('every other value loads beside a key holding a lone surrogate',
          s && s.store.Money === 777 && s.store.Inst === 3, s ? JSON.stringify(s.store) : 'no state');
    const left = await page.evaluate(() => [localStorage.getItem('campuscaper.corrupt.\ud800lone'),
                                            localStorage.getItem('campuscaper.\ud800lone')]);
    check('the key holding a lone surrogate is set aside', left[0] === '5' && left[1] === null &&
          warnings.some((w) => w.includes('moved to')), JSON.stringify(left));
    check('no page errors while loading it', errors.length === 0, errors.join('; '));
    await context.close();
  }

  // 2. Storage that refuses writes: said once, the game goes on, and it saves when it can.
  {
    const context = await phoneContext(browser);
    await context.addInitScript(() => {
      const realSetItem = Storage.prototype.setItem;
      window.__realSetItem = realSetItem;
      window.__refuseSaves = true;
      Storage.prototype.setItem = function (name, value) {
        if (window.__refuseSaves && String(name).startsWith('campuscaper.') && name !== 'campuscaper.events')
          throw new DOMException('the quota has been exceeded', 'QuotaExceededError');
        return realSetItem.call(this, name, value);
      };
    });
    const page = await context.newPage();
    const errors = [], warnings = [];
    watchConsole(page, errors, warnings);
    await page.goto(opts.url, { waitUntil: 'load' });
    await waitFor(() => state(page), 15000);
    // Zone 2 bought: the game then stores the arrow's next target, a write the browser refuses.
    await page.evaluate(() => {
      localStorage.clear();
      window.__realSetItem.call(localStorage, 'campuscaper.LockedZone2', '1');
    });
    await page.reload({ waitUntil: 'load' });
    const campus = await waitForCampus(page);
    const shown = await waitFor(() => page.evaluate(() => !document.getElementById('savewarn').hidden), 5000);
    check('the page says that progress cannot be saved', !!campus && !!shown);
    const before = await state(page);
    await sleep(2500);
    const after = await state(page);
    const fatal = await page.evaluate(() => !document.getElementById('fatal').hidden);
    // Frames keep coming (how many depends on the machine's load) and the game has not stopped.
    check('the game keeps playing while writes are refused', before && after && after.frame > before.frame && !fatal,
          `frames ${before && before.frame} -> ${after && after.frame}`);
    const notices = warnings.filter((w) => w.includes('Progress cannot be saved')).length;
    check('it says so once, not on every retry', notices === 1, `${notices} notices`);
    mkdirSync(opts.out, { recursive: true });
    const shot = path.join(opts.out, 'e2e-store-refused.png');
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);

    await page.evaluate(() => { window.__refuseSaves = false; });
    const saved = await waitFor(() => page.evaluate(() => localStorage.getItem('campuscaper.Deraction') === '1' &&
                                                         document.getElementById('savewarn').hidden), 5000);
    check('once the browser allows, the retry saves and the notice goes', !!saved);
    await context.close();
  }
} catch (e) {
  check('the store test ran to the end', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
}
finish();
