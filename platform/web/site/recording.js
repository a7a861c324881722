// Saving the session's recording, a file a player can send with a bug report. The game keeps
// the recording in memory all the time; window.caper.saveRecording() downloads it, and with
// ?record in the address a small button on the page does the same.
'use strict';

(function () {
  function fileName() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return 'campus-caper-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
      two(d.getMinutes()) + two(d.getSeconds()) + '.caperrec';
  }

  window.CaperRecording = {
    // Called by the game with the recording's bytes.
    download(bytes) {
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = fileName();
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    },
  };

  // True when the game was running and the download started.
  window.caper.saveRecording = function () {
    if (!window.Module || !Module._caper_save_recording) return false;
    Module._caper_save_recording();
    return true;
  };

  if (new URLSearchParams(location.search).has('record')) {
    const button = document.createElement('button');
    button.id = 'save-recording';
    button.type = 'button';
    button.textContent = '\u23fa Save recording';
    button.addEventListener('click', () => window.caper.saveRecording());
    document.body.appendChild(button);
  }
})();
