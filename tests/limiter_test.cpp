// The soft limiter on the sound output: sums of loud voices leave under the ceiling, quiet sound
// passes untouched, and the gain comes back once the loud part has gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/limiter.h"

namespace hh::test {
namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265f;

float dbOf(float x) {
  return 20 * std::log10(x);
}

// Interleaved stereo: a tone of `amplitude` on the left, the same at half on the right.
std::vector<float> tone(float amplitude, float seconds, float hz = 440) {
  std::vector<float> s(size_t(seconds * kRate) * 2);
  for (size_t f = 0; f < s.size() / 2; ++f) {
    const float x = amplitude * std::sin(2 * kPi * hz * float(f) / kRate);
    s[2 * f] = x;
    s[2 * f + 1] = x / 2;
  }
  return s;
}

float peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(SoftLimiterTest, NoSumOfVoicesReachesTheCeiling) {
  // From a quiet tone to six full-scale voices summed in phase (about +16 dBFS).
  for (float db : {-30.0f, -8.0f, -3.0f, 0.0f, 6.0f, 16.0f}) {
    SoftLimiter lim(kRate, 2);
    std::vector<float> s = tone(std::pow(10.0f, db / 20), 0.5f);
    // In blocks of the device's size, as the mixer hands them over.
    for (size_t at = 0; at < s.size(); at += 2048)
      lim.process(s.data() + at, std::min<size_t>(1024, (s.size() - at) / 2));
    EXPECT_LT(peak(s), lim.ceiling()) << db << " dBFS in";
    EXPECT_LT(dbOf(peak(s)), -1.0f) << db << " dBFS in";
    // The left channel is twice the right, after limiting too: one gain for both.
    for (size_t f = 100; f < s.size() / 2; f += 997)
      EXPECT_NEAR(s[2 * f], 2 * s[2 * f + 1], 1e-5f) << db << " frame " << f;
    // What is limited is bent down onto the curve, never squashed under the threshold.
    if (db >= 0) {
      EXPECT_GT(peak(s), lim.threshold()) << db;
    }
  }
}

TEST(SoftLimiterTest, QuietSoundOnlyTakesTheHeadroom) {
  SoftLimiter::Settings set;
  SoftLimiter lim(kRate, 2, set);
  std::vector<float> s = tone(0.5f, 0.25f);  // -6 dBFS in, -9 dBFS after the headroom
  const std::vector<float> in = s;
  lim.process(s.data(), s.size() / 2);
  const float headroom = std::pow(10.0f, set.inputGainDb / 20);
  for (size_t i = 0; i < s.size(); ++i) ASSERT_FLOAT_EQ(s[i], in[i] * headroom) << i;
  EXPECT_EQ(lim.gain(), 1.0f);
}

TEST(SoftLimiterTest, TheGainComesBackAfterALoudBurst) {
  SoftLimiter lim(kRate, 2);
  // 0.2 s at +6 dBFS, then a tone that passes untouched on its own.
  std::vector<float> s = tone(2.0f, 0.2f);
  const std::vector<float> quiet = tone(0.4f, 1.5f);
  s.insert(s.end(), quiet.begin(), quiet.end());
  std::vector<float> gains;
  for (size_t f = 0; f < s.size() / 2; f += 441) {
    lim.process(s.data() + 2 * f, std::min<size_t>(441, s.size() / 2 - f));
    gains.push_back(lim.gain());
  }
  // Every 10 ms: limited through the burst, still held just after it, letting go over the
  // release, and untouched well after.
  EXPECT_LT(gains[10], 0.7f);
  EXPECT_LT(gains[22], gains[40]) << "still held 20 ms after the burst";
  EXPECT_LT(gains[30], 1.0f) << "100 ms after";
  EXPECT_GT(gains[30], gains[19]) << "letting go";
  EXPECT_EQ(gains[100], 1.0f) << "0.8 s after";
  EXPECT_LT(peak(s), lim.ceiling());
}

TEST(SoftLimiterTest, TheCurveRisesSmoothlyToTheCeiling) {
  SoftLimiter lim(kRate, 1);
  float last = 0;
  for (float level = 0.01f; level < 100; level *= 1.05f) {
    const float out = lim.curve(level);
    // Rising up to +12 dBFS; beyond, float precision may flatten it, never past the ceiling.
    if (level < 4) {
      EXPECT_GT(out, last) << level;
    } else {
      EXPECT_GE(out, last) << level;
    }
    EXPECT_LT(out, lim.ceiling()) << level;
    EXPECT_LE(out, level) << level;
    last = out;
  }
  // No corner at the threshold: just above it the output still follows the input.
  const float t = lim.threshold();
  EXPECT_NEAR(lim.curve(t * 1.01f), t * 1.01f, t * 0.001f);
}

TEST(SoftLimiterTest, ABrokenSampleIsSilenced) {
  SoftLimiter lim(kRate, 2);
  std::vector<float> s = {NAN, 0.1f, INFINITY, -INFINITY, 0.1f, 0.1f};
  lim.process(s.data(), 3);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[2], 0.0f);
  EXPECT_EQ(s[3], 0.0f);
  EXPECT_TRUE(std::isfinite(lim.gain()));
  EXPECT_GT(s[5], 0.0f);
}

}  // namespace
}  // namespace hh::test
