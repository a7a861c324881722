// What the player hears and feels on top of the game, and the first minute's hints. The game
// (feedback.h) tells this page which cue a frame brought; everything here is presentation.
// Hints remember that they are done under the page's own storage keys (PAGE_PREFIX), which the
// game's saved progress never reads.
'use strict';

(function () {
  const PAGE_PREFIX = 'campuscaper-page.';
  const HINT_KEY = { walk: PAGE_PREFIX + 'hint.walk', prank: PAGE_PREFIX + 'hint.prank' };

  // ---------------------------------------------------------------- sounds, synthesized
  let ctx = null;
  function unlock() {
    try {
      if (!ctx) {
        const AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return;
        ctx = new AC();
      }
      if (ctx.state !== 'running') ctx.resume().catch(() => {});
    } catch (e) {
      ctx = null;
    }
  }
  for (const type of ['touchstart', 'pointerdown', 'mousedown', 'keydown'])
    window.addEventListener(type, unlock, { capture: true, passive: true });

  function note(t, type, f0, f1, dur, gain) {
    const o = ctx.createOscillator();
    const g = ctx.createGain();
    o.type = type;
    o.frequency.setValueAtTime(f0, t);
    o.frequency.exponentialRampToValueAtTime(Math.max(f1, 1), t + dur);
    g.gain.setValueAtTime(0.0001, t);
    g.gain.exponentialRampToValueAtTime(gain, t + 0.008);
    g.gain.exponentialRampToValueAtTime(0.0001, t + dur);
    o.connect(g).connect(ctx.destination);
    o.start(t);
    o.stop(t + dur + 0.02);
  }
  // Each cue is short and unlike the others: a two-note coin, a plucked rise for an
  // instrument, a tick for each sale, a four-note fanfare for a zone, a bright chime for a
  // purchase and a low buzz for a refused tap.
  const sounds = {
    coin: (t) => { note(t, 'square', 988, 988, 0.07, 0.12); note(t + 0.07, 'square', 1319, 1319, 0.16, 0.12); },
    instrument: (t) => { note(t, 'triangle', 392, 392, 0.09, 0.3); note(t + 0.06, 'triangle', 587, 587, 0.14, 0.3); },
    sale: (t) => note(t, 'triangle', 1760, 1400, 0.05, 0.16),
    zone: (t) => [523, 659, 784, 1047].forEach((f, i) => note(t + i * 0.09, 'triangle', f, f, i === 3 ? 0.32 : 0.14, 0.26)),
    purchase: (t) => { note(t, 'sine', 880, 880, 0.1, 0.28); note(t + 0.08, 'sine', 1320, 1320, 0.22, 0.24); },
    refused: (t) => { note(t, 'square', 160, 110, 0.16, 0.14); note(t + 0.02, 'sawtooth', 150, 100, 0.14, 0.06); },
  };
  const vibrations = { prank: 35, purchase: [20, 40, 30], zone: [30, 50, 60] };
  // A sale comes every 0.03 s: at most one tick every 80 ms.
  const spacing = { sale: 80, coin: 40, instrument: 40 };
  const lastPlayed = {};
  // How many of each cue came, for tests and curious players (window.caper.feedback()).
  const counts = {};

  function vibrate(pattern) {
    try {
      if (navigator.vibrate) navigator.vibrate(pattern);
    } catch (e) { /* not on this device */ }
  }

  // ---------------------------------------------------------------- hints
  function done(name) {
    try { return localStorage.getItem(HINT_KEY[name]) === '1'; } catch (e) { return false; }
  }
  function markDone(name) {
    try { localStorage.setItem(HINT_KEY[name], '1'); } catch (e) { /* private mode: shown again next visit */ }
  }
  function hintBox(id, html) {
    const d = document.createElement('div');
    d.id = id;
    d.className = 'hint';
    d.innerHTML = html;
    d.hidden = true;
    document.body.appendChild(d);
    return d;
  }
  const walkHint = hintBox('hint-walk', '<span class="hint-finger">\u{1F446}</span><b>Drag to walk</b>');
  const prankHint = hintBox('hint-prank', '<b>Tap a prank!</b><span class="hint-arrow">\u{1F447}</span>');
  const wanted = { walk: false, prank: false };

  function place() {
    walkHint.hidden = !wanted.walk || done('walk');
    prankHint.hidden = !wanted.prank || done('prank');
  }


  window.CaperFeedback = {
    cue(name) {
      counts[name] = (counts[name] || 0) + 1;
      if (vibrations[name]) vibrate(vibrations[name]);
      const now = performance.now();
      if (spacing[name] && now - (lastPlayed[name] || -1e9) < spacing[name]) return;
      lastPlayed[name] = now;
      if (!sounds[name] || !ctx || ctx.state !== 'running') return;
      try { sounds[name](ctx.currentTime + 0.005); } catch (e) { /* a closed context */ }
    },
    // A price the balance cannot pay looks dimmed, its price in red.
    poor(id, on) {
      const e = CaperHud.node(id);
      if (e) e.classList.toggle('poor', !!on);
    },
    shake(id) {
      const e = CaperHud.node(id);
      if (!e) return;
      e.classList.remove('shake');
      void e.offsetWidth;  // restart the animation
      e.classList.add('shake');
    },
    // walk: the player has not walked yet; prank: the prank panel is open and untried, at
    // (x, y, w, h) CSS pixels. walked and pranked: done, for good.
    hints(walk, prank, walked, pranked, x, y, w, h) {
      if (walked) markDone('walk');
      if (pranked) markDone('prank');
      wanted.walk = walk;
      wanted.prank = prank;
      prankHint.style.left = (x + w / 2) + 'px';
      prankHint.style.top = y + 'px';
      place();
    },
    counts() { return { ...counts }; },
  };
})();
