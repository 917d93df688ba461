// The audio worklet's square wave, run under node with the few globals an
// AudioWorkletGlobalScope gives: a tune's changes placed on their exact
// samples, each note at its pitch, steps that never overshoot, edges spread
// over two samples, silence (and no offset) at rest, the beep,
// and a late change applied at once and logged as late.
//   node worklet_test.js tone-worklet.js
'use strict';
const fs = require('fs');
const vm = require('vm');

const CLOCKS = 1193182;
let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

function load(rate) {
  let Processor = null;
  const posted = [];
  const scope = {
    sampleRate: rate, currentFrame: 0, Math, Infinity, console,
    AudioWorkletProcessor: class { constructor() { this.port = {postMessage: (m) => posted.push(m)}; } },
    registerProcessor: (name, cls) => { Processor = cls; },
  };
  vm.createContext(scope);
  vm.runInContext(fs.readFileSync(process.argv[2], 'utf8'), scope);
  const p = new Processor();
  let seq = 0;
  return {
    send(m) { m.seq = ++seq; p.port.onmessage({data: m}); },
    // Renders `n` samples in blocks of 128, as the audio thread does.
    render(n) {
      const out = new Float32Array(n);
      for (let done = 0; done < n; done += 128) {
        const block = new Float32Array(Math.min(128, n - done));
        p.process([], [[block]]);
        out.set(block, done);
        scope.currentFrame += block.length;
      }
      return out;
    },
    log() { p.port.onmessage({data: {type: 'log', id: 1, seq}}); return posted.pop(); },
  };
}

for (const rate of [48000, 44100]) {
  const w = load(rate);
  // Two notes and a gap: 784 Hz for 262 ticks, 659 Hz for 130, silence 37.
  const items = [[1521, 262], [1810, 130], [0, 37]];
  w.send({type: 'start', at: 0});
  let tick = 1;
  for (const [divisor, ticks] of items) {
    w.send({type: 'change', tick, divisor, ticks, item: true, last: false});
    tick += ticks;
  }
  w.send({type: 'change', tick, divisor: 0, ticks: 0, item: false, last: true});
  const out = w.render(rate * 2);
  const log = w.log();
  const run = log.runs[0].start;
  let k = 1;
  let exact = log.items.length === items.length;
  const starts = [];
  for (let i = 0; i < log.items.length; ++i) {
    const want = run + Math.floor(k * 2048 * rate / CLOCKS);
    exact = exact && log.items[i].frame === want && !log.items[i].late;
    starts.push(want);
    k += items[i][1];
  }
  const end = run + Math.floor(k * 2048 * rate / CLOCKS);
  check(exact, rate + ' Hz: every item on its exact sample');
  check(out.slice(0, run).every((v) => v === 0), rate + ' Hz: silence before the tune');

  // Pitch: rising zero crossings over the middle of each note.
  for (let i = 0; i < 2; ++i) {
    const from = starts[i] + 200, to = starts[i + 1] - 200;
    let first = -1, last = -1, count = 0;
    for (let s = from; s < to; ++s) {
      if (out[s - 1] < 0 && out[s] >= 0) {
        if (first < 0) first = s; else count++;
        last = s;
      }
    }
    const hz = count * rate / (last - first);
    const want = CLOCKS / items[i][0];
    check(Math.abs(hz - want) / want < 0.002,
          rate + ' Hz: note ' + (i + 1) + ' sounds at ' + hz.toFixed(1) + ' Hz (' + want.toFixed(1) + ')');
  }
  const peak = out.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  check(peak > 0.08 && peak <= 0.09 + 1e-6, rate + ' Hz: steps never overshoot the level (peak ' +
        peak.toFixed(4) + ')');
  // Band-limited: no sample jumps by the whole step; a naive square wave's
  // edges jump 2 x 0.09 within one sample.
  let worst = 0;
  for (let s = run + 1; s < starts[2]; ++s) worst = Math.max(worst, Math.abs(out[s] - out[s - 1]));
  check(worst < 0.18 * 0.99 && worst > 0.05, rate + ' Hz: edges spread over two samples (largest step ' +
        worst.toFixed(4) + ')');
  check(out.slice(starts[2] + 2).every((v) => v === 0) && end > starts[2],
        rate + ' Hz: silent and at rest from the gap on');

  // The beep: 800 Hz for a quarter second, starting at once.
  w.send({type: 'beep'});
  const beep = w.render(Math.floor(rate / 2));
  let crossings = 0;
  for (let s = 1; s < Math.floor(rate / 4) - 2; ++s) if (beep[s - 1] < 0 && beep[s] >= 0) crossings++;
  check(Math.abs(crossings - 200) <= 2, rate + ' Hz: the beep sounds 800 Hz for a quarter second (' +
        crossings + ' cycles)');
  check(beep.slice(Math.floor(rate / 4) + 2).every((v) => v === 0), rate + ' Hz: then silence');

  // A change that comes after its sample has passed is played at once, marked late.
  w.send({type: 'start', at: 10000});
  w.render(rate); // the run is anchored and its first tick passes with nothing to play
  w.send({type: 'change', tick: 1, divisor: 1521, ticks: 10, item: true, last: false});
  w.render(256);
  const late = w.log().items.pop();
  check(late.late && late.frame > late.run, rate + ' Hz: a late change is played at once and logged late');
}
console.log('worklet test: ' + (failures ? failures + ' failed' : 'passed'));
process.exit(failures ? 1 : 0);
