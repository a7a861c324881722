// The page's side of the heads-up layout: the safe-area insets the game lays its elements
// inside, the screen boxes of the heads-up elements for anything that must keep off them
// (world labels, tests), and where a hint may stand: clear of every heads-up box, world label
// (a pad's price, a room's name), the settings corner and the player (CaperHintSpot). Kept in
// one file, since the first visit's download counts every request. Loaded after caper.js.
'use strict';

(function () {
  // A probe whose padding is the browser's safe-area insets (notches, rounded corners, the
  // home bar). A test may stand in for a phone with window.caperSafeInsets = [l, r, b, t].
  const probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) ' +
    'env(safe-area-inset-left,0px)';
  document.documentElement.appendChild(probe);
  const sides = ['paddingLeft', 'paddingRight', 'paddingBottom', 'paddingTop'];

  // The settings button's corner: a square of this many CSS pixels at the top right, inside
  // the safe area, that no heads-up element may take.
  const RESERVED = 48;

  function safeInsets() {
    const given = window.caperSafeInsets;
    if (Array.isArray(given) && given.length === 4 && given.every((v) => Number.isFinite(v) && v >= 0)) return given;
    const cs = getComputedStyle(probe);
    return sides.map((s) => parseFloat(cs[s]) || 0);
  }

  function visible(e) {
    return e.offsetParent !== null && e.style.display !== 'none';
  }
  // An element draws something: a background, an icon or text.
  function drawn(e) {
    const bg = e.style.background;
    return (bg && bg !== 'none') || e.classList.contains('icon') || e.querySelector('.tx').textContent !== '';
  }

  window.CaperLayout = {
    // One side's inset in CSS pixels: 0 left, 1 right, 2 bottom, 3 top.
    safeInset(side) { return safeInsets()[side] || 0; },
    safeInsets,
    // The reserved top-right square, in CSS pixels from the page's top-left.
    reservedCorner() {
      const [, right, , top] = safeInsets();
      return { x: window.innerWidth - right - RESERVED, y: top, w: RESERVED, h: RESERVED };
    },
    // Every visible heads-up box that draws something, in CSS pixels from the page's top-left:
    // { x, y, w, h, button, panel }. A panel is a box with others on it (a bar, a prank panel);
    // a button takes taps.
    hudRects() {
      const out = [];
      for (const e of document.querySelectorAll('#hud > .el')) {
        if (!visible(e) || !drawn(e)) continue;
        const r = e.getBoundingClientRect();
        if (r.width <= 0 || r.height <= 0) continue;
        const panel = /\bsp-(panel|top_bar|row|pill)/.test(e.className);
        out.push({ x: r.x, y: r.y, w: r.width, h: r.height, button: e.classList.contains('btn'), panel });
      }
      return out;
    },
  };
})();

// ---------------------------------------------------------------- where a hint may stand
(function () {
  // Kept this far from the screen's safe edges and from what it keeps off (CSS pixels).
  const MARGIN = 8;
  // Places tried, best first, as fractions of the safe area: the hint's centre across, its bottom
  // edge down. Low on the screen, where the thumb rests, the middle before the sides.
  const ACROSS = [0.5, 0.3, 0.7, 0.18, 0.82];
  const DOWN = [0.84, 0.94, 0.74, 0.64];

  const overlapArea = (a, b) =>
    Math.max(0, Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)) *
    Math.max(0, Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y));

  // Everything a hint must keep off, as boxes {x, y, w, h} in CSS pixels from the page's top-left.
  function obstacles() {
    const out = CaperLayout.hudRects().map(({ x, y, w, h }) => ({ x, y, w, h }));
    for (const l of document.querySelectorAll('#labels .lbl')) {
      if (l.style.display === 'none') continue;
      const r = l.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) out.push({ x: r.x, y: r.y, w: r.width, h: r.height });
    }
    out.push(CaperLayout.reservedCorner());
    const player = window.CaperLabels && CaperLabels.playerRect();
    if (player) out.push(player);
    return out;
  }

  window.CaperHintSpot = {
    // The top-left corner (CSS pixels) for a hint box of w by h: the first place tried that
    // covers nothing, or, where every place covers something, the one that covers least.
    choose(w, h) {
      const [l, r, b, t] = CaperLayout.safeInsets();
      const W = window.innerWidth - l - r, H = window.innerHeight - t - b;
      const grown = obstacles().map((o) => ({ x: o.x - MARGIN, y: o.y - MARGIN, w: o.w + 2 * MARGIN, h: o.h + 2 * MARGIN }));
      const cost = (p) => grown.reduce((sum, o) => sum + overlapArea({ x: p.x, y: p.y, w, h }, o), 0);
      const fit = (v, lo, hi) => Math.min(Math.max(v, lo), Math.max(lo, hi));
      const at = (fx, fy) => ({ x: fit(l + W * fx - w / 2, l + MARGIN, l + W - w - MARGIN),
                                y: fit(t + H * fy - h, t + MARGIN, t + H - h - MARGIN) });
      let best = null, bestCost = Infinity;
      for (const fy of DOWN)
        for (const fx of ACROSS) {
          const p = at(fx, fy);
          const c = cost(p);
          if (c === 0) return p;
          if (c < bestCost) {
            best = p;
            bestCost = c;
          }
        }
      return best;
    },
  };
})();
