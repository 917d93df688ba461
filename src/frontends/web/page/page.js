// SPDX-License-Identifier: MIT
// The page around the game: the canvas, the keys, the waits and the sound.
// The program runs on this thread; its waits are promises resolved here by a
// key, a timer or a yield. Listeners only queue; they never call the program.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const soundButton = document.getElementById('sound');
  const draw = canvas.getContext('2d', {alpha: false});
  let t0 = performance.now();  // when the program that runs began

  const stats = {firstFrameMs: null, frames: 0, keysSeen: 0, releasesSeen: 0, ended: null,
                 waits: 0, yields: 0, lastFrameMs: null, beeps: 0};
  window.vokarStats = stats;

  // --- the layout: the picture's space in device pixels, and the keypad and
  // the buttons beside it (held sideways) or below it (upright). The program
  // fits the picture into the space with whole cells and draws it one canvas
  // pixel to a device pixel.
  const keypad = document.getElementById('keypad');
  const keypadButton = document.getElementById('keypad-button');
  const bar = document.getElementById('bar');
  const credit = document.getElementById('credit');
  // Where the picture must lose dots, a line says so in the credit's place
  // (Help carries the credit too).
  const hint = document.getElementById('hint');
  const creditText = document.getElementById('credit-text');
  const coarse = window.matchMedia('(pointer: coarse)');
  let keypadChoice = null;  // the player's, from the Keypad button; null: by the device
  let touched = false;
  const space = {w: 0, h: 0, dpr: 1, topAligned: false};
  const view = {w: 0, h: 0, x: 0, y: 0, cellW: 0, cellH: 0, left: 0, top: 0, dpr: 1};
  window.vokarView = view;
  function keypadShown() {
    return keypadChoice !== null ? keypadChoice : coarse.matches || touched;
  }
  function layout() {
    const W = window.innerWidth, H = window.innerHeight;
    const dpr = window.devicePixelRatio || 1;
    const pad = keypadShown();
    const landscape = W > H;
    document.body.classList.toggle('pad', pad);
    document.body.classList.toggle('landscape', pad && landscape);
    document.body.classList.toggle('portrait', pad && !landscape);
    keypad.hidden = !pad;
    keypadButton.setAttribute('aria-pressed', String(pad));
    let w = W, h = H;
    if (!pad) {
      h = H - 36;  // the strip below holds the buttons
    } else if (landscape) {
      const side = Math.round(Math.min(Math.max(W * 0.36, 270), 380, W / 2));
      document.body.style.setProperty('--side', side + 'px');
      w = W - side;
      // The font's credit goes between the keypad and the buttons.
      const barH = bar.offsetHeight;
      keypad.style.bottom = (barH + credit.offsetHeight) + 'px';
      credit.style.top = 'auto';
      credit.style.bottom = barH + 'px';
    } else {
      const barH = bar.offsetHeight;
      const padH = Math.round(Math.min(H * 0.5, 330));
      keypad.style.bottom = barH + 'px';
      keypad.style.height = padH + 'px';
      h = H - barH - padH - credit.offsetHeight;
      credit.style.top = 'auto';
      credit.style.bottom = (barH + padH) + 'px';
    }
    if (!pad || landscape) keypad.style.height = '';
    if (!pad) credit.style.top = credit.style.bottom = keypad.style.bottom = '';
    const dw = Math.max(0, Math.floor(w * dpr)), dh = Math.max(0, Math.floor(h * dpr));
    space.topAligned = pad && !landscape;
    if (dw !== space.w || dh !== space.h || dpr !== space.dpr) {
      space.w = dw;
      space.h = dh;
      space.dpr = dpr;
      wake();  // the program redraws at the new size
    }
  }
  // The canvas covers the picture's whole space from the page's top left
  // corner, so that its pixels sit on device pixels at any ratio (a canvas
  // placed at a fraction of a pixel is resampled); the picture is drawn into
  // it at its place, on black.
  function place(x, y, w, h, cellW, cellH) {
    const dpr = space.dpr;
    if (canvas.width !== space.w || canvas.height !== space.h) {
      canvas.width = space.w;
      canvas.height = space.h;
      canvas.style.width = space.w / dpr + 'px';
      canvas.style.height = space.h / dpr + 'px';
    }
    Object.assign(view, {w, h, x, y, cellW, cellH, dpr, left: x / dpr, top: y / dpr});
    // Cells smaller than a glyph's 8 x 14 dots lose some of them.
    const small = w > 0 && (cellW < 8 || cellH < 14);
    if (small === hint.hidden) {
      hint.hidden = !small;
      creditText.hidden = small;
      credit.classList.toggle('hinting', small);
    }
  }
  window.addEventListener('resize', layout);
  // A new pixel ratio (zoom, another monitor) fires no resize everywhere:
  // the media query of the ratio changes, and the body's size in device pixels.
  function watchRatio() {
    const q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    q.addEventListener('change', () => { layout(); watchRatio(); }, {once: true});
  }
  watchRatio();
  try {
    new ResizeObserver(() => layout()).observe(document.body, {box: 'device-pixel-content-box'});
  } catch (e) {
    // Not everywhere: the media query alone.
  }
  coarse.addEventListener('change', layout);
  keypadButton.addEventListener('click', () => {
    keypadChoice = !keypadShown();
    layout();
    backToGame();
  });
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch' && !touched) {
      touched = true;
      layout();
    }
  }, true);

  // --- waits: a timer in a worker, which a background tab does not slow down.
  // Some browsers let a long timer fire late by a share of its length (Firefox
  // by 70 ms in a wait of 900, after which a tune's next note reaches the
  // worklet too late to sound on its sample), so the worker aims a long wait
  // short of its end and sets the rest again from what its clock then says.
  let waiter = null;
  let waitId = 0;
  let timer = null;
  try {
    const src = 'let t=null;onmessage=e=>{clearTimeout(t);const[id,ms]=e.data;if(ms<0)return;' +
        'const end=performance.now()+ms;const go=()=>{const left=end-performance.now();' +
        'if(left<=0)postMessage(id);else t=setTimeout(go,left>20?left*0.8:left);};go();};';
    timer = new Worker(URL.createObjectURL(new Blob([src], {type: 'text/javascript'})));
    timer.onmessage = (e) => { if (e.data === waitId) wake(); };
  } catch (e) {
    timer = null;
  }
  let fallback = null;
  function wake() {
    if (fallback !== null) { clearTimeout(fallback); fallback = null; }
    const w = waiter;
    waiter = null;
    if (w) w();
  }
  const channel = new MessageChannel();
  let yielded = null;
  channel.port1.onmessage = () => { const y = yielded; yielded = null; if (y) y(); };

  // --- keys
  const keys = [];
  function flag(b) { return b ? '1' : '0'; }
  function queueKey(press, code, key, shift, ctrl, alt, altGraph) {
    keys.push(flag(press) + flag(shift) + flag(ctrl) + flag(alt) + flag(altGraph) + '\t' +
              code + '\t' + key);
    if (press) stats.keysSeen++; else stats.releasesSeen++;
    wake();
  }
  function fromEvent(e, press) {
    queueKey(press, e.code, e.key, e.shiftKey, e.ctrlKey, e.altKey,
             e.getModifierState && e.getModifierState('AltGraph'));
  }
  // Keys the game has no use for stay the browser's: zoom, full screen, the
  // developer tools, back and forward, the address bar, and the OS key.
  function forBrowser(e) {
    if (e.metaKey || e.code === 'F11' || e.code === 'F12') return true;
    if (e.altKey && !e.ctrlKey && (e.code === 'ArrowLeft' || e.code === 'ArrowRight')) return true;
    if (e.ctrlKey && !e.altKey) {
      if (['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0', 'KeyL']
              .includes(e.code))
        return true;
      if (e.shiftKey && (e.code === 'KeyI' || e.code === 'KeyJ')) return true;
    }
    return false;
  }
  // Where the keys go: to the game while the picture (or nothing) has the
  // focus; Help takes them while it is open; the buttons while one of them
  // has the focus (F6 moves there, Esc comes back).
  const help = document.getElementById('help');
  const helpButton = document.getElementById('help-button');
  function gameHasKeys() {
    const f = document.activeElement;
    return help.hidden && (!f || f === document.body || f === canvas);
  }
  function backToGame() {
    canvas.focus({preventScroll: true});
  }
  function toButtons() {
    bar.querySelector('button:not([disabled])').focus();
  }
  // The keys held in this game: the release of the key that started it, or
  // of one held across the end, is not the game's.
  const down = new Set();
  window.addEventListener('keydown', (e) => {
    if (!help.hidden) {
      helpKey(e);
      return;
    }
    if (!gameHasKeys()) {
      if (e.code === 'Escape' || e.code === 'F6') {
        e.preventDefault();
        backToGame();
      }
      return;
    }
    if (forBrowser(e)) return;
    e.preventDefault();
    if (e.code === 'F6') {
      toButtons();
      return;
    }
    audio.gesture();
    if (playing) {
      down.add(e.code);
      fromEvent(e, true);
    } else if (!e.repeat) {
      playAgain();
    }
  });
  // A key the game saw go down is let go in the game, wherever the focus is
  // by then.
  window.addEventListener('keyup', (e) => {
    if (playing && down.delete(e.code)) {
      e.preventDefault();
      fromEvent(e, false);
    }
  });
  canvas.addEventListener('pointerdown', () => {
    audio.gesture();
    backToGame();
    if (!playing) playAgain();
  });
  ended.addEventListener('click', () => { audio.gesture(); playAgain(); });

  // Keys many keyboards and browsers do not give: as buttons.
  function tap(code, key, ctrl) {
    if (!playing) return;
    if (ctrl) queueKey(true, 'ControlLeft', 'Control', false, true, false, false);
    queueKey(true, code, key, false, ctrl, false, false);
    queueKey(false, code, key, false, ctrl, false, false);
    if (ctrl) queueKey(false, 'ControlLeft', 'Control', false, false, false, false);
  }
  function button(id, action) {
    document.getElementById(id).addEventListener('click', () => {
      audio.gesture();
      action();
      backToGame();
    });
  }
  button('break', () => tap('Pause', 'Cancel', true));
  button('pause', () => tap('Pause', 'Pause', false));
  // The game so far, or the one that has just ended, as a script the
  // simulator replays (`vokar --script`).
  function two(n) { return String(n).padStart(2, '0'); }
  let savedUrl = null;
  button('save', () => {
    if (!module) return;
    // Called straight: while a game waits, ccall would take this call for the
    // game's own, hand it the game's end and never end the game.
    const text = module.UTF8ToString(module._vokar_recording());
    const d = new Date();
    const name = 'vokar-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
        two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + '.script';
    // The last file's address is let go only now: the browser may still be
    // reading it for a while after the click.
    if (savedUrl) URL.revokeObjectURL(savedUrl);
    savedUrl = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    const a = document.createElement('a');
    a.href = savedUrl;
    a.download = name;
    a.click();
  });

  // --- Help: a dialog that keeps the keys while open
  function openHelp() {
    help.hidden = false;
    helpButton.setAttribute('aria-expanded', 'true');
    document.getElementById('help-close').focus({preventScroll: true});
  }
  function closeHelp() {
    help.hidden = true;
    helpButton.setAttribute('aria-expanded', 'false');
    backToGame();
  }
  function helpKey(e) {
    if (e.code === 'Escape') {
      e.preventDefault();
      closeHelp();
    } else if (e.code === 'Tab') {
      // Tab goes round the dialog's own links and buttons.
      const stops = [...help.querySelectorAll('a[href], button')];
      const at = stops.indexOf(document.activeElement);
      e.preventDefault();
      stops[(at + (e.shiftKey ? stops.length - 1 : 1)) % stops.length].focus();
    }
  }
  helpButton.addEventListener('click', () => {
    audio.gesture();
    if (help.hidden) openHelp(); else closeHelp();
  });
  document.getElementById('help-close').addEventListener('click', closeHelp);

  // --- the keypad, for touch: each key goes down with the finger and up with
  // it, as the keyboard's do (E with Shift, as typed).
  const PAD = [
    ['F1', 'F1', 'F1'], ['F10', 'F10', 'F10'], ['Insert', 'Insert', 'Ins'],
    ['Escape', 'Escape', 'Esc'], ['Backspace', 'Backspace', '\u232b', 'Backspace'],
    ['Digit7', '7', '7'], ['Digit8', '8', '8'], ['Digit9', '9', '9'], ['Minus', '-', '\u2212', 'minus'],
    ['ArrowLeft', 'ArrowLeft', '\u2190', 'Left'],
    ['Digit4', '4', '4'], ['Digit5', '5', '5'], ['Digit6', '6', '6'], ['Period', '.', '.', 'point'],
    ['ArrowRight', 'ArrowRight', '\u2192', 'Right'],
    ['Digit1', '1', '1'], ['Digit2', '2', '2'], ['Digit3', '3', '3'], ['KeyE', 'E', 'E'],
    ['Enter', 'Enter', 'Enter', null, 'enter'], ['Digit0', '0', '0', null, 'zero'],
  ];
  function padKey(k, press) {
    const shift = k.key === 'E';
    if (shift && press) queueKey(true, 'ShiftLeft', 'Shift', true, false, false, false);
    queueKey(press, k.code, k.key, shift, false, false, false);
    if (shift && !press) queueKey(false, 'ShiftLeft', 'Shift', false, false, false, false);
  }
  for (const [code, key, label, name, cls] of PAD) {
    const b = document.createElement('button');
    b.textContent = label;
    if (name) b.setAttribute('aria-label', name);
    if (cls) b.className = cls;
    const k = {code, key};
    let held = null;  // the pointer holding the key down
    const lift = (e) => {
      if (held !== e.pointerId) return;
      held = null;
      b.classList.remove('down');
      if (playing) padKey(k, false);
    };
    b.addEventListener('pointerdown', (e) => {
      // The focus stays where it was; no text is selected, nothing zooms.
      e.preventDefault();
      audio.gesture();
      if (!playing) {
        playAgain();
        return;
      }
      if (held !== null) return;
      held = e.pointerId;
      b.setPointerCapture(e.pointerId);
      b.classList.add('down');
      padKey(k, true);
    });
    b.addEventListener('pointerup', lift);
    b.addEventListener('pointercancel', lift);
    b.addEventListener('lostpointercapture', lift);
    // Pressed without a pointer (a screen reader's activation, Enter on the
    // focused key): the whole key stroke at once.
    b.addEventListener('click', (e) => {
      if (e.detail !== 0) return;
      audio.gesture();
      if (!playing) {
        playAgain();
        return;
      }
      padKey(k, true);
      padKey(k, false);
    });
    keypad.appendChild(b);
  }

  // --- the screen as text, for screen readers: the 25 rows on demand, and a
  // live region that says what the game wrote since it last spoke, once the
  // screen has been still a moment (or every so often while it keeps
  // changing), so that neither each typed digit nor a fast search floods it.
  const screenText = document.getElementById('screen-text');
  const said = document.getElementById('said');
  const BLANK_SCREEN = new Array(25).fill('');
  let shownRows = BLANK_SCREEN, saidRows = BLANK_SCREEN;
  let sayTimer = null, sayFirst = 0;
  const SAY_QUIET_MS = 300, SAY_AT_MOST_MS = 1500, SAY_LINES = 10;
  function newLines(before, now) {
    // Printing at the bottom scrolls: the lines that came in below.
    for (let k = 1; k < 25; ++k) {
      let moved = true, seen = false;
      for (let i = 0; i + k < 25 && moved; ++i) {
        moved = now[i] === before[i + k];
        seen = seen || now[i].trim() !== '';
      }
      if (moved && seen) return now.slice(25 - k);
    }
    return now.filter((row, i) => row !== before[i]);
  }
  function say() {
    clearTimeout(sayTimer);
    sayTimer = null;
    sayFirst = 0;
    let lines = newLines(saidRows, shownRows).map((l) => l.trim()).filter((l) => l !== '');
    saidRows = shownRows;
    if (!lines.length) return;
    if (lines.length > SAY_LINES) lines = lines.slice(lines.length - SAY_LINES);
    said.textContent = lines.join('\n');
  }
  function screenChanged(text) {
    screenText.textContent = text;
    const rows = text.split('\n');
    while (rows.length < 25) rows.push('');
    shownRows = rows;
    const now = performance.now();
    if (!sayFirst) sayFirst = now;
    clearTimeout(sayTimer);
    sayTimer = now - sayFirst >= SAY_AT_MOST_MS ? (say(), null) : setTimeout(say, SAY_QUIET_MS);
  }

  // --- sound: starts with the first key or click, as browsers require. The
  // context sleeps while nothing sounds; anything that sounds wakes it, and
  // so does a key (the player's key is what most often leads to a sound). A
  // sleep asked for is always undone by the next wake, pending or not, so no
  // sound is posted into a context that stays asleep. Some browsers reopen
  // their audio device to wake, taking up to two seconds, far longer than a
  // tune may start late: the context only sleeps once a trial wake (the
  // first quiet spell sleeps and wakes at once) has shown waking quick, and
  // never after any wake was slow.
  const SLOW_WAKE_MS = 100;
  const volumeInput = document.getElementById('volume');
  let seq = 0;
  let module = null;
  let moduleReady = null;
  const audio = {
    ctx: null, node: null, pending: [], logWaiters: new Map(), logId: 0, asleep: false,
    wakeQuick: null, wakes: [],  // whether waking is quick (null: not known); each took, ms
    available: typeof AudioContext !== 'undefined' && typeof AudioWorkletNode !== 'undefined',
    on: true, volume: null,  // null: the default, until the player moves the control
    tunes: [],  // per tune: when the picture before it was shown and when it is heard
    gain() {
      if (!module) return 0;
      return module._vokar_volume_gain(this.volume === null ? module._vokar_default_volume() :
                                       this.volume);
    },
    gesture() {
      if (!this.on || !this.available) return;
      if (this.ctx) {
        this.post({type: 'wake'}, true);
        return;
      }
      try {
        this.ctx = new AudioContext();
      } catch (e) {
        this.available = false;
        soundChanged();
        return;
      }
      const ctx = this.ctx;
      this.timeWake(ctx.state === 'running' ? Promise.resolve() : new Promise((res) => {
        ctx.addEventListener('statechange', function once() {
          if (ctx.state !== 'running') return;
          ctx.removeEventListener('statechange', once);
          res();
        });
      }));
      Promise.all([ctx.audioWorklet.addModule('tone-worklet.js'), moduleReady]).then(() => {
        this.node = new AudioWorkletNode(ctx, 'vokar-tone', {
          outputChannelCount: [1], processorOptions: {gain: this.gain()}});
        this.node.connect(ctx.destination);
        this.node.port.onmessage = (e) => this.heard(e.data);
        for (const m of this.pending) this.node.port.postMessage(m);
        this.pending = [];
      }).catch(() => {
        this.ctx = null;
        this.available = false;
        soundChanged();
      });
    },
    send(m) {
      if (this.node) this.node.port.postMessage(m); else this.pending.push(m);
    },
    post(m, wakes) {
      if (!this.ctx || !this.on) return;
      m.seq = ++seq;
      if (wakes && (this.asleep || this.ctx.state !== 'running')) {
        this.asleep = false;
        this.timeWake(this.ctx.resume());
      }
      this.send(m);
    },
    timeWake(woken) {
      const t = performance.now();
      woken.then(() => {
        const ms = performance.now() - t;
        this.wakes.push(Math.round(ms));
        if (this.wakes.length > 64) this.wakes.shift();
        if (ms > SLOW_WAKE_MS) this.wakeQuick = false;
      }, () => {});
      return woken;
    },
    trialWake() {
      const ctx = this.ctx;
      this.wakeQuick = false;  // until the trial says otherwise
      ctx.suspend().then(() => {
        if (this.asleep) {  // sound went off meanwhile: try again another time
          this.wakeQuick = null;
          return;
        }
        const t = performance.now();
        return this.timeWake(ctx.resume()).then(() => {
          if (performance.now() - t <= SLOW_WAKE_MS) this.wakeQuick = true;
          // The worklet counts its quiet spell again from here.
          this.post({type: 'wake'}, false);
        });
      }).catch(() => {});
    },
    quiet() {
      if (!this.ctx) return;
      if (this.wakeQuick === null) this.trialWake();
      else if (this.wakeQuick) this.sleep();
    },
    sleep() {
      if (!this.ctx || this.asleep) return;
      this.asleep = true;
      this.ctx.suspend().catch(() => {});
    },
    heard(m) {
      if (m.type === 'idle' && m.seq === seq) this.quiet();
      if (m.type === 'anchored') this.anchored(m);
      if (m.type === 'log') {
        const w = this.logWaiters.get(m.id);
        this.logWaiters.delete(m.id);
        if (w) w(m);
      }
    },
    // The picture a tune follows is the one the game shows next after starting
    // it (it draws, then plays, then waits), else the last one shown.
    tuneStarted(startMs) {
      if (!this.ctx || !this.on) return;
      this.tunes.push({startMs, postedMs: performance.now(), lastFrameMs: stats.lastFrameMs,
                       nextFrameMs: null, soundMs: null});
      if (this.tunes.length > 64) this.tunes.shift();
    },
    framed(now) {
      const t = this.tunes[this.tunes.length - 1];
      if (t && t.nextFrameMs === null) t.nextFrameMs = now;
    },
    anchored(m) {
      const t = this.tunes.find((x) => x.startMs === m.startMs && x.soundMs === null);
      if (!t || !this.ctx) return;
      const rate = this.ctx.sampleRate;
      const ts = this.ctx.getOutputTimestamp ? this.ctx.getOutputTimestamp() : null;
      // Heard when its first sample leaves the output, by the context's own
      // pairing of its clock with the page's.
      t.soundMs = ts && ts.performanceTime > 0 ?
          ts.performanceTime + (m.start / rate - ts.contextTime) * 1000 :
          performance.now() + ((m.start - m.frame) / rate + (this.ctx.outputLatency || 0)) * 1000;
    },
    // What the worklet played, for tests and measurements; null where it does
    // not answer (a context that never started).
    log() {
      if (!this.node) return Promise.resolve(null);
      const id = ++this.logId;
      return new Promise((res) => {
        this.logWaiters.set(id, res);
        this.node.port.postMessage({type: 'log', id, seq});
        setTimeout(() => {
          if (this.logWaiters.delete(id)) res(null);
        }, 5000);
      });
    },
    toggle() {
      this.on = !this.on;
      if (!this.on && this.ctx) {
        this.send({type: 'quiet', seq: ++seq});
        this.sleep();
      }
      saveSetting('vokar.sound', this.on ? 'on' : 'off');
      soundChanged();
    },
    setVolume(v) {
      this.volume = v;
      saveSetting('vokar.volume', String(v));
      if (this.node) this.node.port.postMessage({type: 'gain', gain: this.gain()});
      soundChanged();
    },
  };

  // --- settings kept for the next visit; a browser that keeps none (storage
  // off, a private window) plays with the defaults.
  function loadSetting(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }
  function saveSetting(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) {
      // Not kept: this visit still has it.
    }
  }
  audio.on = loadSetting('vokar.sound') !== 'off';
  const keptVolume = loadSetting('vokar.volume');
  if (keptVolume !== null && /^(100|[1-9]?[0-9])$/.test(keptVolume)) audio.volume = Number(keptVolume);

  // --- the sound button and the volume control
  function soundChanged() {
    const usable = audio.available;
    soundButton.disabled = !usable;
    soundButton.textContent = !usable ? 'Sound: unavailable' : audio.on ? 'Sound: on' : 'Sound: off';
    soundButton.setAttribute('aria-pressed', String(usable && audio.on));
    volumeInput.disabled = !usable || !module;
    if (module) {
      const v = audio.volume === null ? module._vokar_default_volume() : audio.volume;
      volumeInput.value = String(v);
      volumeInput.setAttribute('aria-valuetext', v + ' of 100');
      volumeInput.title = 'Volume ' + v;
    }
  }
  button('sound', () => audio.toggle());
  volumeInput.addEventListener('input', () => audio.setVolume(Number(volumeInput.value)));
  // The game keeps the keyboard: a drag or tap on the control hands it back.
  volumeInput.addEventListener('pointerup', () => canvas.focus());
  soundChanged();
  Object.defineProperty(stats, 'audio', {
    enumerable: true, get: () => (audio.ctx ? audio.ctx.state : 'none')});
  Object.defineProperty(stats, 'tunes', {enumerable: true, get: () => audio.tunes});
  Object.defineProperty(stats, 'wakes', {enumerable: true, get: () => audio.wakes});
  window.vokarAudioLog = () => audio.log();

  // --- what the program calls
  const page = {
    nowMs() { return performance.now() - t0; },
    centisOfDay() {
      const d = new Date();
      return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 +
          Math.floor(d.getMilliseconds() / 10);
    },
    takeKey() { return keys.length ? keys.shift() : null; },
    stopAsked() { return stopping; },
    area() { return [space.w, space.h]; },
    // The picture, `w` x `h` RGBA in the program's memory at `ptr`; rows
    // [y0, y1) are new.
    present(buffer, ptr, w, h, x, y, cellW, cellH, y0, y1) {
      const top = space.topAligned ? 0 : y;
      place(x, top, w, h, cellW, cellH);
      if (w === 0 || y1 <= y0) return;
      const bytes = new Uint8ClampedArray(buffer, ptr, w * h * 4);
      draw.putImageData(new ImageData(bytes, w, h), x, top, 0, y0, w, y1 - y0);
      stats.frames++;
      stats.lastFrameMs = performance.now();
      audio.framed(stats.lastFrameMs);
      if (stats.firstFrameMs === null) {
        for (let i = y0 * w * 4; i < y1 * w * 4; i += 4) {
          if (bytes[i] | bytes[i + 1] | bytes[i + 2]) {
            stats.firstFrameMs = performance.now();
            break;
          }
        }
      }
    },
    text(s) { screenChanged(s); },
    wait(ms) {
      stats.waits++;
      return new Promise((resolve) => {
        waiter = resolve;
        if (keys.length) { wake(); return; }
        const id = ++waitId;
        if (timer) timer.postMessage([id, ms]);
        else if (ms >= 0) fallback = setTimeout(wake, ms);
      });
    },
    yieldNow() {
      stats.yields++;
      return new Promise((resolve) => { yielded = resolve; channel.port2.postMessage(0); });
    },
    tone(kind, tick, divisor, ticks, flags) {
      switch (kind) {
        case 0:
          audio.tuneStarted(tick);
          audio.post({type: 'start', at: tick}, true);
          break;
        case 1: audio.post({type: 'change', tick, divisor, ticks, item: (flags & 1) !== 0,
                            last: (flags & 2) !== 0}, false); break;
        case 2: audio.post({type: 'cut'}, false); break;
        case 3:
          stats.beeps++;
          audio.post({type: 'beep', at: page.nowMs()}, true);
          break;
      }
    },
  };

  // --- one game after another, and recordings watched between them
  let playing = false;
  let stopping = false;  // the page has asked the program that runs to end
  let running = null;    // that program's end, while one runs
  // Runs `call` (a program's promise of its status) with the keys its own;
  // the end box says `said(status)` unless the page ended it.
  function run(call, said) {
    // Each program's clock, and its recording's times, start with it.
    t0 = performance.now();
    playing = true;
    stats.ended = null;
    ended.hidden = true;
    keys.length = 0;
    down.clear();
    if (help.hidden) backToGame();
    running = call().then((status) => said(stats.ended = status), (err) => {
      stats.ended = -1;
      return 'VOKAR stopped: ' + err;
    }).then((text) => {
      if (!stopping) {
        endedText.textContent = text;
        ended.hidden = false;
      }
      playing = stopping = false;
      running = null;
    });
    return running;
  }
  function playAgain() {
    if (playing || !module) return;
    run(() => module.ccall('vokar_play', 'number', [], [], {async: true}), (status) =>
      status === 0 ? 'VOKAR has ended.' :
      status === 130 ? 'VOKAR was stopped (Ctrl+Break).' :
      'VOKAR stopped with an error (status ' + status + ').');
  }
  // Ends the program that runs, as closing the window ends a game.
  function stopRunning() {
    stopping = running !== null;
    wake();
    return running;
  }
  // The viewer (watch.js) and its own program are fetched only when the
  // player opens or drops a recording.
  let viewer = null;
  function watchFile(file) {
    if (!file) return;
    viewer = viewer || import('./watch.js').then((m) => m.viewer(
        {page, run, stopRunning, tap, button, backToGame, layout, stats, notice}));
    viewer.then((v) => v.open(file), (err) => {
      viewer = null;
      notice.textContent = 'The recording cannot be watched: ' + err;
      notice.hidden = false;
    });
  }
  const openInput = document.getElementById('open-file');
  button('open', () => openInput.click());
  openInput.addEventListener('change', () => {
    watchFile(openInput.files[0]);
    openInput.value = '';
  });
  const dragsFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
  window.addEventListener('dragover', (e) => { if (dragsFiles(e)) e.preventDefault(); });
  window.addEventListener('drop', (e) => {
    if (!dragsFiles(e)) return;
    e.preventDefault();
    watchFile(e.dataTransfer.files[0]);
  });
  layout();

  // --- loading: a page that cannot start says why, in one line
  const notice = document.getElementById('notice');
  function cannotStart(why) {
    notice.textContent = location.protocol === 'file:' ?
        'VOKAR must be served, not opened as a file: run scripts/web.sh and open ' +
            'http://127.0.0.1:8000/ instead.' :
        'VOKAR could not start: ' + why;
    notice.hidden = false;
  }
  if (typeof createVokar !== 'function') {
    cannotStart('vokar.js did not load.');
  } else {
    moduleReady = createVokar({page, print: (s) => console.log(s),
                               printErr: (s) => console.warn(s),
                               onAbort: (what) => cannotStart(String(what))})
        .then((m) => { module = m; soundChanged(); playAgain(); return m; },
              (err) => { cannotStart(String(err)); return null; });
  }

  // --- offline: after one visit the site comes from the worker's cache
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
