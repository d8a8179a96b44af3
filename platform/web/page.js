// SPDX-License-Identifier: MIT
// The page around the game: the canvas fitted to the viewport, the touch
// buttons, the notice box, sound through Web Audio, the store in
// localStorage, gamepads, the recording offered as a file and recordings
// watched from a file or a ?replay=URL. The game calls in through
// window.tolvenarPage (platform/web/page_calls.cpp).
(function () {
  'use strict';
  const WIDTH = 953;
  const HEIGHT = 390;
  const STORE_PREFIX = 'tolvenar/';
  // As on the desktop: effects at 100/128 of full scale; the music was
  // rendered at the desktop's music volume.
  const EFFECT_GAIN = 100 / 128;
  const VOLUME_STEPS = 10;
  // Who holds a key (platform/web/input.cpp): a touch button (1 is the
  // gamepads', held in the game).
  const SOURCE_TOUCH = 0;
  const KEY_F1 = 112;
  // The touch buttons: at least 44 CSS pixels (the usual smallest target), a
  // little more where the screen has room.
  const BUTTON_MIN = 44;
  const BUTTON_MAX = 60;
  const GAP = 8;
  // The playfield's part of the canvas that the buttons may cover when they
  // must go over it: the ground under the road.
  const GROUND_ROWS = 90;
  // A portrait screen whose playfield comes out narrower than this many
  // CSS pixels gets a hint to turn the phone.
  const TINY_SCALE = 0.6;
  const MAX_RECORDING_BYTES = 64 << 20;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  let image = null;
  const notice = document.getElementById('notice');
  const fullscreen = document.getElementById('fullscreen');
  const controls = document.getElementById('controls');
  const dpad = document.getElementById('dpad');
  const actions = document.getElementById('actions');
  const hint = document.getElementById('hint');

  const told = new Set();
  function tellOnce(what, message) {
    if (told.has(what)) return;
    told.add(what);
    console.warn('tolvenar: ' + message);
  }

  function game() {
    return window.Module && Module.calledRun ? Module : null;
  }

  // Page buttons give the keys back to the game: Enter and Space are the
  // game's, not the focused button's.
  function plainButton(button, action) {
    button.addEventListener('click', function (e) {
      action(e);
      button.blur();
    });
  }

  // ---- the picture and the touch buttons ----
  const touchy = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  let touchShown = touchy;

  // The scale for an area: whole numbers when there is room, else the
  // largest fraction that fits.
  function scaleFor(w, h) {
    const s = Math.min(w / WIDTH, h / HEIGHT);
    return s >= 1 ? Math.floor(s) : Math.max(s, 0.05);
  }

  // Where the canvas and the buttons go: beside the playfield, under it, or
  // over its ground; whichever shows the playfield largest, the buttons off
  // it unless that shrinks it by more than a quarter. The buttons stand in
  // one row each side where the width allows, else in two.
  function layout(W, H) {
    if (!touchShown) return { kind: 'none', scale: scaleFor(W, H), x: 0, y: 0, w: W, h: H };
    let b = Math.max(BUTTON_MIN, Math.min(BUTTON_MAX, Math.floor(Math.min(W, H) / 7)));
    const rows = W >= 7 * BUTTON_MIN + 9 * GAP ? 1 : 2;
    if (rows === 1) b = Math.max(BUTTON_MIN, Math.min(b, Math.floor((W - 9 * GAP) / 7)));
    const dpadW = rows === 1 ? 4 * b + 3 * GAP : 3 * b + 2 * GAP;
    const actW = rows === 1 ? 3 * b + 2 * GAP : 2 * b + GAP;
    const clusterH = rows * b + (rows - 1) * GAP;
    const common = { b, rows, dpadW, actW, clusterH };
    const side = { kind: 'side', ...common, x: dpadW + 2 * GAP, y: 0, w: W - dpadW - actW - 4 * GAP, h: H };
    const under = { kind: 'under', ...common, x: 0, y: 0, w: W, h: H - clusterH - 2 * GAP };
    const over = { kind: 'over', ...common, x: 0, y: 0, w: W, h: H };
    for (const l of [side, under, over]) l.scale = l.w > 0 && l.h > 0 ? scaleFor(l.w, l.h) : 0;
    if (W < dpadW + actW + 4 * GAP) under.scale = 0;
    const best = side.scale >= under.scale ? side : under;
    return best.scale >= 0.75 * over.scale ? best : over;
  }

  function place(el, x, y) {
    el.style.left = Math.round(x) + 'px';
    el.style.top = Math.round(y) + 'px';
  }

  function fit() {
    const W = stage.clientWidth;
    const H = stage.clientHeight;
    const l = layout(W, H);
    const s = l.scale;
    const cw = WIDTH * s;
    const ch = HEIGHT * s;
    canvas.style.width = (Number.isInteger(s) ? cw : cw.toFixed(2)) + 'px';
    canvas.style.height = (Number.isInteger(s) ? ch : ch.toFixed(2)) + 'px';
    canvas.classList.toggle('smooth', !Number.isInteger(s));
    const cx = l.x + (l.w - cw) / 2;
    const cy = l.kind === 'under' && H > W ? l.y + Math.max(0, (l.h - ch) / 3) : l.y + (l.h - ch) / 2;
    canvas.style.left = cx + 'px';
    canvas.style.top = cy + 'px';
    notice.style.left = cx + cw / 2 + 'px';
    notice.style.top = cy + ch / 2 + 'px';
    page.layout = { kind: l.kind, scale: s, canvas: [cx, cy, cw, ch] };

    controls.hidden = !touchShown;
    if (touchShown) {
      stage.style.setProperty('--b', l.b + 'px');
      controls.classList.toggle('one-row', l.rows === 1);
      const clusterH = l.clusterH;
      const actW = l.actW;
      dpad.classList.toggle('over', l.kind === 'over');
      actions.classList.toggle('over', l.kind === 'over');
      if (l.kind === 'side') {
        place(dpad, GAP, H - clusterH - GAP);
        place(actions, W - actW - GAP, H - clusterH - GAP);
      } else if (l.kind === 'under') {
        place(dpad, GAP, H - clusterH - GAP);
        place(actions, W - actW - GAP, H - clusterH - GAP);
      } else {
        // Over the ground, at the playfield's bottom corners.
        const bottom = Math.min(H - GAP, cy + ch) - clusterH;
        const ground = cy + ch - GROUND_ROWS * s;
        place(dpad, cx + GAP, Math.max(ground, bottom));
        place(actions, cx + cw - actW - GAP, Math.max(ground, bottom));
      }
    }
    const tiny = H > W && s < TINY_SCALE;
    hint.hidden = !tiny;
    if (tiny) {
      hint.textContent = texts().turn;
      hint.style.top = cy + ch + 12 + 'px';
    }
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);

  // Safari on iPad knows only the prefixed names; an iPhone has none.
  function toggleFullscreen() {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      Promise.resolve(exit.call(document)).catch(function () {});
    } else if (request) {
      // The whole page, so the buttons are there to come back; landscape
      // where the phone allows it.
      Promise.resolve(request.call(root)).then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }, function (e) { tellOnce('fullscreen', 'no full screen: ' + e.message); });
    } else {
      tellOnce('fullscreen', 'no full screen: this browser has no Fullscreen API');
    }
  }
  plainButton(fullscreen, toggleFullscreen);

  // A finger on a button holds its key until it is lifted, wherever it
  // slides; each finger apart, so that several buttons are held at once.
  function hold(source, code, down) {
    const m = game();
    if (m) m._tolvenar_hold(source, code, down ? 1 : 0);
  }
  controls.querySelectorAll('button').forEach(function (button) {
    const code = Number(button.dataset.key);
    const fingers = new Set();
    function lift(e) {
      if (!fingers.delete(e.pointerId)) return;
      if (fingers.size === 0) {
        button.classList.remove('held');
        hold(SOURCE_TOUCH, code, false);
      }
    }
    button.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      unlockAudio();
      if (button.setPointerCapture) {
        try { button.setPointerCapture(e.pointerId); } catch (err) { /* a pointer already gone */ }
      }
      fingers.add(e.pointerId);
      if (fingers.size === 1) {
        button.classList.add('held');
        hold(SOURCE_TOUCH, code, true);
      }
    });
    button.addEventListener('pointerup', lift);
    button.addEventListener('pointercancel', lift);
    button.addEventListener('lostpointercapture', lift);
    button.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  });
  // No double-tap zoom, no long-press menu, no scrolling while playing.
  for (const el of [controls, canvas]) {
    el.addEventListener('touchstart', function (e) { e.preventDefault(); }, { passive: false });
  }
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  // The first touch shows the buttons on a device that did not say it had touch.
  window.addEventListener('touchstart', function () {
    if (touchShown) return;
    touchShown = true;
    fit();
  }, { passive: true });

  // ---- gamepads: the game maps them as on the desktop (platform/pad); the
  // page passes on what the Gamepad API sees, none while it lacks the focus.
  const PAD_SLOTS = 4;
  // Polled at each animation frame, but only once a pad has said it is
  // there: a page without one does no work for pads.
  let polling = false;
  function pollPads() {
    if (!navigator.getGamepads) return;
    requestAnimationFrame(pollPads);
    const m = game();
    if (!m) return;
    const pads = document.hasFocus() ? navigator.getGamepads() : [];
    for (let slot = 0; slot < PAD_SLOTS; slot++) {
      const pad = pads[slot];
      if (!pad || !pad.connected) {
        m._tolvenar_pad(slot, 0, 0, 0, 0);
        continue;
      }
      let buttons = 0;
      pad.buttons.forEach(function (b, i) { if (i < 16 && b.pressed) buttons |= 1 << i; });
      if (m._tolvenar_pad(slot, 1, buttons, pad.axes[0] || 0, pad.axes[1] || 0)) unlockAudio();
    }
  }
  window.addEventListener('gamepadconnected', function () {
    if (polling) return;
    polling = true;
    requestAnimationFrame(pollPads);
  });

  // ---- sound: the music and the effects each through a gain (mute), both
  // through the master volume, in ten steps. ----
  // Browsers start audio only after a gesture: the first key press, click or
  // touch makes the context; until then effects are silent.
  let audio = null;
  let master = null;
  let musicGain = null;
  let effectGain = null;
  let voice = null;
  const sound = { music: true, effects: true, volume: VOLUME_STEPS };
  const waves = new Map();    // id -> encoded bytes
  const buffers = new Map();  // id -> decoded AudioBuffer
  let musicWanted = false;

  function applySound() {
    if (!audio) return;
    master.gain.value = sound.volume / VOLUME_STEPS;
    musicGain.gain.value = sound.music ? 1 : 0;
    effectGain.gain.value = sound.effects ? EFFECT_GAIN : 0;
    page.audio.gains = [master.gain.value, musicGain.gain.value, effectGain.gain.value];
  }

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
        source.connect(musicGain);
        source.start();
        page.audio.musicFrames = buffer.length;
        page.audio.musicLoopEnd = source.loopEnd;
      });
    }).catch(function (e) {
      tellOnce('music', 'no music: ' + (e && e.message ? e.message : e));
    });
  }

  function unlockAudio() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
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
    master = audio.createGain();
    master.connect(audio.destination);
    musicGain = audio.createGain();
    musicGain.connect(master);
    effectGain = audio.createGain();
    effectGain.connect(master);
    applySound();
    waves.forEach(function (bytes, id) { decodeWave(id); });
    if (musicWanted) startMusic();
  }
  for (const kind of ['keydown', 'pointerdown', 'touchend']) document.addEventListener(kind, unlockAudio, true);

  // ---- the recording, offered as a file ----
  const recordingLinks = [document.getElementById('recording'), document.getElementById('notice-recording')];
  let recordingUrl = null;
  function offerRecording(text) {
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*/, '').replace('T', '-');
    if (recordingUrl) URL.revokeObjectURL(recordingUrl);
    recordingUrl = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    page.recording = { text: text, name: 'tolvenar-' + stamp + '.tlvr' };
    for (const a of recordingLinks) {
      a.onclick = function () { setTimeout(function () { a.blur(); }); };
      a.href = recordingUrl;
      a.download = page.recording.name;
      a.hidden = false;
    }
    // For whatever else the page does with a finished game (a board).
    window.dispatchEvent(new CustomEvent('tolvenar-recording', { detail: page.recording }));
  }

  // ---- watching a recording ----
  const watchbar = document.getElementById('watchbar');
  const watchStatus = document.getElementById('watch-status');
  const watchSpeed = document.getElementById('watch-speed');
  const watchPause = document.getElementById('watch-pause');
  let pendingWatch = null;  // bytes that came before the game was running

  function watchBytes(bytes, from) {
    const m = game();
    if (!m) {
      pendingWatch = [bytes, from];
      return;
    }
    if (bytes.byteLength > MAX_RECORDING_BYTES) {
      watchEnded(from + ': the file is larger than 64 MiB, the most a recording may hold', false);
      return;
    }
    page.watch.from = from;
    const at = m._tolvenar_watch_buffer(bytes.byteLength);
    m.HEAPU8.set(new Uint8Array(bytes), at);
    m._tolvenar_watch();
  }

  function watchFile(file) {
    if (!file) return;
    file.arrayBuffer().then(function (b) { watchBytes(b, file.name); },
      function (e) { watchEnded(file.name + ': ' + e.message, false); });
  }

  function watchUrl(url) {
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (b) { watchBytes(b, url); }, function (e) {
      watchEnded('cannot fetch the recording ' + url + ': ' + e.message, false);
    });
  }

  function watchState(watching, speed, paused, ended) {
    page.watch.watching = watching;
    page.watch.speed = speed;
    page.watch.paused = paused;
    page.watch.ended = ended;
    if (watching) page.watch.message = ended ? page.watch.message : '';
    // The bar takes height from the stage: the canvas is fitted again when
    // it comes or goes, and only then (a layout read here would be forced).
    const bar = !watching && !page.watch.message;
    const moved = watchbar.hidden !== bar;
    watchbar.hidden = bar;
    watchSpeed.hidden = watchPause.hidden = !watching || ended;
    document.getElementById('watch-play').hidden = !watching;
    const t = texts();
    watchSpeed.textContent = speed > 1 ? '1×' : '4×';
    watchPause.textContent = paused ? t.resume : t.pause;
    if (watching && !ended) {
      watchStatus.textContent = t.watching + (speed > 1 ? ' (4×)' : '') + (paused ? ' — ' + t.paused : '');
    } else if (page.watch.message) {
      watchStatus.textContent = page.watch.message;
    }
    if (moved) fit();
  }

  function watchEnded(message, matched) {
    page.watch.message = message;
    page.watch.matched = matched;
    if (!matched) console.warn('tolvenar: ' + message);
    watchState(page.watch.watching, page.watch.speed, page.watch.paused, page.watch.watching);
  }

  const WATCH = { speed: 0, pause: 1 };
  plainButton(watchSpeed, function () { const m = game(); if (m) m._tolvenar_watch_control(WATCH.speed); });
  plainButton(watchPause, function () { const m = game(); if (m) m._tolvenar_watch_control(WATCH.pause); });
  plainButton(document.getElementById('watch-play'), function () {
    const m = game();
    page.watch.message = '';
    if (m) m._tolvenar_play();
  });
  const open = document.getElementById('open');
  open.addEventListener('change', function () {
    watchFile(open.files[0]);
    open.value = '';
    open.parentElement.blur();
  });
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length > 0) watchFile(e.dataTransfer.files[0]);
  });

  // ---- the texts of the page, in the game's language ----
  const TEXTS = {
    ko: { title: 'Tolvenar — 엔터: 시작, ←/→: 이동, ↑/↓: 각도, 스페이스: 발사, P: 멈춤, F1: 도움말',
      turn: '가로로 돌리면 더 크게 보입니다', watching: '기록 보는 중', paused: '멈춤', pause: '멈춤', resume: '계속',
      play: '게임하기', recording: '기록 저장', save: '기록', watch: '기록 보기…', fullscreen: '전체 화면',
      licence: '라이선스', other: 'English', otherCode: 'en', start: '시작', fire: '발사' },
    en: { title: 'Tolvenar — Enter starts, ←/→ move, ↑/↓ aim, Space fires, P pauses, F1 help',
      turn: 'Turn the phone sideways for a bigger picture', watching: 'Watching a recording', paused: 'paused',
      pause: 'Pause', resume: 'Resume', play: 'Play', recording: 'Save the recording', save: 'Recording',
      watch: 'Watch…', fullscreen: 'Full screen', licence: 'Licence', other: '한국어', otherCode: 'ko', start: 'Start',
      fire: 'Fire' },
  };
  let language = 'ko';
  function texts() { return TEXTS[language] || TEXTS.ko; }

  // index.html comes with the Korean texts, laid out while the program
  // loads: switching to them again would only lay them out once more.
  let shownLanguage = 'ko';
  function setLanguage(code) {
    language = TEXTS[code] ? code : 'ko';
    if (language === shownLanguage) return;
    shownLanguage = language;
    const t = texts();
    document.documentElement.lang = language;
    document.getElementById('title').textContent = t.title;
    const lang = document.getElementById('lang');
    lang.textContent = t.other;
    lang.lang = t.otherCode;
    document.getElementById('recording').textContent = t.save;
    document.getElementById('notice-recording').textContent = t.recording;
    document.getElementById('open-label').firstChild.textContent = t.watch;
    fullscreen.textContent = t.fullscreen;
    document.getElementById('licence').textContent = t.licence;
    document.getElementById('watch-play').textContent = t.play;
    controls.querySelector('[aria-label="start"]').textContent = t.start;
    controls.querySelector('[aria-label="fire"]').textContent = t.fire;
    if (!hint.hidden) hint.textContent = t.turn;
    watchState(page.watch.watching, page.watch.speed, page.watch.paused, page.watch.ended);
  }
  plainButton(document.getElementById('lang'), function () {
    const m = game();
    if (m) m._tolvenar_set_language(language === 'ko' ? 1 : 0);
  });
  // The "?" button is F1: the help band, and again to close it.
  const SOURCE_HELP = 2;
  plainButton(document.getElementById('help'), function () {
    hold(SOURCE_HELP, KEY_F1, true);
    hold(SOURCE_HELP, KEY_F1, false);
  });

  // ---- the game's calls ----
  const page = {
    stats: { frames: 0, ticks: 0, firstFrameMs: -1 },
    audio: { decoded: 0, effects: 0, musicFrames: 0, musicLoopEnd: 0 },
    sound: sound,
    layout: null,
    recording: null,
    watch: { watching: false, speed: 1, paused: false, ended: false, message: '', matched: false, from: '' },

    // The picture straight from the program's memory, without a copy; a
    // new view when that memory has grown (a new buffer).
    present: function (memory, at, size, ticks) {
      if (!image || image.data.buffer !== memory || image.data.byteOffset !== at) {
        image = new ImageData(new Uint8ClampedArray(memory, at, size), WIDTH, HEIGHT);
      }
      context.putImageData(image, 0, 0);
      this.stats.frames++;
      this.stats.ticks = ticks;
      if (this.stats.firstFrameMs < 0) {
        this.stats.firstFrameMs = performance.now();
        // Caching the page for offline play fetches every file: not before
        // the first picture.
        setTimeout(keepOffline);
      }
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
    setSound: function (music, effects, volume) {
      sound.music = music;
      sound.effects = effects;
      sound.volume = volume;
      applySound();
    },
    toggleFullscreen: toggleFullscreen,
    offerRecording: offerRecording,
    watchState: watchState,
    watchEnded: watchEnded,
    setLanguage: function (code) { setLanguage(code); },

    // A page that cannot store (private mode, storage turned off, quota)
    // still plays, and says so once.
    storeRead: function (name) {
      try {
        return window.localStorage.getItem(STORE_PREFIX + name);
      } catch (e) {
        tellOnce('store', 'this page cannot keep the high score and the settings (' + e.message + '); they last while the page is open');
        return null;
      }
    },
    storeWrite: function (name, text) {
      try {
        window.localStorage.setItem(STORE_PREFIX + name, text);
        return true;
      } catch (e) {
        tellOnce('store', 'this page cannot keep the high score and the settings (' + e.message + '); they last while the page is open');
        return false;
      }
    },

    // The game is running: a recording asked for before (the address's
    // ?replay=URL, a file dropped early) is watched now.
    started: function () {
      if (pendingWatch) watchBytes(pendingWatch[0], pendingWatch[1]);
      pendingWatch = null;
    },
  };
  window.tolvenarPage = page;
  fit();

  const replay = new URLSearchParams(location.search).get('replay');
  if (replay) watchUrl(replay);

  plainButton(document.getElementById('notice-ok'), function () {
    if (game()) Module._tolvenar_notice_ok();
  });

  // Installable and playable offline: the service worker keeps the game
  // after the first visit.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      tellOnce('offline', 'the game will not play offline: ' + e.message);
    });
  }
})();
