// The page's own settings (sound, vibration) and pausing. The game pauses while the page is
// hidden and while the settings panel is open: no frames, no sound, progress saved. The
// settings live under their own storage prefix, never among the game's saved keys.
'use strict';

(function () {
  // The page's own prefix, shared with the hints (feedback.js); the game's keys are "campuscaper.".
  const PREFIX = 'campuscaper-page.';
  const DEFAULTS = { sound: true, vibration: true };

  function read(name) {
    try {
      const v = window.localStorage.getItem(PREFIX + name);
      if (v === '1') return true;
      if (v === '0') return false;
    } catch (e) { /* storage refused: the default holds */ }
    return DEFAULTS[name];
  }
  function write(name, on) {
    try {
      window.localStorage.setItem(PREFIX + name, on ? '1' : '0');
    } catch (e) { /* kept for this page only */ }
  }
  const prefs = { sound: read('sound'), vibration: read('vibration') };

  // Whatever on the page vibrates goes through here, so the switch covers every caller.
  if (typeof navigator.vibrate === 'function') {
    const vibrate = navigator.vibrate.bind(navigator);
    navigator.vibrate = (pattern) => (prefs.vibration ? vibrate(pattern) : false);
  }
  CaperAudio.setMuted(!prefs.sound);

  // ------------------------------------------------------------------ pausing
  const reasons = new Set();
  function applyPause() {
    const paused = reasons.size > 0;
    CaperAudio.setPaused(paused);
    if (window.caper.ready && Module._caper_set_paused) Module._caper_set_paused(paused ? 1 : 0);
  }
  function setReason(reason, on) {
    if (on === reasons.has(reason)) return;
    if (on) reasons.add(reason);
    else reasons.delete(reason);
    applyPause();
  }
  // A page hidden while the game was still starting pauses as soon as it runs.
  CaperPage.whenReady(applyPause);
  document.addEventListener('visibilitychange', () => setReason('hidden', document.visibilityState === 'hidden'));

  // ------------------------------------------------------------------ the panel
  const button = document.createElement('button');
  button.id = 'settings-button';
  button.type = 'button';
  button.setAttribute('aria-label', 'Settings');
  button.textContent = '\u2699\uFE0F';
  button.hidden = true;

  const panel = document.createElement('div');
  panel.id = 'settings';
  panel.hidden = true;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-modal', 'true');
  panel.setAttribute('aria-labelledby', 'settings-title');
  panel.innerHTML =
    '<div class="card">' +
    '<h2 id="settings-title">Paused</h2>' +
    '<button type="button" class="switch" role="switch" data-pref="sound"><span>Sound</span><i></i></button>' +
    '<button type="button" class="switch" role="switch" data-pref="vibration"><span>Vibration</span><i></i></button>' +
    '<button type="button" class="plain" data-action="save-recording" hidden>Save recording</button>' +
    '<button type="button" class="resume" data-action="resume">Resume</button>' +
    '</div>';
  document.body.append(button, panel);

  const switches = [...panel.querySelectorAll('.switch')];
  const saveRecording = panel.querySelector('[data-action="save-recording"]');
  function showSwitches() {
    for (const s of switches) s.setAttribute('aria-checked', prefs[s.dataset.pref] ? 'true' : 'false');
  }

  function open() {
    if (!panel.hidden) return;
    showSwitches();
    saveRecording.hidden = typeof window.caper.saveRecording !== 'function';
    panel.hidden = false;
    button.hidden = true;
    setReason('settings', true);
    panel.querySelector('.resume').focus({ preventScroll: true });
  }
  function close() {
    if (panel.hidden) return;
    panel.hidden = true;
    button.hidden = false;
    setReason('settings', false);
  }

  button.addEventListener('click', open);
  for (const s of switches) {
    s.addEventListener('click', () => {
      const name = s.dataset.pref;
      prefs[name] = !prefs[name];
      write(name, prefs[name]);
      if (name === 'sound') CaperAudio.setMuted(!prefs.sound);
      showSwitches();
    });
  }
  saveRecording.addEventListener('click', () => {
    if (typeof window.caper.saveRecording === 'function') window.caper.saveRecording();
  });
  panel.querySelector('.resume').addEventListener('click', close);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      if (panel.hidden) {
        if (window.caper.ready) open();
      } else {
        close();
      }
    }
  });
  CaperPage.whenReady(() => { button.hidden = !panel.hidden; });

  // For tests and tools: the page's own state beside the game's.
  window.caper.page = () => ({
    paused: reasons.size > 0,
    reasons: [...reasons].sort(),
    settingsOpen: !panel.hidden,
    sound: prefs.sound,
    vibration: prefs.vibration,
    audio: CaperAudio.status(),
  });
  window.caper.openSettings = open;
  window.caper.closeSettings = close;
})();
