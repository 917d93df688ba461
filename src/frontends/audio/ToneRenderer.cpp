// SPDX-License-Identifier: MIT
#include "frontends/audio/ToneRenderer.h"

#include <algorithm>
#include <cmath>

namespace vokar {

namespace {

constexpr std::int64_t kUnitsPerSample = SampleClock::kUnitsPerSample;
// Above this nothing is heard, and a tone near the sample rate would only
// alias into something that is: the silent items' stand-in divisor lies here.
constexpr int kHighestAudibleHz = 20000;
constexpr int kBeepHz = 800;

std::uint16_t minAudibleDivisor(int sampleRate) {
  const int limit = std::min(kHighestAudibleHz, sampleRate / 2);
  return static_cast<std::uint16_t>(kClocksPerSecond / limit + 1);
}

}  // namespace

ToneRenderer::ToneRenderer(int sampleRate, float amplitude)
    : sampleRate_(sampleRate),
      amplitude_(amplitude),
      clock_(sampleRate),
      minAudibleDivisor_(minAudibleDivisor(sampleRate)),
      beepLength_(static_cast<std::int64_t>(sampleRate / 4) * kUnitsPerSample),
      beepDivisor_(static_cast<std::uint16_t>(kClocksPerSecond / kBeepHz)) {}

void ToneRenderer::cut() {
  ticking_ = false;
  tone_ = Oscillator{};
  beep_ = Oscillator{};
  carry_ = 0;
}

void ToneRenderer::render(std::int16_t* out, std::size_t count) {
  const std::uint32_t requests = beepRequests_.load(std::memory_order_acquire);
  if (requests != beepsSeen_) {
    beepsSeen_ = requests;
    // A beep during a beep lengthens it; its wave goes on from where it is.
    if (!beep_.on) {
      beep_.on = true;
      beep_.level = 0;
      beep_.divisor = beepDivisor_;
      beep_.halfPeriod = clock_.halfPeriod(beepDivisor_);
      beep_.nextEdge = kUnitsPerSample;
    }
    beepEnd_ = kUnitsPerSample + beepLength_;
  }
  auto toSample = [](float value) {
    const float scaled = std::nearbyint(value * 32767.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
  };
  for (std::size_t i = 0; i < count;) {
    // Samples with no edge, no tick and nothing left over from the last step
    // all have the same value: they are written in one go.
    const bool mayStart = !ticking_ && ticker_ != nullptr && ticker_->running();
    if (!mayStart && carry_ == 0) {
      const std::int64_t next =
          std::min({ticking_ ? nextTick_ : kNever, tone_.on ? tone_.nextEdge : kNever,
                    beep_.on ? std::min(beep_.nextEdge, beepEnd_) : kNever});
      const std::size_t free =
          next == kNever ? count - i
                         : std::min<std::size_t>(
                               count - i, static_cast<std::size_t>((next - 1) / kUnitsPerSample));
      if (free > 0) {
        std::fill_n(out + i, free,
                    toSample(amplitude_ * static_cast<float>(tone_.level + beep_.level)));
        const std::int64_t passed = static_cast<std::int64_t>(free) * kUnitsPerSample;
        if (ticking_) nextTick_ -= passed;
        if (tone_.on) tone_.nextEdge -= passed;
        if (beep_.on) {
          beep_.nextEdge -= passed;
          beepEnd_ -= passed;
        }
        i += free;
        continue;
      }
    }
    float value = 0;
    renderSample(value);
    out[i++] = toSample(value);
  }
  busy_.store(ticking_ || tone_.on || beep_.on || carry_ != 0, std::memory_order_release);
  beepsRendered_.store(requests, std::memory_order_release);
}

void ToneRenderer::renderSample(float& value) {
  // The player counts its first tick from the moment it is seen running.
  if (!ticking_ && ticker_ != nullptr && ticker_->running()) {
    ticking_ = true;
    nextTick_ = clock_.unitsPerTick();
  }
  current_ = carry_ + amplitude_ * static_cast<float>(tone_.level + beep_.level);
  carry_ = 0;
  // Every event inside (this sample, the next]; a tick before an edge at the
  // same instant, so a new tone takes over that edge.
  for (;;) {
    const std::int64_t tTick = ticking_ ? nextTick_ : kNever;
    const std::int64_t tTone = tone_.on ? tone_.nextEdge : kNever;
    const std::int64_t tBeep = beep_.on ? std::min(beep_.nextEdge, beepEnd_) : kNever;
    const std::int64_t t = std::min({tTick, tTone, tBeep});
    if (t > kUnitsPerSample) break;
    if (t == tTick) {
      tick(t);
    } else if (t == tTone) {
      edge(tone_, t);
    } else if (t == beepEnd_ && beep_.on) {
      stop(beep_, t);
    } else {
      edge(beep_, t);
    }
  }
  if (ticking_) nextTick_ -= kUnitsPerSample;
  if (tone_.on) tone_.nextEdge -= kUnitsPerSample;
  if (beep_.on) {
    beep_.nextEdge -= kUnitsPerSample;
    beepEnd_ -= kUnitsPerSample;
  }
  value = current_;
}

void ToneRenderer::tick(std::int64_t at) {
  ticker_->tick();
  const std::uint16_t divisor = ticker_->output().divisor;
  if (ticker_->running()) {
    nextTick_ += clock_.unitsPerTick();
  } else {
    ticking_ = false;
  }
  setTone(divisor, at);
}

void ToneRenderer::setTone(std::uint16_t divisor, std::int64_t at) {
  if (divisor < minAudibleDivisor_) {
    stop(tone_, at);
    return;
  }
  if (!tone_.on) {
    tone_.on = true;
    tone_.level = 0;
    tone_.nextEdge = at;  // rises at once
  } else if (divisor != tone_.divisor) {
    // The wave goes on from the same point of its cycle at the new pitch, so
    // a change of note is never a click.
    tone_.nextEdge = at + (tone_.nextEdge - at) * divisor / tone_.divisor;
  }
  tone_.divisor = divisor;
  tone_.halfPeriod = clock_.halfPeriod(divisor);
}

void ToneRenderer::edge(Oscillator& osc, std::int64_t at) {
  const int next = osc.level > 0 ? -1 : 1;
  step(next - osc.level, at);
  osc.level = next;
  osc.nextEdge += osc.halfPeriod;
}

void ToneRenderer::stop(Oscillator& osc, std::int64_t at) {
  if (!osc.on) return;
  step(-osc.level, at);
  osc = Oscillator{};
}

void ToneRenderer::step(int height, std::int64_t at) {
  // The step convolved with a two-sample triangle: what the sample before the
  // step gains, the sample after it loses. The curve's midpoint falls on the
  // exact instant of the step.
  const float d = static_cast<float>(at) / static_cast<float>(kUnitsPerSample);
  const float h = amplitude_ * static_cast<float>(height);
  current_ += h * (1.0f - d) * (1.0f - d) * 0.5f;
  carry_ -= h * d * d * 0.5f;
}

}  // namespace vokar
