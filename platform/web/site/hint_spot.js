// Where a hint may stand on the screen: clear of every heads-up box, world label (a pad's
// price, a room's name), the settings corner and the player. Loaded after page_layout.js.
'use strict';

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
