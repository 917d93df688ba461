// SPDX-License-Identifier: MIT
// Watching a recording on the page: fetched, with the viewer's own program
// (vokar-watch.js), only when the player opens or drops a file, so that a
// first visit loads none of it. The recording plays on the page's screen and
// sound through the page's own calls; while it plays the keys and the
// buttons shown here are the viewer's: pause, slower, faster, stop.

export function viewer(host) {
  // A file larger than this is no recording: it is refused before it is read
  // whole into memory (a recording of an hour's play is some 100 KB).
  const MAX_BYTES = 64 * 1024 * 1024;
  const SCREENS_KEPT = 2000;

  const watch = {state: 'loading', name: null, speed: 1, paused: false, over: false,
                 stopped: false, status: null, refusal: null, startedAt: null, screens: []};
  host.stats.watch = watch;

  const style = document.createElement('style');
  style.textContent =
      'body.watching #break, body.watching #pause, body.watching #save,' +
      ' body.watching #keypad-button { display: none; }' +
      ' body.watching #keypad { visibility: hidden; }' +
      ' #viewer { display: flex; flex-wrap: wrap; justify-content: center; gap: 4px;' +
      ' align-items: center; max-width: 100%; }' +
      ' #viewer[hidden] { display: none; }' +
      ' #viewer button { min-width: 44px; }' +
      ' body.pad #viewer button { min-height: 44px; font-size: 16px; padding: 2px 8px; }' +
      ' #watch-speed { min-width: 2.5em; text-align: center; color: #fff; }';
  document.head.appendChild(style);

  // The viewer's buttons go before Open recording; each sends the key the
  // viewer would press, so that keys and buttons do one thing.
  const box = document.createElement('span');
  box.id = 'viewer';
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', 'Watching a recording');
  box.hidden = true;
  document.getElementById('bar').insertBefore(box, document.getElementById('open'));
  function add(id, label, code, key, title) {
    const b = document.createElement('button');
    b.id = id;
    b.textContent = label;
    b.title = title;
    box.appendChild(b);
    host.button(id, () => host.tap(code, key, false));
    return b;
  }
  const pauseButton = add('watch-pause', 'Pause', 'Space', ' ', 'Pause or go on (Space)');
  pauseButton.setAttribute('aria-pressed', 'false');
  add('watch-slower', 'Slower', 'ArrowLeft', 'ArrowLeft', 'Half as fast (- or Left)');
  const speed = document.createElement('span');
  speed.id = 'watch-speed';
  speed.setAttribute('role', 'status');
  speed.setAttribute('aria-label', 'speed');
  box.appendChild(speed);
  add('watch-faster', 'Faster', 'ArrowRight', 'ArrowRight', 'Twice as fast, up to 8x (+ or Right)');
  add('watch-stop', 'Stop', 'Escape', 'Escape', 'Stop watching (Esc)');

  function shown() {
    speed.textContent = watch.over ? 'end' : watch.speed + 'x';
    speed.title = watch.over ? 'The recording is over: Stop leaves it' : 'Playing at ' +
        watch.speed + ' times its pace';
    pauseButton.textContent = watch.paused ? 'Resume' : 'Pause';
    pauseButton.setAttribute('aria-pressed', String(watch.paused));
  }

  // The page's calls, with what the viewer's program adds: the recording's
  // bytes, and the pace it plays at.
  const page = Object.create(host.page);
  page.recording = null;
  page.pace = (s, paused, over, stopped) => {
    Object.assign(watch, {speed: s, paused, over, stopped: watch.stopped || stopped});
    shown();
  };
  page.text = (s) => {
    if (watch.startedAt !== null) {
      watch.screens.push({ms: performance.now() - watch.startedAt, text: s});
      if (watch.screens.length > SCREENS_KEPT) watch.screens.shift();
    }
    host.page.text(s);
  };

  const ready = new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = 'vokar-watch.js';
    s.onload = () => {
      if (typeof createVokarWatch !== 'function') {
        reject(new Error('vokar-watch.js did not load'));
        return;
      }
      createVokarWatch({page, print: (t) => console.log(t), printErr: (t) => console.warn(t),
                        onAbort: (what) => reject(new Error(String(what)))}).then(resolve, reject);
    };
    s.onerror = () => reject(new Error('vokar-watch.js did not load'));
    document.head.appendChild(s);
  });

  function refuse(name, why) {
    watch.state = 'refused';
    watch.refusal = why;
    host.notice.textContent = 'Cannot watch ' + name + ': ' + why;
    host.notice.hidden = false;
  }

  function recordedEnd(status) {
    if (watch.stopped) return 'You stopped watching the recording.';
    return 'The recording has ended: its game ' +
        (status === 130 ? 'was stopped by Ctrl+Break (status 130).' :
         'ended with status ' + status + '.');
  }

  // One file at a time: a file opened while the last is being read waits.
  async function watchOne(file) {
    host.notice.hidden = true;
    watch.name = file.name;
    watch.refusal = null;
    if (file.size > MAX_BYTES) {
      refuse(file.name, 'it is ' + Math.round(file.size / 1048576) +
             ' MB, far too large for a recording');
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      refuse(file.name, 'it cannot be read (' + e.message + ')');
      return;
    }
    let m;
    try {
      m = await ready;
    } catch (e) {
      refuse(file.name, 'the viewer did not start (' + e.message + ')');
      return;
    }
    // The whole file is read before anything stops or plays: a faulty one
    // leaves the game as it was.
    page.recording = bytes;
    // Called straight, as it may be while a recording plays (ccall would wait
    // for that one's end, and take it for its own).
    const why = m.UTF8ToString(m._vokar_watch_open());
    page.recording = null;
    if (why) {
      refuse(file.name, why);
      return;
    }
    await host.stopRunning();
    Object.assign(watch, {state: 'watching', speed: 1, paused: false, over: false, stopped: false,
                          status: null, screens: [], startedAt: performance.now()});
    shown();
    box.hidden = false;
    document.body.classList.add('watching');
    host.layout();  // the strip has grown
    host.run(() => m.ccall('vokar_watch', 'number', [], [], {async: true}), (status) => {
      watch.status = status;
      return recordedEnd(status);
    }).then(() => {
      document.body.classList.remove('watching');
      box.hidden = true;
      host.layout();
      if (watch.state === 'watching') watch.state = watch.stopped ? 'stopped' : 'ended';
      host.backToGame();
    });
    // (Its end is not awaited: the next file may stop it.)
  }
  let queue = Promise.resolve();
  return {
    open(file) {
      queue = queue.then(() => watchOne(file)).catch((e) => refuse(file.name, String(e)));
      return queue;
    },
  };
}
