// SPDX-License-Identifier: MIT
// The audio worklet's square wave, run under node with the few globals an
// AudioWorkletGlobalScope gives: a tune's changes placed on their exact
// samples, each note at its pitch, steps that never overshoot, edges spread
// over two samples, silence (and no offset) at rest, the beep,
// and a late change applied at once and logged as late; beeps that come
// together or during one another each sounding whole, idle said once, and
// the volume's gain.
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

const GAIN = 0.0389;  // about the window's default

function load(rate, gain = GAIN) {
  let Processor = null;
  const posted = [];
  const scope = {
    sampleRate: rate, currentFrame: 0, Math, Infinity, console,
    AudioWorkletProcessor: class { constructor() { this.port = {postMessage: (m) => posted.push(m)}; } },
    registerProcessor: (name, cls) => { Processor = cls; },
  };
  vm.createContext(scope);
  vm.runInContext(fs.readFileSync(process.argv[2], 'utf8'), scope);
  const p = new Processor({processorOptions: {gain}});
  let seq = 0;
  return {
    posted, scope,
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
  check(peak > GAIN * 0.9 && peak <= GAIN + 1e-6, rate + ' Hz: steps never overshoot the level (peak ' +
        peak.toFixed(4) + ')');
  // Band-limited: no sample jumps by the whole step; a naive square wave's
  // edges jump twice the gain within one sample.
  let worst = 0;
  for (let s = run + 1; s < starts[2]; ++s) worst = Math.max(worst, Math.abs(out[s] - out[s - 1]));
  check(worst < 2 * GAIN * 0.99 && worst > GAIN / 2, rate + ' Hz: edges spread over two samples (largest step ' +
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
// Beeps, counted from the samples themselves: a beep is a stretch of sound
// with no silence longer than a cycle of 800 Hz inside it.
function bursts(out, rate) {
  const found = [];
  let from = -1, quiet = 0;
  for (let s = 0; s < out.length; ++s) {
    if (out[s] !== 0) {
      if (from < 0) from = s;
      quiet = 0;
    } else if (from >= 0 && ++quiet > rate / 800) {
      found.push([from, s - quiet + 1]);
      from = -1;
    }
  }
  if (from >= 0) found.push([from, out.length]);
  return found;
}

for (const rate of [48000, 44100]) {
  const quarter = Math.floor(rate / 4);
  const whole = (b) => Math.abs(b[1] - b[0] - quarter) <= 2;
  // name, the beeps' times on the game clock (ms), sent in one go; the
  // starts wanted, in samples from the first
  const cases = [
    ['asked apart, delivered together (a context waking late)', [0, 400, 800, 1200],
     [0, 0.4, 0.8, 1.2].map((t) => Math.round(t * rate))],
    ['asked during one another: each follows the last after a rest', [0, 100],
     [0, quarter + Math.round(0.05 * rate)]],
    ['a held key, 30 a second: those lagging more than 0.6 s are dropped',
     Array.from({length: 15}, (_, i) => i * 33),
     [0, 1, 2, 3].map((i) => i * (quarter + Math.round(0.05 * rate)))],
  ];
  for (const [name, times, want] of cases) {
    const w = load(rate);
    for (const at of times) w.send({type: 'beep', at: 5000 + at});
    const out = w.render(rate * 3);
    const got = bursts(out, rate);
    const starts = got.map((b) => b[0] - got[0][0]);
    const logged = w.log().beeps;
    check(got.length === want.length && got.every(whole) &&
          starts.every((s, i) => Math.abs(s - want[i]) <= 2) &&
          logged.length === want.length && logged.every((b) => b.samples === quarter),
          rate + ' Hz beeps ' + name + ': ' + got.length + ' of a quarter second (' +
          got.map((b) => b[1] - b[0]).join(', ') + ' samples) at ' + starts.join(', '));
  }
  // One beep at a time, the next asked for after the last has ended: each
  // sounds at once.
  {
    const w = load(rate);
    w.send({type: 'beep', at: 0});
    const first = w.render(rate / 2);
    w.send({type: 'beep', at: 500});
    const second = w.render(rate / 2);
    check(bursts(first, rate).length === 1 && bursts(second, rate).length === 1 &&
          bursts(second, rate)[0][0] === 0 && whole(bursts(second, rate)[0]),
          rate + ' Hz: a beep after silence starts with the next sample');
  }
}

// Idle: said once after a second of silence, and again only after something
// has been asked for since (the page suspends the context on it).
{
  const w = load(48000);
  w.send({type: 'beep', at: 0});
  w.render(48000 * 3);
  const idles = () => w.posted.filter((m) => m.type === 'idle');
  const once = idles().length;
  w.send({type: 'wake'});
  w.render(48000 * 2);
  check(once === 1 && idles().length === 2 && idles()[1].seq === 2,
        'idle is said once per quiet spell, with the last message\'s number (' +
        idles().map((m) => m.seq).join(', ') + ')');
}

// The volume: the page sets the gain; 'quiet' silences at once.
{
  const w = load(48000, 0.25);
  w.send({type: 'beep', at: 0});
  const loud = w.render(4800).reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  w.send({type: 'gain', gain: 0.01});
  const soft = w.render(4800).reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  w.send({type: 'quiet'});
  const after = w.render(4800);
  check(Math.abs(loud - 0.25) < 0.01 && Math.abs(soft - 0.01) < 0.001 &&
        after.slice(1).every((v) => v === 0),
        'the gain sets the peak (' + loud.toFixed(3) + ', then ' + soft.toFixed(4) +
        ') and quiet silences the beep at once');
}

console.log('worklet test: ' + (failures ? failures + ' failed' : 'passed'));
process.exit(failures ? 1 : 0);
