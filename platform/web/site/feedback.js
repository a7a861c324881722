// What the player hears and feels on top of the game, and the first minute's hints. The game
// (feedback.h) tells this page which cue a frame brought; everything here is presentation.
// Hints remember that they are done under the page's own storage keys (PAGE_PREFIX), which the
// game's saved progress never reads.
'use strict';

(function () {
  const PAGE_PREFIX = 'campuscaper-page.';
  const HINT_KEY = { walk: PAGE_PREFIX + 'hint.walk', prank: PAGE_PREFIX + 'hint.prank' };

  // ---------------------------------------------------------------- sounds
  // Synthesized on the page's one audio path (CaperAudio in caper.js), so the sound switch and
  // pausing cover these cues like every other sound. Each cue is short and unlike the others: a
  // two-note coin, a rustle and a bright triad for money, a plucked rise for an instrument, a
  // tick for each sale, a four-note fanfare for a zone, a bright chime for a purchase and a low
  // buzz for a refused tap. Each returns the nodes it started.
  const { tone, hiss } = CaperAudio;
  const sounds = {
    coin: (o, t) => [tone(o, t, 'square', 988, 988, 0.07, 0.12), tone(o, t + 0.07, 'square', 1319, 1319, 0.16, 0.12)],
    money: (o, t) => [hiss(o, t, 'bandpass', 3200, 0.12, 0.18),
                      ...[1175, 1568, 2093].map((f, i) => tone(o, t + 0.04 + i * 0.05, 'sine', f, f, 0.12, 0.14))],
    instrument: (o, t) => [tone(o, t, 'triangle', 392, 392, 0.09, 0.3), tone(o, t + 0.06, 'triangle', 587, 587, 0.14, 0.3)],
    sale: (o, t) => [tone(o, t, 'triangle', 1760, 1400, 0.05, 0.16)],
    zone: (o, t) => [523, 659, 784, 1047].map((f, i) => tone(o, t + i * 0.09, 'triangle', f, f, i === 3 ? 0.32 : 0.14, 0.26)),
    purchase: (o, t) => [tone(o, t, 'sine', 880, 880, 0.1, 0.28), tone(o, t + 0.08, 'sine', 1320, 1320, 0.22, 0.24)],
    refused: (o, t) => [tone(o, t, 'square', 160, 110, 0.16, 0.14), tone(o, t + 0.02, 'sawtooth', 150, 100, 0.14, 0.06)],
  };
  const vibrations = { prank: 35, purchase: [20, 40, 30], zone: [30, 50, 60] };
  // A sale comes every 0.03 s: at most one tick every 80 ms.
  const spacing = { sale: 80, coin: 40, money: 40, instrument: 40 };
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

  // The walk hint stands wherever it covers nothing (CaperHintSpot): no price, no name, no
  // heads-up box, not the player. Its finger swings this far beyond the box (see style.css).
  const SWING_X = 30, SWING_UP = 20;
  let walkTimer = 0;
  function placeWalkHint() {
    if (walkHint.hidden) return;
    const w = walkHint.offsetWidth + 2 * SWING_X, h = walkHint.offsetHeight + SWING_UP;
    const spot = CaperHintSpot.choose(w, h);
    if (!spot) return;
    walkHint.style.left = (spot.x + SWING_X).toFixed(0) + 'px';
    walkHint.style.top = (spot.y + SWING_UP).toFixed(0) + 'px';
  }

  // One hint at a time: the prank panel's, while it is open, stands in for the walk hint.
  function place() {
    prankHint.hidden = !wanted.prank || done('prank');
    walkHint.hidden = !wanted.walk || done('walk') || !prankHint.hidden;
    // Labels and panels come and go (the crowd, a rotation): the walk hint looks again twice a
    // second while it shows.
    if (!walkHint.hidden && !walkTimer) walkTimer = setInterval(placeWalkHint, 500);
    if (walkHint.hidden && walkTimer) {
      clearInterval(walkTimer);
      walkTimer = 0;
    }
    placeWalkHint();
  }
  window.addEventListener('resize', placeWalkHint);


  window.CaperFeedback = {
    cue(name) {
      counts[name] = (counts[name] || 0) + 1;
      if (vibrations[name]) vibrate(vibrations[name]);
      const now = performance.now();
      if (spacing[name] && now - (lastPlayed[name] || -1e9) < spacing[name]) return;
      lastPlayed[name] = now;
      if (sounds[name]) CaperAudio.schedule(sounds[name]);
    },
    // An element asking a price the balance cannot pay looks dimmed (style.css: .poor).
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
