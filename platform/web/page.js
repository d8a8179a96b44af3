// SPDX-License-Identifier: MIT
// The page around the game: the canvas at the largest whole-number scale
// that fits, the full-screen button, the notice box, sound through Web Audio
// and the best score in localStorage. The game calls in through
// window.tolvenarPage (platform/web/page_calls.cpp).
(function () {
  'use strict';
  const WIDTH = 953;
  const HEIGHT = 390;
  const STORE_KEY = 'tolvenar/HighScore.ini';
  // As on the desktop: effects at 100/128 of full scale; the music was
  // rendered at the desktop's music volume.
  const EFFECT_GAIN = 100 / 128;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const notice = document.getElementById('notice');
  const fullscreen = document.getElementById('fullscreen');

  const told = new Set();
  function tellOnce(what, message) {
    if (told.has(what)) return;
    told.add(what);
    console.warn('tolvenar: ' + message);
  }

  // ---- the picture ----
  function fit() {
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / WIDTH, stage.clientHeight / HEIGHT)));
    canvas.style.width = WIDTH * scale + 'px';
    canvas.style.height = HEIGHT * scale + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  fullscreen.addEventListener('click', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      // The whole page, so the button is there to come back.
      document.documentElement.requestFullscreen().catch(function (e) { tellOnce('fullscreen', 'no full screen: ' + e.message); });
    }
    fullscreen.blur();  // Enter and Space are the game's, not the button's
  });

  // ---- sound ----
  // Browsers start audio only after a gesture: the first key press or click
  // makes the context; until then effects are silent.
  let audio = null;
  let effectGain = null;
  let voice = null;
  const waves = new Map();    // id -> encoded bytes
  const buffers = new Map();  // id -> decoded AudioBuffer
  let musicWanted = false;

  function decodeWave(id) {
    audio.decodeAudioData(waves.get(id).slice(0)).then(function (buffer) {
      buffers.set(id, buffer);
      page.audio.decoded++;
    }, function () {
      tellOnce('wave' + id, 'cannot decode sound ' + id);
    });
  }

  function startMusic() {
    Promise.all([fetch('music.json'), fetch('music.ogg')]).then(function (r) {
      if (!r[0].ok || !r[1].ok) throw new Error('the music is not on the server');
      return Promise.all([r[0].json(), r[1].arrayBuffer()]);
    }).then(function (r) {
      const info = r[0];
      return audio.decodeAudioData(r[1]).then(function (buffer) {
        const source = audio.createBufferSource();
        source.buffer = buffer;
        // The loop point is the rendered length exactly, so the loop has no gap.
        source.loop = true;
        source.loopStart = 0;
        source.loopEnd = info.frames / info.rate;
        source.connect(audio.destination);
        source.start();
        page.audio.musicFrames = buffer.length;
        page.audio.musicLoopEnd = source.loopEnd;
      });
    }).catch(function (e) {
      tellOnce('music', 'no music: ' + (e && e.message ? e.message : e));
    });
  }

  function unlockAudio() {
    document.removeEventListener('keydown', unlockAudio, true);
    document.removeEventListener('pointerdown', unlockAudio, true);
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      tellOnce('audio', 'no sound: this browser has no Web Audio');
      return;
    }
    try {
      audio = new Context({ sampleRate: 44100 });
    } catch (e) {
      audio = new Context();
    }
    audio.resume();
    effectGain = audio.createGain();
    effectGain.gain.value = EFFECT_GAIN;
    effectGain.connect(audio.destination);
    waves.forEach(function (bytes, id) { decodeWave(id); });
    if (musicWanted) startMusic();
  }
  document.addEventListener('keydown', unlockAudio, true);
  document.addEventListener('pointerdown', unlockAudio, true);

  // ---- the game's calls ----
  const page = {
    stats: { frames: 0, ticks: 0, firstFrameMs: -1 },
    audio: { decoded: 0, effects: 0, musicFrames: 0, musicLoopEnd: 0 },

    present: function (rgba, ticks) {
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      this.stats.frames++;
      this.stats.ticks = ticks;
      if (this.stats.firstFrameMs < 0) this.stats.firstFrameMs = performance.now();
    },

    showNotice: function (text, caption) {
      document.getElementById('notice-caption').textContent = caption;
      document.getElementById('notice-text').textContent = text;
      notice.hidden = false;
    },
    hideNotice: function () {
      notice.hidden = true;
    },

    setWave: function (id, bytes) {
      waves.set(id, bytes);
      if (audio) decodeWave(id);
    },
    // One effect voice: a new effect cuts off the one playing.
    playEffect: function (id) {
      const buffer = buffers.get(id);
      if (!audio || !buffer) return;
      if (voice) voice.stop();
      voice = audio.createBufferSource();
      voice.buffer = buffer;
      voice.connect(effectGain);
      voice.start();
      this.audio.effects++;
    },
    startMusic: function () {
      musicWanted = true;
      if (audio) startMusic();
    },

    // A page that cannot store (private mode, storage turned off, quota)
    // still plays, and says so once.
    storeRead: function () {
      try {
        return window.localStorage.getItem(STORE_KEY);
      } catch (e) {
        tellOnce('store', 'this page cannot keep the high score (' + e.message + '); it lasts while the page is open');
        return null;
      }
    },
    storeWrite: function (text) {
      try {
        window.localStorage.setItem(STORE_KEY, text);
        return true;
      } catch (e) {
        tellOnce('store', 'this page cannot keep the high score (' + e.message + '); it lasts while the page is open');
        return false;
      }
    },
  };
  window.tolvenarPage = page;

  document.getElementById('notice-ok').addEventListener('click', function () {
    if (window.Module && Module._tolvenar_notice_ok) Module._tolvenar_notice_ok();
  });
})();
