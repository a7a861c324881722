// World labels on the page (prices over pads, room names, signs): the game places each at its
// object's point on screen with a scale and an opacity; here each is kept to a sign's size on the
// screen, whole inside it and off the player, and hidden while it would lie over a heads-up bar,
// panel or button, or over another label.
// Loaded after caper.js and page_layout.js; the module calls into CaperLabels.
'use strict';

(function () {
  const hud = document.getElementById('hud');
  const layer = document.getElementById('labels');
  const labels = new Map();
  // Kept this far inside the screen's edges (overlay pixels).
  const EDGE = 6;
  // How opaque a label lying over the player is drawn, where it cannot step aside.
  const PLAYER_GHOST = 0.25;
  // The largest a label is drawn, as shares of the screen's shorter side: its height and its
  // width. Up close a sign would otherwise fill the middle of a landscape screen like a wall.
  const MAX_HEIGHT = 0.06, MAX_WIDTH = 0.5;
  // The gap kept between a label stepped aside and the player (overlay pixels).
  const PLAYER_GAP = 4;
  // Where the player is on screen (overlay pixels), or null.
  let playerBox = null;

  // ------------------------------------------------ the heads-up boxes labels keep off
  // Every shown overlay element that draws something (a bar, a panel, a button, an icon or a
  // text), from the page's layout code (site/page_layout.js), as boxes in overlay pixels. Kept
  // until the overlay changes.
  let hudBoxes = null;
  // The settings button's corner counts as one of them: it is kept for the button. So does the
  // prank panel's hint while it shows ("Tap a prank!" over the panel): the player reads it first.
  const prankHint = () => document.getElementById('hint-prank');
  function readHudBoxes() {
    const origin = hud.getBoundingClientRect();
    const scale = overlayScale(origin);
    const boxes = [...CaperLayout.hudRects(), CaperLayout.reservedCorner()];
    const hint = prankHint();
    if (hint && !hint.hidden) {
      const r = hint.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) boxes.push({ x: r.x, y: r.y, w: r.width, h: r.height });
    }
    return boxes.map((r) => ({
      x0: (r.x - origin.left) / scale, y0: (r.y - origin.top) / scale,
      x1: (r.x + r.w - origin.left) / scale, y1: (r.y + r.h - origin.top) / scale,
    }));
  }
  // CSS pixels per overlay pixel.
  function overlayScale(origin) {
    return hud.offsetWidth > 0 ? origin.width / hud.offsetWidth : 1;
  }
  function currentHudBoxes() {
    if (!hudBoxes) hudBoxes = readHudBoxes();
    return hudBoxes;
  }
  // Any change to the overlay outside the label layer (a panel opening, a rotation) or to the
  // prank hint reads the boxes afresh and places every label again, so none stays over a panel
  // or a hint that just appeared.
  function overlayChanged() {
    hudBoxes = null;
    for (const l of labels.values()) arrangeSoon(l);
  }
  new MutationObserver((records) => {
    if (records.some((r) => !layer.contains(r.target))) overlayChanged();
  }).observe(hud, { subtree: true, childList: true, characterData: true, attributes: true,
                    attributeFilter: ['style', 'class'] });
  if (prankHint())
    new MutationObserver(overlayChanged).observe(prankHint(), { attributes: true, attributeFilter: ['hidden', 'style'] });
  window.addEventListener('resize', () => { hudBoxes = null; });

  // ------------------------------------------------ labels
  function label(id) {
    let l = labels.get(id);
    if (!l) {
      const div = document.createElement('div');
      div.className = 'lbl';
      div.style.display = 'none';
      div.style.transformOrigin = '0 0';
      layer.appendChild(div);
      // box: where it shows this frame (overlay pixels) and its rank among overlapping labels.
      l = { div, w: 0, h: 0, measured: false, want: null, shown: false, box: null };
      labels.set(id, l);
    }
    return l;
  }
  // The label's own size before scaling; measured while it is laid out (shown).
  function measure(l) {
    l.w = l.div.offsetWidth;
    l.h = l.div.offsetHeight;
    l.measured = true;
  }

  // Labels changed in a frame are arranged together once the game's updates are in: shown for
  // measuring all at once, measured together, then placed, so a scene's first frame (every
  // label new) lays the page out a few times rather than once per label.
  const toArrange = new Set();
  function arrangeSoon(l) {
    toArrange.add(l);
    if (toArrange.size === 1) queueMicrotask(arrangeAll);
  }
  function arrangeAll() {
    const list = [...toArrange].filter((l) => l.shown && l.want && l.div.isConnected);
    toArrange.clear();
    for (const l of list) if (!l.measured) l.div.style.display = '';
    for (const l of list) if (!l.measured) measure(l);
    const W = hud.offsetWidth, H = hud.offsetHeight;
    for (const l of list) arrange(l, W, H);
  }

  // How large the label is drawn: the game's scale, held to a sign's size on this screen.
  function drawnScale(l, s, W, H) {
    const shorter = Math.min(W, H);
    if (!(shorter > 0) || !(l.w > 0) || !(l.h > 0)) return s;
    return Math.min(s, (MAX_HEIGHT * shorter) / l.h, (MAX_WIDTH * shorter) / l.w);
  }
  const meets = (a, b) => a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0;

  // Where the label goes: centred on the game's point, slid inside the screen when its edge
  // would be cut, stepped above (or else below) the player when it would cover them, hidden
  // while any part of it would lie over a heads-up box.
  function arrange(l, W, H) {
    const { x, y, o } = l.want;
    const s = drawnScale(l, l.want.s, W, H);
    const w = l.w * s, h = l.h * s;
    const inside = (c, half, size) => (size - 2 * EDGE > 2 * half ? Math.min(Math.max(c, half + EDGE), size - half - EDGE) : size / 2);
    const cx = inside(x, w / 2, W), cy = inside(y, h / 2, H);
    const at = (top) => ({ x0: cx - w / 2, x1: cx + w / 2, y0: top, y1: top + h });
    const fits = (b) => b.y0 >= EDGE - 0.01 && b.y1 <= H - EDGE + 0.01;
    const free = (b) => !currentHudBoxes().some((c) => meets(b, c));
    let box = at(cy - h / 2);
    let ghost = false;
    const p = playerBox;
    if (p && meets(box, p)) {
      // The nearer side first: a sign over the player's head goes up, one at their feet down.
      const sides = [at(p.y0 - PLAYER_GAP - h), at(p.y1 + PLAYER_GAP)];
      if (cy > (p.y0 + p.y1) / 2) sides.reverse();
      const aside = sides.find((b) => fits(b) && free(b));
      if (aside) box = aside;
      else ghost = true;
    }
    const visible = l.shown && free(box) && o > 0.02;
    l.div.style.display = visible ? '' : 'none';
    l.box = null;
    if (!visible) return;
    // Where it cannot step aside it is only a ghost over the player, so the player stays in view.
    const opacity = ghost ? Math.min(o, PLAYER_GHOST) : o;
    l.div.style.opacity = opacity >= 0.99 ? '' : opacity.toFixed(2);
    l.div.style.transform =
      'translate(' + box.x0.toFixed(1) + 'px,' + box.y0.toFixed(1) + 'px) scale(' + s.toFixed(3) + ')';
    l.box = { ...box, rank: opacity * 10 + s };
    declutterSoon();
  }

  // Labels never lie over each other: where one would cover more than CROWDED of another (a
  // pad's name and price just touch and both stay), the more opaque one (then the nearer, drawn
  // larger) shows and the other waits. Once per batch of placements, before the page is drawn.
  const CROWDED = 0.3;
  // How much of the smaller of two boxes the other covers, 0 to 1.
  function overlapShare(a, b) {
    const w = Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0), h = Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0);
    if (w <= 0 || h <= 0) return 0;
    const smaller = Math.min((a.x1 - a.x0) * (a.y1 - a.y0), (b.x1 - b.x0) * (b.y1 - b.y0));
    return smaller > 0 ? (w * h) / smaller : 0;
  }
  let declutterDue = false;
  function declutterSoon() {
    if (declutterDue) return;
    declutterDue = true;
    queueMicrotask(declutter);
  }
  function declutter() {
    declutterDue = false;
    const kept = [];
    const placed = [...labels.values()].filter((l) => l.box).sort((a, b) => b.box.rank - a.box.rank);
    for (const l of placed) {
      const b = l.box;
      const crowded = kept.some((k) => overlapShare(b, k) > CROWDED);
      l.div.style.display = crowded ? 'none' : '';
      if (!crowded) kept.push(b);
    }
  }

  window.CaperLabels = {
    // The player's box on screen; labels over it turn to ghosts.
    player(x0, y0, x1, y1) {
      playerBox = x1 > x0 ? { x0, y0, x1, y1 } : null;
      for (const l of labels.values()) arrangeSoon(l);
    },
    // The player's box in CSS pixels from the page's top-left ({x, y, w, h}), or null.
    playerRect() {
      if (!playerBox) return null;
      const origin = hud.getBoundingClientRect();
      const k = overlayScale(origin);
      return { x: origin.left + playerBox.x0 * k, y: origin.top + playerBox.y0 * k,
               w: (playerBox.x1 - playerBox.x0) * k, h: (playerBox.y1 - playerBox.y0) * k };
    },
    place(id, x, y, s, o) {
      const l = label(id);
      l.want = { x, y, s, o };
      arrangeSoon(l);
    },
    show(id, on) {
      const l = label(id);
      l.shown = !!on;
      if (l.shown) arrangeSoon(l);
      else {
        l.div.style.display = 'none';
        l.box = null;
        declutterSoon();
      }
    },
    // html is built by the game with every character of the text escaped.
    text(id, html, size, color) {
      const l = label(id);
      l.div.innerHTML = html;
      l.div.style.fontSize = size + 'px';
      l.div.style.color = color;
      l.measured = false;
      arrangeSoon(l);
    },
    remove(id) {
      const l = labels.get(id);
      if (l) l.div.remove();
      labels.delete(id);
      declutterSoon();
    },
    clear() {
      for (const l of labels.values()) l.div.remove();
      labels.clear();
    },
  };
})();
