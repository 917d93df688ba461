// SPDX-License-Identifier: MIT
// The page's sound: the tone changes the game thread sends, drawn as a
// band-limited square wave with every change on its exact sample. Time is
// counted in units of 1 / (2 * sampleRate) timer clocks, so a sample, a timer
// clock, a melody tick and a half period of every divisor are whole numbers
// of units and nothing drifts within a tune.
'use strict';

const CLOCKS_PER_SECOND = 1193182;
const MELODY_TICK_CLOCKS = 2048;
const BEEP_DIVISOR = Math.floor(CLOCKS_PER_SECOND / 800);
// A beep asked for while another sounds follows it after this rest, so each
// is heard as one. One that would come later than this after its time on the
// game's clock is dropped: a held key asks for beeps faster than they sound.
const BEEP_REST_SECONDS = 0.05;
const BEEP_MAX_LAG_SECONDS = 0.6;
const MIN_AUDIBLE_HZ_LIMIT = 20000;
const LOG_LIMIT = 8192;

// floor(a / b) for whole numbers below 2^53, exact where the quotient in
// floating point would round up.
function floorDiv(a, b) {
  let q = Math.floor(a / b);
  while (q * b > a) q--;
  while ((q + 1) * b <= a) q++;
  return q;
}

class Oscillator {
  constructor() { this.reset(); }
  reset() { this.on = false; this.level = 0; this.divisor = 0; this.half = 0; this.next = 0; }
}

class ToneProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    // The peak of one square wave; the page sets it from the volume.
    this.gain = (options && options.processorOptions && options.processorOptions.gain) || 0;
    this.unitsPerSample = 2 * CLOCKS_PER_SECOND;
    this.unitsPerClock = 2 * sampleRate;
    this.unitsPerTick = MELODY_TICK_CLOCKS * this.unitsPerClock;
    this.lead = Math.round(sampleRate * 0.08); // the game thread's lateness it covers
    this.minAudibleDivisor =
        Math.floor(CLOCKS_PER_SECOND / Math.min(MIN_AUDIBLE_HZ_LIMIT, sampleRate / 2)) + 1;
    this.run = null;       // {start, changes: [...] } the tune being played
    this.waiting = [];     // runs whose start is not yet anchored or not yet reached
    this.offset = null;    // audio frame minus game-clock frame, once anchored
    this.tone = new Oscillator();
    this.beep = new Oscillator();
    this.beepLeft = 0;     // samples
    this.beepLength = Math.floor(sampleRate / 4);
    this.beeps = [];       // {start, at}: asked for, not yet sounding
    this.lastBeep = null;  // {start, end, at, due} of the latest beep placed
    this.beepLog = [];
    this.peak = 0;         // the loudest sample at this gain
    this.current = 0;
    this.carry = 0;
    this.idleSince = 0;
    this.idleSent = false;
    this.seen = 0;
    this.log = [];
    this.runs = [];
    this.port.onmessage = (e) => this.message(e.data);
  }

  message(m) {
    this.seen = m.seq;
    this.idleSent = false;
    this.idleSince = currentFrame;
    switch (m.type) {
      case 'start': {
        const run = {startMs: m.at, start: -1, changes: [], ended: false};
        this.waiting.push(run);
        break;
      }
      case 'change': {
        const run = this.waiting.length ? this.waiting[this.waiting.length - 1] : this.run;
        if (!run) break;
        const units = m.tick * this.unitsPerTick;
        run.changes.push({tick: m.tick, units, divisor: m.divisor, item: m.item, ticks: m.ticks,
                          last: m.last});
        break;
      }
      case 'cut':
        this.waiting = [];
        this.run = null;
        this.stopNow(this.tone);
        break;
      case 'beep':
        this.askBeep(m.at, currentFrame);
        break;
      case 'quiet':
        this.waiting = [];
        this.run = null;
        this.beeps = [];
        this.stopNow(this.tone);
        this.stopNow(this.beep);
        break;
      case 'gain':
        this.gain = m.gain;
        this.peak = 0;
        break;
      case 'log':
        this.port.postMessage({type: 'log', id: m.id, rate: sampleRate, runs: this.runs,
                               items: this.log, beeps: this.beepLog, gain: this.gain, peak: this.peak,
                               frame: currentFrame});
        break;
    }
  }

  // Every beep sounds whole. One asked for while another sounds or waits
  // keeps its distance from that one on the game's clock (messages held up
  // by the context's suspend or a busy thread come together, but were asked
  // for apart), and never starts before the other has ended and rested.
  askBeep(at, now) {
    let start = now;
    let due = now;  // where the game's clock puts it
    const last = this.lastBeep;
    if (last && now < last.end) {
      due = last.due + Math.round((at - last.at) * sampleRate / 1000);
      start = Math.max(now, due, last.end + Math.round(BEEP_REST_SECONDS * sampleRate));
      if (start - due > BEEP_MAX_LAG_SECONDS * sampleRate) return;
    }
    this.beeps.push({start, at});
    this.lastBeep = {start, end: start + this.beepLength, at, due};
  }

  startBeep(frame) {
    const b = this.beeps.shift();
    this.beep.on = true;
    this.beep.level = 0;
    this.beep.divisor = BEEP_DIVISOR;
    this.beep.half = BEEP_DIVISOR * (this.unitsPerClock / 2);
    this.beep.next = 0;
    this.beepLeft = this.beepLength;
    this.beepLog.push({start: frame, samples: this.beepLength, at: b.at});
    if (this.beepLog.length > LOG_LIMIT) this.beepLog.shift();
  }

  // A tune's first frame: as far from the last tune's as the game clock says,
  // unless that has already passed or lies too far ahead (the context was
  // suspended, or the clocks drifted): then `lead` from now.
  anchor(run, now) {
    const clockFrame = Math.round(run.startMs * sampleRate / 1000);
    let start = this.offset === null ? -1 : clockFrame + this.offset;
    if (start < now + (this.lead >> 2) || start > now + 2 * this.lead) {
      start = now + this.lead;
      this.offset = start - clockFrame;
    }
    run.start = start;
    this.runs.push({start, startMs: run.startMs});
    if (this.runs.length > LOG_LIMIT) this.runs.shift();
    this.port.postMessage({type: 'anchored', start, startMs: run.startMs, frame: now});
  }

  step(height, at) {
    const d = at / this.unitsPerSample;
    const h = this.gain * height;
    this.current += h * (1 - d) * (1 - d) * 0.5;
    this.carry -= h * d * d * 0.5;
  }

  edge(osc, at) {
    const next = osc.level > 0 ? -1 : 1;
    this.step(next - osc.level, at);
    osc.level = next;
    osc.next += osc.half;
  }

  stop(osc, at) {
    if (!osc.on) return;
    this.step(-osc.level, at);
    osc.reset();
  }

  stopNow(osc) {
    osc.reset();
    this.carry = 0;
  }

  setTone(divisor, at) {
    const osc = this.tone;
    if (divisor < this.minAudibleDivisor) {
      this.stop(osc, at);
      return;
    }
    if (!osc.on) {
      osc.on = true;
      osc.level = 0;
      osc.next = at; // rises at once
    } else if (divisor !== osc.divisor) {
      // The wave goes on from the same point of its cycle at the new pitch.
      osc.next = at + Math.floor((osc.next - at) * divisor / osc.divisor);
    }
    osc.divisor = divisor;
    osc.half = divisor * (this.unitsPerClock / 2);
  }

  // Applies the run's changes that fall inside sample `frame`.
  applyChanges(frame) {
    const run = this.run;
    while (run && run.changes.length) {
      const c = run.changes[0];
      const sample = run.start + floorDiv(c.units, this.unitsPerSample);
      if (sample > frame) break;
      run.changes.shift();
      // A change that came too late is applied at once, and the log shows it.
      const at = sample === frame ? c.units - floorDiv(c.units, this.unitsPerSample) *
          this.unitsPerSample : 0;
      this.setTone(c.divisor, at);
      if (c.item) {
        this.log.push({frame, run: run.start, tick: c.tick, divisor: c.divisor, ticks: c.ticks,
                       late: sample < frame});
        if (this.log.length > LOG_LIMIT) this.log.shift();
      }
      if (c.last) {
        run.ended = true;
      }
    }
    if (run && run.ended && !run.changes.length) this.run = null;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = out.length;
    for (let i = 0; i < n; ++i) {
      const frame = currentFrame + i;
      if (!this.run && this.waiting.length) {
        const next = this.waiting[0];
        if (next.start < 0) this.anchor(next, frame);
        if (frame >= next.start) {
          this.waiting.shift();
          this.run = next;
        }
      }
      this.current = this.carry + this.gain * (this.tone.level + this.beep.level);
      this.carry = 0;
      if (!this.beep.on && this.beeps.length && this.beeps[0].start <= frame) this.startBeep(frame);
      this.applyChanges(frame);
      for (;;) {
        const tTone = this.tone.on ? this.tone.next : Infinity;
        const tBeep = this.beep.on ? this.beep.next : Infinity;
        const t = Math.min(tTone, tBeep);
        if (t >= this.unitsPerSample) break;
        if (t === tTone) this.edge(this.tone, t);
        else this.edge(this.beep, t);
      }
      if (this.tone.on) this.tone.next -= this.unitsPerSample;
      if (this.beep.on) {
        this.beep.next -= this.unitsPerSample;
        if (--this.beepLeft <= 0) this.stop(this.beep, this.unitsPerSample - 1);
      }
      out[i] = this.current;
      if (Math.abs(this.current) > this.peak) this.peak = Math.abs(this.current);
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    // Nothing to play for a second: the page may suspend the context, which
    // then costs nothing while the game waits.
    const busy = this.run || this.waiting.length || this.tone.on || this.beep.on ||
        this.beeps.length;
    if (busy) {
      this.idleSince = currentFrame + n;
    } else if (!this.idleSent && currentFrame + n - this.idleSince >= sampleRate) {
      this.idleSent = true;
      this.port.postMessage({type: 'idle', seq: this.seen});
    }
    return true;
  }
}

registerProcessor('vokar-tone', ToneProcessor);
