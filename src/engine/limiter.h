#pragma once
// The soft limiter on the sound output: whatever sum of voices reaches it leaves below the
// ceiling, and what stays under the threshold passes untouched.
//
// Each frame's loudest channel drives an envelope that follows a peak at once and lets go over
// `releaseSeconds`. Below the threshold the gain is 1; above it the envelope is bent onto a curve
// that rises from the threshold with slope 1 and nears the ceiling without reaching it, and the
// frame is scaled by curve(envelope) / envelope. As the envelope is never below the frame's peak,
// no output sample reaches the ceiling; every channel gets the same gain, so the stereo image
// holds.

#include <cstddef>

namespace hh {

class SoftLimiter {
 public:
  struct Settings {
    float thresholdDb = -6;
    float ceilingDb = -1.2f;
    float releaseSeconds = 0.15f;
    // Applied before limiting: the headroom the mix leaves under full scale.
    float inputGainDb = -3;
  };
  SoftLimiter(int rate, int channels) : SoftLimiter(rate, channels, Settings{}) {}
  SoftLimiter(int rate, int channels, Settings settings);

  // Limits `frames` interleaved frames in place.
  void process(float* samples, size_t frames);
  // The gain of the last frame processed (1 while nothing is limited).
  float gain() const { return gain_; }
  float ceiling() const { return ceiling_; }
  float threshold() const { return threshold_; }
  // The output level for an envelope of `level` (both linear, positive).
  float curve(float level) const;

 private:
  int channels_;
  float threshold_, ceiling_, input_;
  float release_;  // the envelope's factor per frame
  float envelope_ = 0;
  float gain_ = 1;
};

}  // namespace hh
