// The page side of the game: saved progress and the event queue on localStorage, the HTML
// overlay, synthesized sounds, and the page set-up the WebAssembly module runs in.
// Loaded before game.js; the module calls into CaperStore, CaperHud, CaperAudio and CaperPage.
'use strict';

(function () {
  // ---------------------------------------------------------------- boot
  // The wasm download starts at once, before game.js arrives, and compiles while it streams;
  // the boot screen's bar shows the bytes received of the total.
  const boot = document.getElementById('boot');
  const bootFill = boot && boot.querySelector('.fill');
  const bootBar = boot && boot.querySelector('.frame');
  const wasmUrl = boot ? boot.dataset.wasm : 'game.wasm';
  const wasmBytes = boot ? Number(boot.dataset.wasmBytes) || 0 : 0;
  const debug = new URLSearchParams(location.search).has('debug');

  function showProgress(received) {
    if (!bootFill) return;
    const f = wasmBytes > 0 ? Math.min(1, received / wasmBytes) : 0;
    bootFill.style.transform = 'scaleX(' + f.toFixed(3) + ')';
    bootBar.setAttribute('aria-valuenow', String(received));
  }

  // The response body passed on chunk by chunk, counting as it goes.
  function counted(response) {
    if (!response.body || typeof ReadableStream !== 'function') return response;
    const reader = response.body.getReader();
    let received = 0;
    const stream = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          showProgress(wasmBytes);
          controller.close();
          return;
        }
        received += value.byteLength;
        showProgress(received);
        controller.enqueue(value);
      },
      cancel(reason) { return reader.cancel(reason); },
    });
    return new Response(stream, { headers: { 'Content-Type': 'application/wasm' } });
  }

  const wasmModule = fetch(wasmUrl, { credentials: 'same-origin' }).then((response) => {
    if (!response.ok) throw new Error('HTTP ' + response.status + ' for ' + wasmUrl);
    const body = counted(response);
    if (typeof WebAssembly.compileStreaming === 'function') return WebAssembly.compileStreaming(body);
    return body.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  // A failure is reported when the module asks for the wasm; this keeps it from going unheard.
  wasmModule.catch(() => {});

  // The game's scenes, fetched beside the wasm; the game reads them by name when it loads one.
  const sceneFiles = boot && boot.dataset.scenes ? JSON.parse(boot.dataset.scenes) : {};
  const sceneTexts = new Map();
  const scenesFetched = Promise.all(Object.entries(sceneFiles).map(([name, file]) =>
    fetch(file, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error('HTTP ' + response.status + ' for ' + file);
      return response.text();
    }).then((text) => { sceneTexts.set(name, text); })));
  scenesFetched.catch(() => {});
  window.CaperScenes = { text: (name) => (sceneTexts.has(name) ? sceneTexts.get(name) : null) };


  // ---------------------------------------------------------------- saved progress
  const PREFIX = 'campuscaper.';
  const EVENTS = PREFIX + 'events';
  const CORRUPT = PREFIX + 'corrupt.';
  const MAX_EVENTS = 500;

  // A settings key is stored as PREFIX + key, except where that would collide with the page's
  // own entries ("events", "corrupt.…") or with the escape itself: those get a leading '~'.
  function storageName(key) {
    const escaped = key === 'events' || key.startsWith('corrupt.') || key.startsWith('~');
    return PREFIX + (escaped ? '~' + key : key);
  }
  function keyOf(name) {
    const rest = name.slice(PREFIX.length);
    return rest.startsWith('~') ? rest.slice(1) : rest;
  }
  function isSettingsName(name) {
    return name.startsWith(PREFIX) && name !== EVENTS && !name.startsWith(CORRUPT);
  }

  let storageWarned = false;
  function storageProblem(what, e) {
    if (storageWarned) return;
    storageWarned = true;
    console.warn('saved progress: ' + what + ' (' + (e && e.name ? e.name : e) + ')');
  }

  // The storage names of the last load, by line, so the game can have a bad one set aside.
  let loadedNames = [];

  window.CaperStore = {
    // Every stored setting, one line each: JSON [storage name, raw text]. The game decodes the
    // lines one by one (a lone surrogate in a name becomes an escape that spoils only its own
    // line) and asks for bad ones to be set aside.
    loadAll() {
      const lines = [];
      loadedNames = [];
      try {
        const storage = window.localStorage;
        const names = [];
        for (let i = 0; i < storage.length; i++) names.push(storage.key(i));
        for (const name of names) {
          if (name === null || !isSettingsName(name)) continue;
          loadedNames.push(name);
          lines.push(JSON.stringify([name, storage.getItem(name)]));
        }
      } catch (e) {
        storageProblem('the browser storage cannot be read, progress starts empty', e);
      }
      return lines.join('\n');
    },
    // Moves the entry of line `index` of the last load to "campuscaper.corrupt.<key>", so it
    // reads as 0 and stays for a person to look at.
    setAside(index, why) {
      const name = loadedNames[index];
      if (name === undefined) return;
      try {
        const storage = window.localStorage;
        const raw = storage.getItem(name);
        const key = keyOf(name);
        let aside = CORRUPT + key;
        for (let n = 2; storage.getItem(aside) !== null; n++) aside = CORRUPT + key + '.' + n;
        storage.setItem(aside, raw === null ? '' : raw);
        storage.removeItem(name);
        console.warn('saved progress: ' + JSON.stringify(key) + ' ' + why + '; it was moved to ' +
                     JSON.stringify(aside) + ' and reads as 0');
      } catch (e) {
        storageProblem('a bad saved entry cannot be set aside', e);
      }
    },
    // Writes one setting through at once. False when the browser refuses.
    set(key, value) {
      try {
        window.localStorage.setItem(storageName(key), String(value));
        return true;
      } catch (e) {
        return false;
      }
    },
    // Appends one event line to the bounded queue a transport would drain.
    appendEvent(line) {
      if (debug) console.debug(line);
      try {
        const old = window.localStorage.getItem(EVENTS);
        const lines = old ? old.split('\n') : [];
        lines.push(line);
        const kept = lines.length > MAX_EVENTS ? lines.slice(lines.length - MAX_EVENTS) : lines;
        window.localStorage.setItem(EVENTS, kept.join('\n'));
      } catch (e) {
        storageProblem('the event queue cannot be stored', e);
      }
    },
  };

  // ---------------------------------------------------------------- overlay
  const hud = document.getElementById('hud');
  const elements = new Map();

  function element(id) {
    let e = elements.get(id);
    if (!e) {
      const div = document.createElement('div');
      const ic = document.createElement('span');
      const tx = document.createElement('span');
      ic.className = 'ic';
      tx.className = 'tx';
      div.append(ic, tx);
      div.style.display = 'none';
      hud.appendChild(div);
      e = { div, ic, tx, cls: '', icon: '', btn: false, off: false, w: 0, h: 0 };
      elements.set(id, e);
      restyle(e);
    }
    return e;
  }
  function restyle(e) {
    let c = 'el';
    if (e.cls) c += ' ' + e.cls;
    if (e.icon) c += ' icon';
    if (e.btn) c += ' btn';
    if (e.off) c += ' off';
    e.div.className = c;
  }
  // Text too big for its rect (a long word, too many lines) is set smaller until it fits, down to
  // half its size. Runs only when the text or its rect changes, for every element changed in a
  // frame together once the game's updates are in: each round measures them all, then sets
  // their sizes, so a scene's first frame lays the page out a few times, not once per element.
  const toFit = new Set();
  function fitText(e) {
    toFit.add(e);
    if (toFit.size === 1) queueMicrotask(fitAll);
  }
  function fitAll() {
    const items = [];
    for (const e of toFit) {
      if (!e.fit || !e.div.isConnected || e.div.style.display === 'none') continue;
      e.fit = false;
      const base = parseFloat(e.tx.style.fontSize) || 0;
      if (base && e.w && e.h) items.push({ e, base, size: base });
    }
    toFit.clear();
    let left = items;
    for (let i = 0; i < 4 && left.length; i++) {
      const over = left.map(({ e }) => Math.max(e.tx.scrollWidth / e.w, e.tx.scrollHeight / e.h));
      const next = [];
      left.forEach((item, k) => {
        if (over[k] <= 1.02) return;
        item.size = Math.max(item.base * 0.5, item.size / over[k]);
        item.e.tx.style.fontSize = item.size.toFixed(1) + 'px';
        next.push(item);
      });
      left = next;
    }
  }
  function sizeIcon(e) {
    e.ic.style.fontSize = e.icon ? Math.round(Math.min(e.w, e.h) * 0.62) + 'px' : '';
  }

  window.CaperHud = {
    layout(w, h, scale) {
      hud.style.width = w + 'px';
      hud.style.height = h + 'px';
      hud.style.transform = 'scale(' + scale + ')';
    },
    rect(id, x, y, w, h) {
      const e = element(id);
      const s = e.div.style;
      s.left = x + 'px';
      s.top = y + 'px';
      s.width = w + 'px';
      s.height = h + 'px';
      e.w = w;
      e.h = h;
      sizeIcon(e);
    },
    order(id, z) { element(id).div.style.zIndex = String(z); },
    // The page node of an element, or null (feedback.js styles it).
    node(id) {
      const e = elements.get(id);
      return e ? e.div : null;
    },
    show(id, on) {
      const e = element(id);
      e.div.style.display = on ? '' : 'none';
      if (on && e.fit) fitText(e);
    },
    background(id, css) { element(id).div.style.background = css; },
    sprite(id, cls, icon) {
      const e = element(id);
      e.cls = cls;
      e.icon = icon;
      e.ic.textContent = icon;
      restyle(e);
      sizeIcon(e);
    },
    // html is built by the game with every character of the text escaped.
    text(id, html, size, color, align) {
      const e = element(id);
      e.tx.innerHTML = html;
      e.tx.style.fontSize = size + 'px';
      e.tx.style.color = color;
      e.tx.style.textAlign = align === 1 ? 'left' : align === 2 ? 'right' : 'center';
      e.fit = html !== '';
      if (e.fit && e.div.style.display !== 'none') fitText(e);
    },
    button(id, isButton, disabled) {
      const e = element(id);
      e.btn = !!isButton;
      e.off = !!disabled;
      restyle(e);
    },
    remove(id) {
      const e = elements.get(id);
      if (e) e.div.remove();
      elements.delete(id);
    },
    clear() {
      for (const e of elements.values()) e.div.remove();
      elements.clear();
    },
  };

  // ---------------------------------------------------------------- sound
  // The page's one audio path. Clips and the feedback cues (feedback.js) are synthesized from
  // short tone and noise envelopes and go through one master gain: 0 while the sound is switched
  // off. While the game is paused the audio context itself is suspended. Nothing new is
  // scheduled while the sound is off or paused.
  let ctx = null;
  let master = null;
  let noise = null;
  let muted = false;
  let audioPaused = false;
  const voices = new Map();

  function applyAudioState() {
    if (master) master.gain.value = muted ? 0 : 1;
    if (!ctx) return;
    if (audioPaused && ctx.state === 'running') ctx.suspend().catch(() => {});
    else if (!audioPaused && ctx.state === 'suspended') ctx.resume().then(startWaitingLoops, () => {});
  }

  function unlock() {
    try {
      if (!ctx) {
        const AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return;
        ctx = new AC();
        master = ctx.createGain();
        master.gain.value = muted ? 0 : 1;
        master.connect(ctx.destination);
        noise = ctx.createBuffer(1, ctx.sampleRate, ctx.sampleRate);
        const data = noise.getChannelData(0);
        for (let i = 0; i < data.length; i++) data[i] = Math.random() * 2 - 1;
      }
      if (ctx.state !== 'running' && !audioPaused) ctx.resume().then(startWaitingLoops, () => {});
    } catch (e) {
      ctx = null;
      master = null;
    }
  }
  for (const type of ['touchstart', 'pointerdown', 'mousedown', 'keydown'])
    window.addEventListener(type, unlock, { capture: true, passive: true });

  function tone(out, t, type, f0, f1, dur, gain) {
    const o = ctx.createOscillator();
    const g = ctx.createGain();
    o.type = type;
    o.frequency.setValueAtTime(f0, t);
    o.frequency.exponentialRampToValueAtTime(Math.max(f1, 1), t + dur);
    g.gain.setValueAtTime(0.0001, t);
    g.gain.exponentialRampToValueAtTime(gain, t + 0.01);
    g.gain.exponentialRampToValueAtTime(0.0001, t + dur);
    o.connect(g).connect(out);
    o.start(t);
    o.stop(t + dur + 0.02);
    return o;
  }
  function hiss(out, t, filterType, freq, dur, gain) {
    const s = ctx.createBufferSource();
    s.buffer = noise;
    const f = ctx.createBiquadFilter();
    f.type = filterType;
    f.frequency.value = freq;
    const g = ctx.createGain();
    g.gain.setValueAtTime(gain, t);
    g.gain.exponentialRampToValueAtTime(0.0001, t + dur);
    s.connect(f).connect(g).connect(out);
    s.start(t);
    s.stop(t + dur + 0.02);
    return s;
  }
  // Each recipe schedules its sound at t and returns [nodes, duration in seconds].
  const recipes = {
    slap: (o, t) => [[hiss(o, t, 'highpass', 1800, 0.14, 0.9), tone(o, t, 'triangle', 420, 180, 0.08, 0.3)], 0.16],
    kick: (o, t) => [[tone(o, t, 'sine', 150, 42, 0.28, 0.9), hiss(o, t, 'lowpass', 900, 0.06, 0.5)], 0.3],
    wedgie: (o, t) => [[tone(o, t, 'square', 180, 720, 0.34, 0.18), tone(o, t + 0.05, 'sine', 360, 900, 0.3, 0.2)], 0.38],
    pants: (o, t) => [[tone(o, t, 'sine', 1100, 260, 0.5, 0.3), hiss(o, t, 'bandpass', 2500, 0.25, 0.25)], 0.52],
    urin: (o, t) => [[hiss(o, t, 'bandpass', 1200, 0.6, 0.5), tone(o, t, 'sine', 300, 120, 0.2, 0.4)], 0.62],
    coin: (o, t) => [[tone(o, t, 'square', 988, 988, 0.08, 0.15), tone(o, t + 0.08, 'square', 1319, 1319, 0.2, 0.15)], 0.3],
    sell: (o, t) => [[tone(o, t, 'triangle', 1500, 1200, 0.06, 0.2)], 0.07],
    buy: (o, t) => [[523, 659, 784, 1047].map((f, i) => tone(o, t + i * 0.08, 'triangle', f, f, 0.18, 0.25)), 0.5],
    blip: (o, t) => [[tone(o, t, 'sine', 660, 520, 0.12, 0.2)], 0.13],
  };
  recipes.money = recipes.doller = recipes.coin;
  recipes.purchase = recipes.unlock = recipes.zone = recipes.buy;
  recipes.pant = recipes.pants;
  recipes.punch = recipes.slap;
  const durations = { slap: 0.16, kick: 0.3, wedgie: 0.38, pants: 0.52, pant: 0.52, urin: 0.62, coin: 0.3,
                      money: 0.3, doller: 0.3, sell: 0.07, buy: 0.5, purchase: 0.5, unlock: 0.5, zone: 0.5,
                      punch: 0.16, blip: 0.13 };
  function recipeName(clip) {
    const c = String(clip).toLowerCase();
    if (recipes[c]) return c;
    for (const k of Object.keys(recipes)) if (c.includes(k)) return k;
    return 'blip';
  }

  // Starts one sound at the master output: build(out, t) schedules its nodes on `out` from
  // time t and returns them. Returns null (and builds nothing) while there is nothing to hear:
  // before the first touch unlocks audio, while paused, while the sound is off.
  function schedule(build, volume) {
    if (!ctx || ctx.state !== 'running' || muted || audioPaused) return null;
    const out = ctx.createGain();
    out.gain.value = volume;
    out.connect(master);
    try {
      return build(out, ctx.currentTime + 0.005);
    } catch (e) {
      return null;  // a context closed under us
    }
  }

  function sound(v) {
    v.nodes = schedule((out, t) => recipes[v.recipe](out, t)[0], v.volume) || [];
  }
  function silence(v) {
    for (const n of v.nodes) {
      try { n.stop(); } catch (e) { /* already ended */ }
    }
    v.nodes = [];
    if (v.timer) clearTimeout(v.timer);
    if (v.repeat) clearInterval(v.repeat);
    v.timer = v.repeat = 0;
  }
  function startWaitingLoops() {
    for (const v of voices.values()) if (v.loop && !v.repeat) loopVoice(v);
  }
  function loopVoice(v) {
    if (!ctx || ctx.state !== 'running') return;
    sound(v);
    v.repeat = setInterval(() => sound(v), (durations[v.recipe] + 0.12) * 1000);
  }

  window.CaperAudio = {
    play(voice, clip, volume, loop, playNumber) {
      let v = voices.get(voice);
      if (v) silence(v);
      else v = { nodes: [], timer: 0, repeat: 0 };
      voices.set(voice, v);
      v.recipe = recipeName(clip);
      v.volume = volume;
      v.loop = loop;
      if (loop) {
        loopVoice(v);
        return;
      }
      sound(v);
      // The source hears of the end even while sound is still locked.
      v.timer = setTimeout(() => {
        v.timer = 0;
        if (Module._caper_audio_ended) Module._caper_audio_ended(voice, playNumber);
      }, durations[v.recipe] * 1000);
    },
    stop(voice) {
      const v = voices.get(voice);
      if (v) silence(v);
      voices.delete(voice);
    },
    stopAll() {
      for (const v of voices.values()) silence(v);
      voices.clear();
    },
    setMuted(on) {
      muted = !!on;
      applyAudioState();
    },
    setPaused(on) {
      audioPaused = !!on;
      applyAudioState();
    },
    // Where any other page sound should connect, so the sound switch and pausing cover it
    // (null until the first touch unlocks audio).
    output() { return master; },
    // Any other page sound (feedback.js): build(out, t) schedules its nodes on `out` from t,
    // with tone and hiss below; nothing is built while the sound is off or paused.
    schedule(build, volume = 1) { return schedule(build, volume); },
    // tone(out, t, oscillator type, start Hz, end Hz, seconds, peak gain): a swept note.
    tone,
    // hiss(out, t, filter type, filter Hz, seconds, gain): a burst of filtered noise.
    hiss,
    // For tests and the settings panel: what the listener would hear.
    status() {
      return { muted, paused: audioPaused, context: ctx ? ctx.state : 'none', gain: master ? master.gain.value : null };
    },
  };

  // ---------------------------------------------------------------- page
  const canvas = document.getElementById('canvas');
  const fatalBox = document.getElementById('fatal');
  const saveBox = document.getElementById('savewarn');
  const readyListeners = [];

  function removeBoot() {
    if (!boot || !boot.isConnected) return;
    // The loading scene underneath has the same look; a short fade hides the bar's restart.
    boot.classList.add('gone');
    setTimeout(() => boot.remove(), 250);
  }

  window.CaperPage = {
    debug,
    // "loading", or another scene named in the address for development (?scene=demo).
    startScene() {
      const name = new URLSearchParams(location.search).get('scene');
      return name && /^[A-Za-z0-9_-]{1,40}$/.test(name) ? name : 'loading';
    },
    ready() {
      window.caper.ready = true;
      removeBoot();
      for (const f of readyListeners.splice(0)) f();
    },
    // Runs f once the game has drawn its first frame (at once if it has).
    whenReady(f) {
      if (window.caper.ready) f();
      else readyListeners.push(f);
    },
    // Shown while the browser refuses to keep progress (storage full, blocked or private); the
    // game plays on and keeps trying.
    saveProblem(on) {
      if (!saveBox || saveBox.hidden === !on) return;
      saveBox.hidden = !on;
      if (on) console.warn('saved progress: ' + saveBox.textContent);
    },
    fatal(message) {
      console.error(message);
      fatalBox.textContent = message;
      fatalBox.hidden = false;
      if (boot) boot.remove();
    },
  };

  window.caper = {
    ready: false,
    // The game's state: scene, frame, fps, the player's position and the saved settings.
    state() {
      if (!Module._caper_state_json) return null;
      return JSON.parse(Module.UTF8ToString(Module._caper_state_json()));
    },
  };

  // The page never scrolls, zooms or opens a context menu over the game. A touch event the
  // browser has made uncancelable (a scroll already under way) is left alone: asking to cancel
  // it only earns a console error.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ['touchstart', 'touchend']) canvas.addEventListener(type, stop, { passive: false });
  canvas.addEventListener('contextmenu', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('wheel', stop, { passive: false });

  const flush = () => { if (Module._caper_flush) Module._caper_flush(); };
  window.addEventListener('pagehide', flush);
  // A phone may take the GPU away (a long pause in the background). Ask for it back and, when
  // it returns, start the page afresh: progress is already saved, so nothing is lost.
  canvas.addEventListener('webglcontextlost', (e) => { e.preventDefault(); flush(); }, false);
  canvas.addEventListener('webglcontextrestored', () => window.location.reload(), false);
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flush(); });

  // Offline play: once the game runs, a service worker keeps this build for the next start.
  // Registered only then, so it never competes with the first download.
  CaperPage.whenReady(() => {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('offline play is not available: ' + e.message));
  });

  window.Module = {
    canvas,
    print: (text) => { if (debug) console.log(text); },
    printErr: (text) => console.warn(text),
    onAbort: (what) => CaperPage.fatal('The game stopped: ' + what),
    // The module takes the wasm compiled while it streamed, once the scenes have come too.
    instantiateWasm(imports, receive) {
      Promise.all([wasmModule, scenesFetched])
        .then(([module]) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => CaperPage.fatal('The game could not be downloaded: ' + (e && e.message ? e.message : e) +
                                      '\nCheck the connection and reload the page.'));
      return {};
    },
  };
})();
