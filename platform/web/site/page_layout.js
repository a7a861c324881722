// The page's side of the heads-up layout: the safe-area insets the game lays its elements
// inside, and the screen boxes of the heads-up elements for anything that must keep off them
// (world labels, tests). Loaded after caper.js.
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
