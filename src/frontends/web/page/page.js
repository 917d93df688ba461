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
  const picture = draw.createImageData(640, 350);
  const t0 = performance.now();

  const stats = {firstFrameMs: null, frames: 0, keysSeen: 0, releasesSeen: 0, ended: null,
                 waits: 0, yields: 0, lastFrameMs: null, beeps: 0};
  window.vokarStats = stats;

  // --- the picture: 4:3, as large as the window allows, pixels kept square-edged
  function fit() {
    // The strip below the picture holds the buttons.
    const w = Math.min(window.innerWidth, (window.innerHeight - 30) * 4 / 3);
    canvas.style.width = Math.floor(w) + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // --- waits: a timer in a worker, which a background tab does not slow down
  let waiter = null;
  let waitId = 0;
  let timer = null;
  try {
    const src = 'let t=null;onmessage=e=>{clearTimeout(t);const[id,ms]=e.data;' +
        'if(ms>=0)t=setTimeout(()=>postMessage(id),ms);};';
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
  // Keys the browser would take for itself (help, find, reload, caret
  // browsing, menus, full screen) go to the game instead.
  function keep(e) {
    if (e.metaKey) return false;
    // The volume control, once it has the focus, takes its own keys.
    if (e.target === volumeInput) return false;
    return true;
  }
  // The keys held in this game: the release of the key that started it, or
  // of one held across the end, is not the game's.
  const down = new Set();
  window.addEventListener('keydown', (e) => {
    if (!keep(e)) return;
    e.preventDefault();
    audio.gesture();
    if (playing) {
      down.add(e.code);
      fromEvent(e, true);
    } else if (!e.repeat) {
      playAgain();
    }
  });
  window.addEventListener('keyup', (e) => {
    if (!keep(e)) return;
    e.preventDefault();
    if (playing && down.delete(e.code)) fromEvent(e, false);
  });
  canvas.addEventListener('pointerdown', () => {
    audio.gesture();
    canvas.focus();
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
    document.getElementById(id).addEventListener('click', (e) => {
      audio.gesture();
      action();
      e.currentTarget.blur();
    });
  }
  button('break', () => tap('Pause', 'Cancel', true));
  button('pause', () => tap('Pause', 'Pause', false));
  button('help-button', () => {
    const h = document.getElementById('help');
    h.hidden = !h.hidden;
  });

  // --- sound: starts with the first key or click, as browsers require. The
  // context sleeps while nothing sounds; anything that sounds wakes it, and
  // so does a key (the player's key is what most often leads to a sound). A
  // sleep asked for is always undone by the next wake, pending or not, so no
  // sound is posted into a context that stays asleep. Where waking takes
  // longer than a tune may start late (some browsers reopen their audio
  // device for it, taking a second), the context stays awake from then on.
  const SLOW_WAKE_MS = 100;
  const volumeInput = document.getElementById('volume');
  let seq = 0;
  let module = null;
  let moduleReady = null;
  const audio = {
    ctx: null, node: null, pending: [], logWaiters: new Map(), logId: 0, asleep: false,
    stayAwake: false, wakes: [],  // how long each start or wake took, ms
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
        if (ms > SLOW_WAKE_MS) this.stayAwake = true;
      }, () => {});
    },
    sleep() {
      if (!this.ctx || this.asleep || (this.stayAwake && this.on)) return;
      this.asleep = true;
      this.ctx.suspend().catch(() => {});
    },
    heard(m) {
      if (m.type === 'idle' && m.seq === seq) this.sleep();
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
    log() {
      if (!this.node) return Promise.resolve(null);
      const id = ++this.logId;
      return new Promise((res) => {
        this.logWaiters.set(id, res);
        this.node.port.postMessage({type: 'log', id, seq});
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
    present(bytes) {
      picture.data.set(bytes);
      draw.putImageData(picture, 0, 0);
      stats.frames++;
      stats.lastFrameMs = performance.now();
      audio.framed(stats.lastFrameMs);
      if (stats.firstFrameMs === null) {
        for (let i = 0; i < bytes.length; i += 4) {
          if (bytes[i] | bytes[i + 1] | bytes[i + 2]) {
            stats.firstFrameMs = performance.now();
            break;
          }
        }
      }
    },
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

  // --- one game after another
  let playing = false;
  function playAgain() {
    if (playing || !module) return;
    playing = true;
    stats.ended = null;
    ended.hidden = true;
    keys.length = 0;
    down.clear();
    canvas.focus();
    module.ccall('vokar_play', 'number', [], [], {async: true}).then((status) => {
      playing = false;
      stats.ended = status;
      endedText.textContent = status === 0 ? 'VOKAR has ended.' :
          status === 130 ? 'VOKAR was stopped (Ctrl+Break).' :
          'VOKAR stopped with an error (status ' + status + ').';
      ended.hidden = false;
    }, (err) => {
      playing = false;
      stats.ended = -1;
      endedText.textContent = 'VOKAR stopped: ' + err;
      ended.hidden = false;
    });
  }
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
