#include "engine/limiter.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

float fromDb(float db) {
  return std::pow(10.0f, db / 20);
}

}  // namespace

SoftLimiter::SoftLimiter(int rate, int channels, Settings s)
    : channels_(std::max(1, channels)),
      threshold_(fromDb(std::min(s.thresholdDb, s.ceilingDb - 0.1f))),
      ceiling_(fromDb(s.ceilingDb)),
      input_(fromDb(s.inputGainDb)),
      release_(std::exp(-1.0f / (std::max(1e-3f, s.releaseSeconds) * float(std::max(1, rate))))) {}

float SoftLimiter::curve(float level) const {
  if (level <= threshold_) return level;
  // The curve nears a bound a hair under the ceiling, so rounding never reaches the ceiling.
  const float top = ceiling_ * 0.998f;
  const float room = top - threshold_;
  if (room <= 0) return top;
  // Slope 1 at the threshold, the bound only in the limit.
  return threshold_ + room * -std::expm1(-(level - threshold_) / room);
}

void SoftLimiter::process(float* samples, size_t frames) {
  for (size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * size_t(channels_);
    float peak = 0;
    for (int c = 0; c < channels_; ++c) {
      float& x = frame[c];
      x = std::isfinite(x) ? x * input_ : 0.0f;
      peak = std::max(peak, std::fabs(x));
    }
    envelope_ = std::max(peak, envelope_ * release_);
    gain_ = envelope_ > threshold_ ? curve(envelope_) / envelope_ : 1.0f;
    if (gain_ != 1.0f)
      for (int c = 0; c < channels_; ++c) frame[c] *= gain_;
  }
}

}  // namespace hh
