// The SDL frontend: letterboxing and pointer mapping, atlas packing, the audio device's silent
// fallback, every catalogued sprite rasterising, full-screen art at half density, preloaded pages
// cut to size, text textures and fonts released, opaque and showing rows of large sprites drawn
// apart with the same pixels, and the pixels of the render demo scene drawn through OpenGL ES (in
// this process and through `honkhaul --demo render --screenshot`).
//
// The window tests need a display; run them under tools/xvfb-test.

#include <gtest/gtest.h>

#if defined(HH_HAVE_SDL)

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/gles/draw_cull.h"
#include "backends/gles/gl.h"
#include "backends/gles/gl_renderer.h"
#include "backends/gles/shelf_packer.h"
#include "backends/gles/sprite_atlas.h"
#include "backends/gles/viewport.h"
#include "backends/sdl/program_cache.h"
#include "backends/sdl/sdl_app.h"
#include "backends/sdl/sdl_assets.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_events.h"
#include "backends/sdl/sdl_ttf_lib.h"
#include "backends/sdl/sprite_cache.h"
#include "backends/sdl/text.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/overlay_draw.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "scenes/render_demo.h"

namespace hh::test {
namespace {

// ---- the view's box and pointer mapping ----

TEST(SdlViewport, FillsEveryShapeFromFourThreeToTwentyOneNine) {
  // One drawable size in pixels and the box the view should get in it. For 1280x1000 a 4:3 box is
  // 1280 * 3 / 4 = 960 high, which leaves 40 rows and so starts at y 20. For 3000x1080 a 21:9 box
  // is 1080 * 21 / 9 = 2520 wide, which leaves 480 columns and so starts at x 240.
  struct Case {
    int dw, dh;
    ViewBox want;
  };
  const Case cases[] = {
      {1920, 1080, {0, 0, 1920, 1080}},    // 16:9
      {1024, 768, {0, 0, 1024, 768}},      // 4:3, the tablet
      {844, 390, {0, 0, 844, 390}},        // 19.5:9, the phone
      {2520, 1080, {0, 0, 2520, 1080}},    // 21:9
      {1280, 1000, {0, 20, 1280, 960}},    // narrower than 4:3: black above and below
      {3000, 1080, {240, 0, 2520, 1080}},  // wider than 21:9: black left and right
      {0, -5, {0, 0, 1, 1}},               // degenerate sizes stay positive
  };
  for (const Case& c : cases) {
    const ViewBox b = expandBox(c.dw, c.dh);
    // Both boxes are compared as four-number vectors, so a failure prints x, y, width and height
    // together instead of the first field that differs.
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.w, b.h}),
              std::vector<int>({c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.dw << "x" << c.dh;
  }
}

TEST(SdlViewport, HighDpiWindowPointsScaleToDrawablePixels) {
  // A 1000x900 window on a 2x screen: drawable 2000x1800, narrower than 4:3, so the view is
  // 2000x1500 with 150 black above and below.
  const ViewBox b = expandBox(2000, 1800);
  // These two are asserted because the mapping below takes the box as input: with a wrong box the
  // expected point would mean nothing.
  ASSERT_EQ(b.w, 2000);
  ASSERT_EQ(b.y, 150);
  // The point is first scaled from window points to drawable pixels, 500 * 2000 / 1000 = 1000 and
  // 450 * 1800 / 900 = 900, and then the box's corner is taken off. The box starts at x 0 and y
  // 150, so the view sees (1000, 750).
  const Vec2 v = windowToView({500, 450}, 1000, 900, 2000, 1800, b);
  EXPECT_FLOAT_EQ(v.x, 1000);
  EXPECT_FLOAT_EQ(v.y, 900 - 150);
}

TEST(SdlViewport, TouchIsNormalisedAcrossTheWindow) {
  // The box is 2520 wide and starts at x 240. A touch at 0.5 is pixel 1500 of 3000, which is 1260
  // in the view; one at 0.05 is pixel 150, which is -90. Touches in a bar are not clamped, so the
  // caller can tell that they fell outside.
  const ViewBox b = expandBox(3000, 1080);
  // The middle of the window is the middle of the view.
  const Vec2 mid = touchToView({0.5f, 0.5f}, 3000, 1080, b);
  EXPECT_FLOAT_EQ(mid.x, 1260);
  EXPECT_FLOAT_EQ(mid.y, 540);
  // A touch in the left bar lands left of the view.
  EXPECT_LT(touchToView({0.05f, 0.5f}, 3000, 1080, b).x, 0);
}

// ---- atlas packing ----

TEST(SdlShelfPacker, PlacesDoNotOverlapAndStayInsideWithGutters) {
  // A 512-pixel page with a gutter of 2 around each sprite. The twelve sizes mix flat and tall
  // ones, so that shelves of different heights have to be opened and shared.
  ShelfPacker p(512, 2);
  std::vector<PackedRect> placed;
  const int sizes[][2] = {{60, 30}, {10, 10}, {100, 50}, {30, 60}, {5, 120}, {70, 20},
                          {40, 40}, {90, 10}, {20, 90},  {33, 17}, {64, 64}, {12, 50}};
  for (auto& s : sizes) {
    auto r = p.insert(s[0], s[1]);
    ASSERT_TRUE(r) << s[0] << "x" << s[1];
    EXPECT_EQ(r->w, s[0]);
    EXPECT_EQ(r->h, s[1]);
    // The returned rectangle is the sprite itself without its gutter. It therefore starts at 2 at
    // the earliest, and must leave 2 more texels before the far edge of the page.
    EXPECT_GE(r->x, 2);
    EXPECT_GE(r->y, 2);
    EXPECT_LE(r->x + r->w + 2, 512);
    EXPECT_LE(r->y + r->h + 2, 512);
    // Compares the new rectangle with those placed before it, so by the end each pair has been
    // checked once. Two rectangles are apart if a gap separates them on at least one axis, which
    // is why the four tests are joined with "or".
    for (const PackedRect& o : placed) {
      // Gutters included: two sprites are at least 4 texels apart.
      const bool apart = r->x + r->w + 4 <= o.x || o.x + o.w + 4 <= r->x ||
                         r->y + r->h + 4 <= o.y || o.y + o.h + 4 <= r->y;
      EXPECT_TRUE(apart) << "overlap at " << r->x << "," << r->y;
    }
    placed.push_back(*r);
  }
}

TEST(SdlShelfPacker, FullPageRefusesAndOversizedNeverFits) {
  // With a gutter of 2 on both sides a 64-pixel page has room for a sprite of 60 at most: 61 + 4 =
  // 65 does not fit even on an empty page. A zero width is refused as well, rather than being
  // given an empty place.
  ShelfPacker p(64, 2);
  EXPECT_FALSE(p.insert(61, 10));
  EXPECT_FALSE(p.insert(0, 10));
  int n = 0;
  while (p.insert(16, 16)) ++n;
  EXPECT_EQ(n, 9);  // 20 px cells, three by three
  // A refused insert must not disturb the packer: asking again after the loop ended on a refusal
  // gets the same answer.
  EXPECT_FALSE(p.insert(16, 16));
}

TEST(SdlAtlas, PremultipliesStraightAlpha) {
  // Two RGBA pixels, one with alpha 128 and one opaque. Colour channels are multiplied by alpha /
  // 255 and rounded: 255 becomes 128, and 128 * 128 / 255 = 64.25 becomes 64. Alpha itself stays,
  // and an opaque pixel comes out as it went in.
  unsigned char px[8] = {255, 128, 0, 128, 10, 20, 30, 255};
  premultiply(px, 2);
  EXPECT_EQ(px[0], 128);
  EXPECT_EQ(px[1], 64);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 128);
  EXPECT_EQ(px[4], 10);
  EXPECT_EQ(px[7], 255);
}

TEST(SdlAtlas, RowBandsAreTheLongestOpaqueRunAndTheRowsThatShow) {
  // Alpha of a 2-pixel-wide image, a pair per row.
  struct Case {
    std::vector<std::pair<int, int>> rows;
    // Both ranges are half open, with last one past the final row. A row is opaque when both of
    // its pixels have alpha 255, so {255, 254} breaks a run, while a single pixel with any alpha
    // above 0 is enough for a row to count as content. An image with no such row, or with no rows,
    // gives {0, 0}.
    RowRange opaque, content;
  };
  const std::vector<Case> cases = {
      {{{255, 255}, {255, 255}, {255, 255}}, {0, 3}, {0, 3}},
      {{{0, 0}, {255, 254}, {128, 255}, {0, 0}}, {0, 0}, {1, 3}},
      {{{0, 255}, {255, 255}, {255, 255}, {255, 0}}, {1, 3}, {0, 4}},
      // The longer of two runs, whichever comes first.
      {{{255, 255}, {0, 0}, {255, 255}, {255, 255}, {1, 255}}, {2, 4}, {0, 5}},
      {{{0, 0}, {255, 255}, {255, 255}, {9, 9}, {255, 255}, {0, 0}}, {1, 3}, {1, 5}},
      {{{0, 0}, {0, 0}}, {0, 0}, {0, 0}},
      {{}, {0, 0}, {0, 0}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Expands the alpha pairs to RGBA bytes with a fixed colour, since the row functions look at
    // alpha. For the case with no rows the vector stays empty and its data pointer may be null, so
    // the functions must read nothing when the height is 0.
    std::vector<unsigned char> px;
    for (auto [a, b] : cases[i].rows)
      for (int alpha : {a, b}) px.insert(px.end(), {10, 20, 30, (unsigned char)alpha});
    const int h = int(cases[i].rows.size());
    const RowRange opaque = opaqueRows(px.data(), 2, h), content = contentRows(px.data(), 2, h);
    EXPECT_EQ(opaque.first, cases[i].opaque.first) << "case " << i;
    EXPECT_EQ(opaque.last, cases[i].opaque.last) << "case " << i;
    EXPECT_EQ(content.first, cases[i].content.first) << "case " << i;
    EXPECT_EQ(content.last, cases[i].content.last) << "case " << i;
  }
}

TEST(SdlAtlas, OpaqueCoreIsTheLargestOpaqueRectangle) {
  // Alpha of each pixel, rows top down ('#' opaque, '+' part way, '.' clear).
  struct Case {
    std::vector<std::string> rows;
    // The expected rectangle as x0, y0, x1, y1, with the far corner exclusive. In the fourth case
    // the bottom row alone has area 5 * 1 = 5 and beats the 2x2 blocks beside the half-clear
    // pixel, which have area 4. Where single pixels tie, the topmost and leftmost one is expected.
    PixelBox core;
  };
  const std::vector<Case> cases = {
      {{"###", "###"}, {0, 0, 3, 2}},
      {{"....", ".##.", ".##.", "...."}, {1, 1, 3, 3}},
      // The wide one beats the tall one; a pixel part way breaks a rectangle.
      {{"#....", "#####", "#####", "#...."}, {0, 1, 5, 3}},
      {{"##+##", "#####"}, {0, 1, 5, 2}},
      {{"#.#", ".#.", "#.#"}, {0, 0, 1, 1}},
      {{"...", "..."}, {0, 0, 0, 0}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<unsigned char> px;
    for (const std::string& row : cases[i].rows)
      for (char c : row)
        px.insert(px.end(), {9, 9, 9, (unsigned char)(c == '#' ? 255 : c == '+' ? 200 : 0)});
    // The width is taken from the first row, so a case needs at least one row and rows of equal
    // length.
    const PixelBox b =
        opaqueCore(px.data(), int(cases[i].rows[0].size()), int(cases[i].rows.size()));
    EXPECT_EQ(b.area(), cases[i].core.area()) << "case " << i;
    // An empty core has no meaningful position, so its corners are not compared.
    if (cases[i].core.area() == 0) continue;
    EXPECT_EQ(b.x0, cases[i].core.x0) << "case " << i;
    EXPECT_EQ(b.y0, cases[i].core.y0) << "case " << i;
    EXPECT_EQ(b.x1, cases[i].core.x1) << "case " << i;
    EXPECT_EQ(b.y1, cases[i].core.y1) << "case " << i;
  }
}

// ---- audio ----

class ScopedEnv {
 public:
  // Copies the old value into a string before setenv runs, because the pointer from getenv may no
  // longer be valid once the variable changes. Declare the object before whatever reads the
  // variable: locals are destroyed in reverse order, so the variable then keeps its value until
  // that reader is gone.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  // A variable that was not set before is removed again rather than left empty, since code that
  // reads it can tell the two apart.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // The name is kept as a pointer and used again in the destructor, so it must outlive the object.
  // The string literals passed in these tests do.
  const char* name_;
  std::string old_;
  // Tells a variable that was set to an empty string from one that was not set at all; old_ is
  // empty in both cases.
  bool had_ = false;
};

TEST(SdlAudioDevice, NoDeviceFallsBackToSilence) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  // Capturing starts before the audio object is made, because the message about the missing device
  // is expected from its constructor.
  LogCapture log;
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio");
  EXPECT_TRUE(audio.silent());
  // Without a device a play request is answered with -1 instead of a voice id. The calls after it
  // use -1 and ids that were not handed out, and must do nothing: game code may stop or fade a
  // voice without first asking whether it got one.
  EXPECT_EQ(audio.play({"horn", 1, false}, 1, false), -1);
  audio.stop(-1);
  audio.stop(12345);
  audio.setVolume(3, 0.5f);
  std::vector<std::string> lines;
  // Collects the lines that mention audio and compares the whole list, so a second message, for
  // example one for the refused play or for the unknown ids, would fail the test as much as a
  // missing one.
  for (const LogLine& l : log.lines())
    if (l.text.find("audio") != std::string::npos) lines.push_back(l.text);
  EXPECT_EQ(lines, std::vector<std::string>{"no audio device: playing silent"});
}

TEST(SdlAudioDevice, VoicesOverlapLoopAndStop) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio");
  if (audio.silent()) GTEST_SKIP() << "the dummy audio driver is not available";
  const int a = audio.play({"horn", 1, false}, 1, false);
  // The second argument is the volume. This voice asks for 2.5 and the loop below for -1, both
  // outside 0 to 1, and each must still be given a valid id and count as playing.
  const int b = audio.play({"horn", 1, false}, 2.5f, false);
  const int loop = audio.play({"engine_idle", 1, true}, -1, true);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_GT(loop, 0);
  EXPECT_NE(a, b);
  EXPECT_TRUE(audio.playing(a));
  EXPECT_TRUE(audio.playing(b));
  EXPECT_TRUE(audio.playing(loop));
  // Two voices play the same clip, so stopping has to go by the voice id and not by the clip: the
  // other horn goes on.
  audio.stop(a);
  EXPECT_FALSE(audio.playing(a));
  EXPECT_TRUE(audio.playing(b));
  // Stopping a voice that has already been stopped is allowed and must not touch another voice
  // that may have taken over its place.
  audio.stop(a);
  audio.stop(loop);
  EXPECT_FALSE(audio.playing(loop));
}

TEST(SdlAudioDevice, MusicStreamsOneAtATimeBesideTheChannels) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio");
  if (audio.silent()) GTEST_SKIP() << "the dummy audio driver is not available";
  // The last argument marks a loop and the music clips go to a stream of their own. The horn
  // played next must therefore sound beside the music instead of replacing it.
  const int first = audio.play({"music_bg1", 24, true}, 0.5f, true);
  const int horn = audio.play({"horn", 1, false}, 1, false);
  ASSERT_GT(first, 0);
  ASSERT_GT(horn, 0);
  EXPECT_TRUE(audio.playing(first));
  EXPECT_TRUE(audio.playing(horn));
  // The next music takes the stream over; stopping the old voice leaves the new one playing.
  const int second = audio.play({"music_bg2", 27, true}, 0.5f, true);
  ASSERT_GT(second, 0);
  // The stream is reused but the id is not. That is what lets the late stop of the first id
  // further down be recognised as out of date.
  EXPECT_NE(second, first);
  EXPECT_FALSE(audio.playing(first));
  audio.stop(first);
  EXPECT_TRUE(audio.playing(second));
  EXPECT_TRUE(audio.playing(horn));
  audio.setVolume(second, 0.2f);
  audio.stop(second);
  EXPECT_FALSE(audio.playing(second));
  EXPECT_TRUE(audio.playing(horn));
}

TEST(SdlAudioDevice, EverythingAtOnceAtFullVolumeStaysUnderMinusOneDbfs) {
  // The disk driver writes what the device would sound, at the pace it would.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("hh_mix_" + std::to_string(getpid()) + ".raw"))
          .string();
  std::vector<float> out;
  {
    // The inner block matters: the audio object is destroyed at its end, which closes the device
    // and completes the file before it is read below. The two variables are declared first so that
    // they are still set while the device is open.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv where("SDL_DISKAUDIOFILE", file.c_str());
    SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio");
    if (audio.silent()) GTEST_SKIP() << "the disk audio driver is not available";
    // More than the game ever plays at once: the music, every engine and water loop, the rain,
    // and a voice line over horns and a jingle, all at full volume.
    audio.play({"music_bg1", 24, true}, 1, true);
    for (const char* loop : {"engine_drive", "engine_idle", "pump", "spray", "rain", "grinder"})
      audio.play({loop, 2, true}, 1, true);
    for (int i = 0; i < 4; ++i) audio.play({"horn", 1, false}, 1, false);
    audio.play({"win", 2, false}, 1, false);
    audio.play({"voice_fuel1", 1.5f, false}, 1, false);
    // The calls above return at once and the mixing runs on the audio thread, so the test has to
    // wait while sound is written. At the pace of a real device this gives about 0.7 seconds of
    // output.
    SDL_Delay(700);
  }
  std::ifstream in(file, std::ios::binary);
  // Opens the raw samples, goes to the end to learn the size, and returns to the start to read
  // them. The file has no header, so its length divided by the size of a float is the number of
  // samples, with left and right counted separately.
  in.seekg(0, std::ios::end);
  out.resize(size_t(in.tellg()) / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
  // The samples are in memory by now. Removing the file before the assertions means a failing one
  // does not leave it behind.
  std::filesystem::remove(file);
  // At 44100 frames a second in stereo, 22050 samples are 11025 frames, or a quarter of a second.
  // The bound is well below the time waited so that a slow start of the device does not fail the
  // test.
  ASSERT_GT(out.size(), 44100u / 2) << "a quarter of a second of stereo at least";
  float peak = 0;
  for (float x : out) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.3f) << "the sum is loud: the limiter has work to do";
  // Minus one decibel of full scale is 10 to the power -1/20, about 0.891. The lower bound above
  // keeps this check meaningful, since a silent recording would pass it too.
  EXPECT_LT(peak, std::pow(10.0f, -1.0f / 20)) << "peak " << 20 * std::log10(peak) << " dBFS";
}

TEST(SdlAudioDevice, VoicesPlayedBeforeTheDeviceOpensStartWhenItDoes) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // With OnOpen the constructor does not open the device. Until open is called the object reports
  // itself silent but still accepts voices and hands out ids, unlike one whose device failed,
  // which answers -1.
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio", 32, SdlAudio::Start::OnOpen);
  EXPECT_TRUE(audio.silent());
  const int horn = audio.play({"horn", 1, false}, 1, false);
  const int dropped = audio.play({"horn", 1, false}, 1, false);
  const int loop = audio.play({"engine_idle", 1, true}, 0.5f, true);
  const int music = audio.play({"music_bg1", 24, true}, 0.5f, true);
  EXPECT_GT(horn, 0);
  // Ids are handed out in rising order even while nothing can sound, so the caller can keep them
  // and use them after the device has opened.
  EXPECT_GT(dropped, horn);
  EXPECT_GT(loop, dropped);
  EXPECT_GT(music, loop);
  // A waiting voice counts as playing. Otherwise a caller that polls would take it for finished
  // and might start it a second time.
  EXPECT_TRUE(audio.playing(horn));
  // Stopping a waiting voice takes it out of the queue, and the volume change below is made while
  // its voice waits as well. Both requests arrive before there is a channel they could act on.
  audio.stop(dropped);
  EXPECT_FALSE(audio.playing(dropped));
  audio.setVolume(loop, 0.2f);
  audio.open();
  if (audio.silent()) GTEST_SKIP() << "the dummy audio driver is not available";
  // Each waiting voice sounds under the id it was given; the stopped one never starts.
  EXPECT_TRUE(audio.playing(horn));
  EXPECT_TRUE(audio.playing(loop));
  EXPECT_TRUE(audio.playing(music));
  EXPECT_FALSE(audio.playing(dropped));
  const int later = audio.play({"horn", 1, false}, 1, false);
  // The numbering goes on after the device opens. If it started afresh, a new voice could get the
  // id of one that waited and a stop would hit the wrong sound.
  EXPECT_GT(later, music);
  audio.stop(loop);
  EXPECT_FALSE(audio.playing(loop));
  EXPECT_TRUE(audio.playing(music));
  // Opening a second time must change nothing: the voices that sound now are not restarted or cut
  // off.
  audio.open();
  EXPECT_TRUE(audio.playing(music));
}

TEST(SdlAudioDevice, VoicesWaitingForADeviceThatNeverOpensAreDropped) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture log;
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio", 32, SdlAudio::Start::OnOpen);
  const int waiting = audio.play({"horn", 1, false}, 1, false);
  EXPECT_GT(waiting, 0);
  // The driver name is unknown to SDL, so opening fails. The waiting voices can then no longer
  // start, and they stop counting as playing; otherwise code waiting for one to end would wait for
  // ever.
  audio.open();
  EXPECT_TRUE(audio.silent());
  EXPECT_FALSE(audio.playing(waiting));
  // After a failed open new requests are refused with -1 instead of being queued for another
  // attempt, and stopping the old id stays harmless.
  EXPECT_EQ(audio.play({"horn", 1, false}, 1, false), -1);
  audio.stop(waiting);
}

TEST(SdlAudioDevice, UnknownClipPlaysNothing) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio");
  if (audio.silent()) GTEST_SKIP() << "the dummy audio driver is not available";
  LogCapture log;
  EXPECT_EQ(audio.play({"no_such_clip", 1, false}, 1, false), -1);
  EXPECT_EQ(audio.play({"no_such_clip", 1, false}, 1, false), -1);
  int lines = 0;
  // The comparison gives 0 or 1, so this counts the lines that name the clip. Two failed plays are
  // expected to log one line, which keeps a sound that is asked for in each frame from flooding
  // the log.
  for (const LogLine& l : log.lines()) lines += l.text.find("no_such_clip") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(SdlAudioDevice, DecodedClipsStayWithinABudgetAndSoundingOnesAreKept) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudio audio(HH_SOURCE_ASSET_DIR "/audio");
  if (audio.silent()) GTEST_SKIP() << "the dummy audio driver is not available";
  // This loop is held for the whole test. Its decoded samples are in use, so they must survive
  // while other clips are let go to stay within the budget.
  const int loop = audio.play({"engine_idle", 1, true}, 1, true);
  ASSERT_GT(loop, 0);
  std::vector<std::string> clips;
  // Gathers the clips to be played in turn. Files starting with music_ are left out because music
  // is streamed and not decoded whole, and engine_idle because the loop above already holds it.
  for (const auto& e : std::filesystem::directory_iterator(HH_SOURCE_ASSET_DIR "/audio"))
    if (e.path().extension() == ".ogg" && e.path().stem().string().rfind("music_", 0) != 0 &&
        e.path().stem() != "engine_idle")
      clips.push_back(e.path().stem().string());
  // A directory iterator gives no particular order. Sorting makes each run fill the budget in the
  // same sequence.
  std::sort(clips.begin(), clips.end());
  size_t most = 0, played = 0;
  for (const std::string& id : clips) {
    const int v = audio.play({id, 1, false}, 1, false);
    if (v <= 0) continue;
    ++played;
    // The voice is stopped at once so that its clip is no longer in use and may be let go when a
    // later one needs the room. Without this the sounding clips could hold more than the budget
    // allows.
    audio.stop(v);
    most = std::max(most, audio.decodedBytes());
    EXPECT_LE(audio.decodedBytes(), SdlAudio::kDecodedBudget) << id;
  }
  // The clips were enough to fill the budget, so some were let go on the way.
  EXPECT_GT(played, 20u);
  // Reaching three quarters of the budget shows that the clips really pressed against it. With a
  // few short clips the limit above would hold without anything ever being let go.
  EXPECT_GT(most, SdlAudio::kDecodedBudget * 3 / 4);
  // The loop sounded throughout; a clip let go plays again.
  EXPECT_TRUE(audio.playing(loop));
  // The first clip of the list was played longest ago, which makes it the likeliest to have been
  // let go. It has to be decoded again here and still give a voice.
  const int again = audio.play({clips.front(), 1, false}, 1, false);
  EXPECT_GT(again, 0);
  EXPECT_TRUE(audio.playing(again));
  EXPECT_TRUE(audio.playing(loop));
  // A new music takes over the stream and the one before is let go; it opens again when played.
  const int first = audio.play({"music_bg1", 24, true}, 0.5f, true);
  const int second = audio.play({"music_bg2", 27, true}, 0.5f, true);
  const int back = audio.play({"music_bg1", 24, true}, 0.5f, true);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_GT(back, 0);
  EXPECT_TRUE(audio.playing(back));
  EXPECT_FALSE(audio.playing(second));
}

// ---- asset reads ----

TEST(SdlAssets, ReaderGivesTheFilesBytesAndFailsSoundly) {
  // The SDL reader is checked against the plain file reader, so the expected bytes come from the
  // same files and need no copy in the test. One file is text and the other binary, which would
  // show a conversion of line ends or a cut at a zero byte.
  const auto sdl = makeSdlAssetReader();
  const auto plain = makeFileAssetReader();
  std::string why;
  for (const char* file : {"/sprites/manifest.json", "/fonts/Comfortaa-Bold.ttf"}) {
    const std::string path = std::string(HH_SOURCE_ASSET_DIR) + file;
    const auto got = sdl->read(path, why);
    ASSERT_TRUE(got.has_value()) << path << ": " << why;
    EXPECT_EQ(*got, plain->read(path, why).value()) << path;
    EXPECT_TRUE(sdl->exists(path));
  }
  const std::string missing = std::string(HH_SOURCE_ASSET_DIR) + "/no/such.json";
  // The message is emptied first, so the check below proves that this failed read filled it and
  // not an earlier one.
  why.clear();
  EXPECT_FALSE(sdl->read(missing, why).has_value());
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(sdl->exists(missing));
}

TEST(SdlAssets, MissingFontDrawsNoTextAndIsLoggedOnce) {
  // The text cache reads its font through the installed asset reader, so the reader has to be in
  // place before the cache is used. It is taken out again at the end because it is installed
  // globally and would otherwise stay for later tests.
  Assets::install(makeSdlAssetReader());
  LogCapture log;
  {
    TextCache cache(HH_SOURCE_ASSET_DIR "/fonts/NoSuchFont.ttf");
    // Two sizes mean two attempts to open the same missing file, yet one error line is expected.
    // No GL context exists in this test, so the cache has to give up before it makes a texture.
    EXPECT_EQ(cache.get("Honk", 32, 0, 1), nullptr);
    EXPECT_EQ(cache.get("Haul", 48, 0, 1), nullptr);
    EXPECT_EQ(cache.fontCount(), 0u);
  }
  // Runs after the block above has destroyed the cache, because fonts have to be closed before the
  // SDL_ttf library is shut down.
  stopTtfLib();
  Assets::install(nullptr);
  int lines = 0;
  for (const LogLine& l : log.lines())
    lines += l.level == LogLevel::Error && l.text.find("NoSuchFont") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// ---- app events ----

TEST(SdlEvents, LifecycleBackAndGraphicsEventsMapToTheirNotices) {
  // The three helpers start from a zeroed event and fill in just the fields their kind uses.
  // Nothing is pushed to the queue and SDL is not started: the mapping is tested as a plain
  // function of the event.
  auto of = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  auto window = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  };
  auto key = [](SDL_Keycode sym, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  };
  // Going to the background and coming back each send two SDL events, and one of each pair is
  // mapped: the earlier one for pausing, while the app may still act, and the later one for
  // resuming, when it is in front again. Mapping both would notify the game twice. A repeating
  // Escape is dropped so that holding the key goes back one step and not several.
  const struct {
    const char* what;
    SDL_Event event;
    AppEvent want;
  } cases[] = {
      {"will enter background", of(SDL_APP_WILLENTERBACKGROUND), AppEvent::Pause},
      {"did enter background", of(SDL_APP_DIDENTERBACKGROUND), AppEvent::None},
      {"will enter foreground", of(SDL_APP_WILLENTERFOREGROUND), AppEvent::None},
      {"did enter foreground", of(SDL_APP_DIDENTERFOREGROUND), AppEvent::Resume},
      {"low memory", of(SDL_APP_LOWMEMORY), AppEvent::LowMemory},
      {"terminating", of(SDL_APP_TERMINATING), AppEvent::Terminate},
      {"device reset", of(SDL_RENDER_DEVICE_RESET), AppEvent::ContextReset},
      {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), AppEvent::Focus},
      {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), AppEvent::Blur},
      {"resized", window(SDL_WINDOWEVENT_SIZE_CHANGED), AppEvent::None},
      {"android back", key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), AppEvent::Back},
      {"escape", key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), AppEvent::Back},
      {"held escape repeating", key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 1), AppEvent::None},
      {"F8", key(SDLK_F8, SDL_SCANCODE_F8), AppEvent::LoseContext},
      {"F11", key(SDLK_F11, SDL_SCANCODE_F11), AppEvent::None},
      {"quit", of(SDL_QUIT), AppEvent::None},
  };
  for (const auto& c : cases) EXPECT_EQ(appEventOf(c.event), c.want) << c.what;
}

// ---- what a draw list shows ----

TEST(SdlDrawCull, OnlyAnOpaqueSolidOverTheWholeScreenHidesWhatIsBelow) {
  // Asks whether an item hides a 1280x720 screen completely. A wrong yes would make the renderer
  // skip things that can be seen, so each doubtful case has to answer no.
  auto covers = [](DrawItem it) { return coversScreen(it, 1280, 720); };
  const DrawItem full = screenQuad(rectAt(0, 0, 1280, 720), {0.2f, 0.3f, 0.4f, 1});
  EXPECT_TRUE(covers(full));
  EXPECT_TRUE(covers(screenQuad(rectAt(-10, -10, 1300, 740), {0, 0, 0, 1})));
  EXPECT_FALSE(covers(screenQuad(rectAt(0, 0, 1280, 720), {0, 0, 0, 0.99f})));
  // Moved right by one pixel, the rectangle leaves column 0 uncovered; the next one is a row short
  // at the bottom. A single uncovered line is enough to refuse, while the larger rectangle above
  // is accepted.
  EXPECT_FALSE(covers(screenQuad(rectAt(1, 0, 1280, 720), {0, 0, 0, 1})));
  EXPECT_FALSE(covers(screenQuad(rectAt(0, 0, 1280, 719), {0, 0, 0, 1})));
  // An item with a sprite is refused whatever its size, since its picture may have clear pixels
  // that its rectangle does not tell of.
  EXPECT_FALSE(covers(screenQuad(rectAt(0, 0, 1280, 720), {0, 0, 0, 1}, "ui/curtain_piece")));
  DrawItem world = full;
  // The same numbers in world space mean units and not pixels, so they say nothing about covering
  // the screen.
  world.screenSpace = false;
  EXPECT_FALSE(covers(world));
  DrawItem turned = full;
  // A non-zero b slants the quad, and its edges no longer lie along the screen's edges.
  turned.quad.transform.b = 0.1f;
  EXPECT_FALSE(covers(turned));

  DrawList list;
  list.screenWidth = 1280;
  list.screenHeight = 720;
  EXPECT_EQ(firstShownItem(list), 0u);
  const DrawItem small = screenQuad(rectAt(10, 10, 20, 20), {1, 0, 0, 1});
  // Two full covers lie at positions 1 and 3. The later one hides the earlier, so drawing can
  // start at 3, and the small item after it is still drawn. With no cover in the list, or with an
  // empty list, the answer is 0 and nothing is skipped.
  list.items = {small, full, small, full, small};
  EXPECT_EQ(firstShownItem(list), 3u);
  list.items = {small, small};
  EXPECT_EQ(firstShownItem(list), 0u);
}

TEST(SdlDrawCull, ListsLookTheSameWhenWhatShowsIsTheSame) {
  DrawList shown;
  shown.screenWidth = 1280;
  shown.screenHeight = 720;
  const DrawItem splash = screenQuad(rectAt(0, 0, 1280, 720), {1, 0.8f, 0.3f, 1});
  const DrawItem title = screenQuad(rectAt(100, 100, 50, 50), {0, 0, 1, 1});
  DrawItem train;
  train.quad.sprite = "train/train_engine";
  // A sprite, a solid splash over the whole screen, and a small square on top. Changes to item 0
  // cannot be seen, while changes to items 1 and 2 can.
  shown.items = {train, splash, title};
  struct Case {
    const char* what;
    // Edits a copy of the list. The case that puts one more item under the splash shifts the
    // others by one place, so the comparison has to start at the first shown item of each list and
    // not at equal indices.
    std::function<void(DrawList&)> change;
    bool same;
  };
  const Case cases[] = {
      {"unchanged", [](DrawList&) {}, true},
      {"moved under the splash", [](DrawList& l) { l.items[0].quad.transform.tx += 1; }, true},
      {"more under the splash", [&](DrawList& l) { l.items.insert(l.items.begin(), train); }, true},
      {"moved over the splash", [](DrawList& l) { l.items[2].quad.transform.tx += 1; }, false},
      {"one more over the splash", [&](DrawList& l) { l.items.push_back(title); }, false},
      {"splash fading", [](DrawList& l) { l.items[1].quad.color.a = 0.9f; }, false},
      {"splash gone", [](DrawList& l) { l.items.erase(l.items.begin() + 1); }, false},
      {"another clear", [](DrawList& l) { l.clear.g = 0.5f; }, false},
      {"another view", [](DrawList& l) { l.view.maxX += 1; }, false},
      {"a mask", [](DrawList& l) { l.masks.push_back({}); }, false},
  };
  for (const Case& c : cases) {
    DrawList next = shown;
    c.change(next);
    // Asked in both directions, because the answer must not depend on which of the two lists is
    // the new one.
    EXPECT_EQ(looksSame(next, shown), c.same) << c.what;
    EXPECT_EQ(looksSame(shown, next), c.same) << c.what;
  }
}

// ---- rasterised sprites kept on disk ----

TEST(SdlDrawCull, ChangedAreaHoldsWhereAnItemWasAndIs) {
  // A sprite with its centre at (x, y), w wide and h high: the first and fourth numbers of the
  // transform are the scales and the last two the position.
  auto world = [](float x, float y, float w, float h) {
    DrawItem it;
    it.quad.sprite = "ui/btn_play";
    it.quad.transform = {w, 0, 0, h, x, y};
    return it;
  };
  DrawList before;
  before.screenWidth = 1280, before.screenHeight = 720;
  before.view = {-8, -4.5f, 8, 4.5f};  // 80 view pixels a unit
  before.items = {world(0, 0, 16, 9), world(-4, 0, 1, 1),
                  screenQuad(rectAt(100, 100, 50, 50), {1, 0, 0, 1})};
  struct Case {
    const char* name;
    std::function<void(DrawList&)> change;
    bool some;       // false: all of the view may differ
    PixelRect area;  // when some
  };
  const std::vector<Case> cases = {
      {"nothing", [](DrawList&) {}, true, {}},
      // (-4, 0) to (-2, 1): x 280..360 and 440..520 px, y 320..400 and 240..320 px, grown by 3
      // (and a float's rounding up).
      {"moved", [&](DrawList& l) { l.items[1] = world(-2, 1, 1, 1); }, true, {277, 237, 523, 404}},
      {"recoloured UI",
       [](DrawList& l) {
         // The square covers pixels 100 to 150 on both axes. A new colour does not move it, so the
         // area is that square grown by 3 pixels on each side, 97 to 153.
         l.items[2].quad.color = {0, 1, 0, 1};
       },
       true,
       {97, 97, 153, 153}},
      {"far outside",
       [&](DrawList& l) { l.items[1] = world(-400, 0, 1, 1); },
       true,
       {0, 317, 363, 404}},
      {"text", [](DrawList& l) { l.items[2].kind = DrawItem::Kind::Text; }, false, {}},
      {"one more", [&](DrawList& l) { l.items.push_back(world(1, 1, 1, 1)); }, false, {}},
      {"camera moved", [](DrawList& l) { l.view.minX += 0.1f, l.view.maxX += 0.1f; }, false, {}},
      {"another mask", [](DrawList& l) { l.masks.push_back({}); }, false, {}},
      {"a splash over what was shown",
       [](DrawList& l) {
         // Inserted at index 2, the splash hides the two world items that were visible before. The
         // shown part of the list changes altogether, and no smaller area than the whole view
         // would be right.
         l.items.insert(l.items.begin() + 2, screenQuad(rectAt(0, 0, 1280, 720), {0, 0, 0, 1}));
       },
       false,
       {}},
  };
  for (const Case& c : cases) {
    DrawList now = before;
    c.change(now);
    // Starts with corners that no pixel of the view has, so a result that was not written cannot
    // pass for a real area.
    PixelRect got{-1, -1, -1, -1};
    EXPECT_EQ(changedArea(now, before, 1280, 720, got), c.some) << c.name;
    if (!c.some) continue;
    // Areas are cut to the view. In the case far outside, the item leaves x 280 to 360 for a place
    // way off to the left; the joined area would start far below 0 and is cut there, which gives 0
    // to 363.
    EXPECT_EQ(got, c.area) << c.name << ": " << got.x0 << "," << got.y0 << " " << got.x1 << ","
                           << got.y1;
  }
}

TEST(SdlDrawCull, ChangedAreasKeepThingsFarApartInPartsOfTheirOwn) {
  auto world = [](float x, float y) {
    DrawItem it;
    it.quad.sprite = "ui/btn_play";
    it.quad.transform = {1, 0, 0, 1, x, y};
    return it;
  };
  DrawList before;
  before.screenWidth = 1280, before.screenHeight = 720;
  before.view = {-8, -4.5f, 8, 4.5f};  // 80 view pixels a unit
  // Six one-unit sprites in a diagonal, each 2.5 units (200 pixels) to the right of the one before
  // and one unit (80 pixels) lower. A sprite is 80 pixels wide, so 120 pixels lie between
  // neighbours and each can have an area of its own.
  for (int i = 0; i < 6; ++i) before.items.push_back(world(-7 + 2.5f * float(i), 3.5f - float(i)));
  auto inside = [](const PixelRect& outer, const PixelRect& r) {
    return outer.x0 <= r.x0 && outer.y0 <= r.y0 && r.x1 <= outer.x1 && r.y1 <= outer.y1;
  };
  struct Case {
    const char* name;
    std::vector<int> moved;  // items nudged right by a tenth of a unit
    int parts;
  };
  const std::vector<Case> cases = {
      {"two far apart", {0, 5}, 2},
      {"three", {0, 2, 5}, 3},
      {"more than the parts: the closest joined", {0, 1, 2, 3, 4, 5}, PixelRects::kMax},
  };
  for (const Case& c : cases) {
    DrawList now = before;
    // A tenth of a unit is 8 pixels here, so the old and new places of an item overlap and join
    // into one area.
    for (int i : c.moved) now.items[size_t(i)].quad.transform.tx += 0.1f;
    PixelRects parts;
    ASSERT_TRUE(changedAreas(now, before, 1280, 720, parts)) << c.name;
    EXPECT_EQ(parts.count, c.parts) << c.name;
    // The single area around all the changes serves as the measure: the parts have to lie inside
    // it and, added up, take less than half of its pixels.
    PixelRect whole;
    ASSERT_TRUE(changedArea(now, before, 1280, 720, whole));
    long area = 0;
    for (int k = 0; k < parts.count; ++k) {
      const PixelRect& r = parts.rect[size_t(k)];
      EXPECT_TRUE(inside(whole, r)) << c.name;
      area += long(r.x1 - r.x0) * (r.y1 - r.y0);
    }
    // Every moved item lies wholly in one part, and the parts are far less than their hull.
    for (int i : c.moved) {
      // Moves one item alone to learn the area it needs, and then looks for a part that contains
      // it. This holds even when more items moved than there are parts and some areas had to be
      // joined.
      PixelRect one;
      DrawList single = before;
      single.items[size_t(i)] = now.items[size_t(i)];
      ASSERT_TRUE(changedArea(single, before, 1280, 720, one));
      EXPECT_TRUE(std::any_of(parts.rect.begin(), parts.rect.begin() + parts.count,
                              [&](const PixelRect& r) { return inside(r, one); }))
          << c.name << ": item " << i;
    }
    EXPECT_LT(area * 2, long(whole.x1 - whole.x0) * (whole.y1 - whole.y0)) << c.name;
  }
}

// A directory path for one test, with whatever it holds removed before and after. The constructor
// does not create the directory, so a test that writes there itself has to make it first. The name
// depends on the process id alone: two objects alive at once in one process would share the path
// and delete each other's files.
class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() /
              ("hh_sprite_cache_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(SdlSpriteCache, EntriesRoundTripAndDamagedOnesAreIgnored) {
  TempDir dir;
  SpritePixelCache cache(dir.str() + "/sprites");
  // A picture of 5 by 3 pixels with four bytes each, 60 bytes in all. Neighbouring bytes differ,
  // so swapped channels or shifted rows would show in the comparison.
  std::vector<unsigned char> px(5 * 3 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (unsigned char)(i * 7);
  std::vector<unsigned char> got;
  int w = 0, h = 0;
  EXPECT_FALSE(cache.load(42, 6, 3, got, w, h));
  // The key is joined by the size that was asked for, 6x3, while the stored picture is 5x3, as
  // happens when a sprite keeps its proportions inside the asked box. Loading goes by the asked
  // size and returns the real one.
  ASSERT_TRUE(cache.store(42, 6, 3, px.data(), 5, 3));
  ASSERT_TRUE(cache.load(42, 6, 3, got, w, h));
  EXPECT_EQ(got, px);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  // Another key or asked size is another entry.
  EXPECT_FALSE(cache.load(43, 6, 3, got, w, h));
  EXPECT_FALSE(cache.load(42, 6, 4, got, w, h));

  const std::string file = cache.path(42, 6, 3);
  const auto size = std::filesystem::file_size(file);
  // Stores a sound entry first, so each kind of damage is tried alone and does not build on the
  // one before, and then expects the load to refuse the file.
  auto damage = [&](auto&& how) {
    ASSERT_TRUE(cache.store(42, 6, 3, px.data(), 5, 3));
    how();
    EXPECT_FALSE(cache.load(42, 6, 3, got, w, h));
  };
  // A flipped pixel byte, a cut file, a file with bytes after the pixels, a foreign file.
  damage([&] {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites one byte in place. The length of the file stays right, so only a check of the
    // contents can notice it.
    f.seekp(std::streamoff(size) - 5);
    f.put('\x55');
  });
  damage([&] { std::filesystem::resize_file(file, size - 1); });
  damage([&] { std::ofstream(file, std::ios::app | std::ios::binary) << 'x'; });
  damage([&] { std::ofstream(file, std::ios::binary) << "<svg>not pixels</svg>"; });
  // The next store puts a sound entry back; no temporary file is left beside it.
  ASSERT_TRUE(cache.store(42, 6, 3, px.data(), 5, 3));
  EXPECT_TRUE(cache.load(42, 6, 3, got, w, h));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.str() + "/sprites")) {
    // Counts what is left in the directory. Repeated stores of the same key and size must replace
    // the entry, so one file is expected after five of them.
    ++files;
    EXPECT_EQ(e.path().extension(), ".px") << e.path();
  }
  EXPECT_EQ(files, 1);
}

TEST(SdlSpriteCache, RasterisedSvgIsStoredAndReadBackTheSame) {
  TempDir dir;
  // Set before the rasteriser is made, so that its cache goes to this test's own directory instead
  // of the user's.
  ScopedEnv env("HH_CACHE_DIR", dir.str().c_str());
  const std::string svg = HH_SOURCE_ASSET_DIR "/sprites/ui/btn_play.svg";
  auto raster = makeSpriteRasteriser();
  // Rasterises the button once and keeps a copy of the pixels. The copy is taken before the buffer
  // is filled with zeros, because the pointer given to the sink refers to the very pixels that are
  // wiped.
  auto draw = [&](std::vector<unsigned char>& out) {
    std::string error;
    EXPECT_TRUE(raster->rasterise(
        svg, true, 40, 40,
        [&](unsigned char* px, int w, int h) {
          out.assign(px, px + size_t(w) * h * 4);
          // The sink may change the pixels: what is stored is what the rasteriser made.
          std::fill(px, px + size_t(w) * h * 4, 0);
          return true;
        },
        error))
        << error;
  };
  std::vector<unsigned char> cold, warm;
  draw(cold);
  ASSERT_FALSE(cold.empty());
  // One file in the directory shows that the first drawing was stored. Without it the second
  // drawing could match simply by rasterising again.
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.str()),
                          std::filesystem::directory_iterator()),
            1);
  draw(warm);
  EXPECT_EQ(warm, cold);
}

// An SVG whose picture has no size is refused before SDL_image sees it: SDL_image 2.6 keeps the
// parsed picture of one it refuses, which ended sanitizer runs with a leak.
TEST(SdlSpriteCache, SvgWithoutASizeIsRefusedAndOneWithASizeDrawn) {
  TempDir dir;
  ScopedEnv env("HH_CACHE_DIR", dir.str().c_str());
  std::filesystem::create_directories(dir.str());
  struct Case {
    const char* svg;
    bool drawn;
  };
  // The refused ones lack a usable size: no size at all, zeros, a width without a height, an empty
  // view box, text that is no SVG, a tag that merely starts with svg, and stroke-width, which must
  // not be taken for width. The accepted ones give a size by width and height, by the view box
  // alone, or with px and spaces around the equals sign.
  const Case cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg'></svg>", false},
      {"<svg width='0' height='0'></svg>", false},
      {"<svg width='8'><rect width='4' height='4'/></svg>", false},
      {"<svg viewBox='0 0 0 10'></svg>", false},
      {"not an svg at all", false},
      {"<?xml version='1.0'?><svgx width='4' height='4'/>", false},
      {"<svg stroke-width='3' height='5'></svg>", false},
      {"<?xml version='1.0'?>\n<svg width='10' height='10'><rect width='5' height='5'/></svg>",
       true},
      {"<svg viewBox='0 0 12 6'><circle cx='3' cy='3' r='2'/></svg>", true},
      {"<svg\n width = \"4px\" height=\"4px\"><rect width='4' height='4'/></svg>", true},
  };
  auto raster = makeSpriteRasteriser();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    const std::string file = dir.str() + "/picture.svg";
    // The same file is written over for each case. The unnamed stream is destroyed at the end of
    // this statement, so the text is on disk before the rasteriser opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.svg;
    std::string error;
    bool sunk = false;
    const bool read = raster->rasterise(
        file, true, 16, 16,
        [&](unsigned char*, int, int) {
          sunk = true;
          return true;
        },
        error);
    EXPECT_EQ(read, c.drawn) << error;
    // The sink must run for a picture that was read and stay untouched for one that was refused;
    // the caller would otherwise upload pixels of a failed read.
    EXPECT_EQ(sunk, c.drawn);
    if (!c.drawn) {
      EXPECT_NE(error.find("gives no size"), std::string::npos) << error;
    }
  }
}

// ---- with a display ----

bool haveDisplay() {
  // The hint asks for EGL instead of GLX on X11. It is read while the video part of SDL starts, so
  // it has to be set before SDL_Init.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  // The video part was started just to see whether it can be. It is shut down again so that the
  // test starts SDL from scratch.
  SDL_Quit();
  return true;
}

// A hidden window with a GL ES 2.0 context, for tests that need GL but no frame loop.
class GlContext {
 public:
  // Each step that fails leaves the remaining pointers null, and ok() then tells the test to skip.
  // The GL attributes are set before the window is created, because SDL chooses the window's pixel
  // format by them. Objects that own textures must be declared after this one, so that they are
  // destroyed while the context still exists.
  GlContext() {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) gl_ = SDL_GL_CreateContext(window_);
  }
  ~GlContext() {
#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
    // As the frontend does: the GL driver stays loaded so the leak checker can see its globals.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
          // RTLD_NOLOAD finds a library only if it is loaded already and RTLD_NODELETE pins it for
          // the rest of the process. The main program is listed with an empty name and is skipped.
          if (info->dlpi_name && *info->dlpi_name)
            dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          return 0;
        },
        nullptr);
#endif
    // The context goes before the window it was made for, and both before SDL itself. Either may
    // be null if the constructor stopped early.
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  bool ok() const {
    return gl_ != nullptr;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
};

TEST(SdlAtlasGl, EveryCataloguedSpriteRasterises) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  LogCapture log;
  {
    SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
    atlas.setDensity(72);
    // Loads the whole catalogue in one go. The loop below then asks for each sprite by name and
    // must find it, at 72 pixels a unit as set above.
    atlas.preloadAll();
    EXPECT_GE(atlas.spriteCount(), int(Sprites::all().size()));
    for (const SpriteInfo* info : Sprites::all()) {
      const TexRegion& r = atlas.region(info->id);
      EXPECT_NE(r.texture, 0u) << info->id;
      // Other suites in this process add sprites with no image; those are placeholders.
      if (info->file.empty()) continue;
      // Placeholders sample a single texel; real sprites cover an area.
      EXPECT_GT(r.u1 - r.u0, 0) << info->id;
      EXPECT_GT(r.v1 - r.v0, 0) << info->id;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // Looks through the log after the atlas is gone, so errors from its destruction count too. Lines
  // about sprites without an image file are let through, since such sprites are expected here.
  for (const LogLine& l : log.lines())
    if (l.text.find("has no image file") == std::string::npos) {
      EXPECT_NE(l.level, LogLevel::Error) << l.text;
    }
}

TEST(SdlAtlasGl, MissingSpriteIsAPlaceholderLoggedOnce) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  // This entry is in the catalogue but its file does not exist, whereas the name asked for below
  // is not in the catalogue at all. Both failures have to end in a placeholder.
  Sprites::add({"test/missing_file", 1, 1, "test/does_not_exist.svg"});
  LogCapture log;
  SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
  const TexRegion a = atlas.region("test/not_in_catalogue");
  const TexRegion b = atlas.region("test/not_in_catalogue");
  const TexRegion c = atlas.region("test/missing_file");
  EXPECT_NE(a.texture, 0u);
  EXPECT_EQ(a.u0, b.u0);
  // A placeholder samples one texel, so its left and right edges are the same coordinate. The
  // check on the texture shows that it is still something that can be drawn.
  EXPECT_EQ(a.u0, a.u1);
  EXPECT_EQ(c.u0, c.u1);
  int errors = 0;
  for (const LogLine& l : log.lines()) errors += l.level == LogLevel::Error;
  // Three requests but two names: the repeated request for the first name must not log a second
  // error.
  EXPECT_EQ(errors, 2);
}

// The view size the atlas reads, put back after a test.
class ScopedScreen {
 public:
  // The members are initialised before the body runs, so they hold the old size when setSize
  // replaces it. The size is global, and later tests would see the change if it were not put back.
  ScopedScreen(int w, int h) : w_(Screen::width()), h_(Screen::height()) { Screen::setSize(w, h); }
  ~ScopedScreen() { Screen::setSize(w_, h_); }

 private:
  int w_, h_;
};

TEST(SdlAtlasGl, FullScreenArtIsRasterisedAtHalfDensityWithoutGutter) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  Sprites::add({"test/backdrop", 18, 8.2f, "fuel/station_bg.svg"});
  // Loads the backdrop into a fresh atlas for the given screen size and returns the bytes of its
  // textures. The screen is set first, because the choice of density is made when the sprite is
  // loaded.
  auto bytesAt = [](int screenW, int screenH) {
    ScopedScreen screen(screenW, screenH);
    SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
    atlas.setDensity(72);
    const TexRegion r = atlas.region("test/backdrop");
    // A texture of its own, every texel of it the sprite's: the sampler clamps to its edge.
    EXPECT_EQ(r.u0, 0);
    EXPECT_EQ(r.v0, 0);
    EXPECT_EQ(r.u1, 1);
    EXPECT_EQ(r.v1, 1);
    return double(atlas.textureBytes());
  };
  // 18 units at 72 px are wider than a 1280 px view, not than a 4000 px one.
  const double capped = bytesAt(1280, 720), full = bytesAt(4000, 720);
  // At full density the art is 18 * 72 = 1296 pixels wide and 8.2 * 72 = 590 high, with 4 bytes a
  // pixel. The tolerance of 8 rows leaves room for rounding to the picture's own proportions.
  EXPECT_NEAR(full, 1296.0 * 590 * 4, 1296.0 * 8 * 4);
  // Half the density halves both sides, so a quarter of the bytes is left.
  EXPECT_NEAR(capped / full, 0.25, 0.01);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SdlAtlasGl, PreloadFillsPagesCutToWhatTheyHold) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
  atlas.setDensity(72);
  atlas.preloadAll();
  // Texels uploaded (sprites and gutters) against texture memory: little is left empty.
  const double used = double(atlas.pixels()) * 4;
  // Allows 15 percent of the texture memory to be empty. Pages that stayed at their full size
  // although the last sprites fill a small part of them would go over this.
  EXPECT_LT(double(atlas.textureBytes()), used * 1.15)
      << atlas.pageCount() << " pages for " << atlas.spriteCount() << " sprites";
  // Nothing drawn after the preload opens a page of its own.
  const int pages = atlas.pageCount();
  // The white texel used for plain colours needs a place as well. Asking for it after the pages
  // were cut must not open another page, so it has to be packed with the preload.
  atlas.white();
  EXPECT_EQ(atlas.pageCount(), pages);
}

TEST(SdlAtlasGl, PlannedPagesHoldTheSameSpritesCutToWhatTheyHold) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  // Small sprites, loaded one by one as a scene draws them.
  std::vector<std::string> ids;
  for (const SpriteInfo* info : Sprites::all())
    if (!info->file.empty() &&
        (info->id.rfind("ui/btn", 0) == 0 || info->id.rfind("popups/btn", 0) == 0))
      ids.push_back(info->id);
  ASSERT_GT(ids.size(), 8u);
  LogCapture log;
  // What one loading run measured, copied out because the atlas and its textures are gone when the
  // run returns. The rows are the heights filled on each shared page and can be handed to another
  // run as its plan.
  struct Load {
    int pages;
    size_t bytes, pixels;
    std::vector<int> rows;
  };
  // Loads the same sprites in the same order into a new atlas. The plan is given before the first
  // sprite, since pages are created as sprites arrive; an empty plan means pages of full height.
  auto load = [&](const std::vector<int>& plan) {
    SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
    atlas.setDensity(72);
    atlas.planPages(plan);
    for (const std::string& id : ids) EXPECT_NE(atlas.region(id).texture, 0u) << id;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return Load{atlas.pageCount(), atlas.textureBytes(), atlas.pixels(), atlas.pageRowsUsed()};
  };
  const Load full = load({});
  ASSERT_FALSE(full.rows.empty());
  // The last shared page is left partly empty without a plan.
  EXPECT_LT(full.rows.back(), 512);
  const Load planned = load(full.rows);
  EXPECT_EQ(planned.pages, full.pages);
  EXPECT_EQ(planned.pixels, full.pixels);
  EXPECT_EQ(planned.rows, full.rows);
  // Each shared page is cut to the power of two above the rows it holds: nothing else changes.
  size_t cut = 0;
  // Adds up what the cut should save in RGBA bytes on pages 512 wide. A page with 200 rows in use
  // is cut to 256, which saves 256 * 512 * 4 = 524288 bytes; one with 300 rows needs 512 again and
  // saves nothing.
  for (int rows : full.rows) cut += size_t(512 - std::bit_ceil(unsigned(rows))) * 512 * 4;
  // If no page could be cut, the comparison below would hold as 0 equal to 0 and prove nothing.
  EXPECT_GT(cut, 0u) << ::testing::PrintToString(full.rows);
  EXPECT_EQ(full.bytes - planned.bytes, cut);
  // A plan that no longer fits (other sprites, another order) still places every sprite.
  const Load stale = load({8, 8});
  EXPECT_EQ(stale.pixels, full.pixels);
  EXPECT_GE(stale.pages, full.pages);
  for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(SdlText, UnusedTexturesAndTheirFontsAreReleased) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  {
    TextCache cache(HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Bold.ttf");
    ASSERT_NE(cache.get("Honk", 24, 0, 1), nullptr);
    // A second size opens the font a second time, which is why two fonts are counted. The pointer
    // belongs to the cache and is not used after the frames below, which release that texture.
    const TextTexture* big = cache.get("Haul", 48, 0, 1);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big->width, 0);
    EXPECT_EQ(cache.fontCount(), 2u);
    // One text is drawn in each of 300 frames and the other in none. The unused texture goes, and
    // with it the font size that nothing else needs, while the text still in use keeps both its
    // texture and its font.
    for (int i = 0; i < 300; ++i) {
      cache.get("Honk", 24, 0, 1);
      cache.endFrame();
    }
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.fontCount(), 1u);
    // A closed size opens again when drawn.
    EXPECT_NE(cache.get("Haul", 48, 0, 1), nullptr);
    EXPECT_EQ(cache.fontCount(), 2u);
    // With every size closed the font's bytes go too, and come back for the next text.
    for (int i = 0; i < 300; ++i) cache.endFrame();
    EXPECT_EQ(cache.fontCount(), 0u);
    const TextTexture* again = cache.get("Honk again", 24, 0, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->width, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // The cache has closed its fonts at the end of the block, so the font library can be shut down
  // now.
  stopTtfLib();
}

// A texture's pixels, read back through a framebuffer.
std::vector<uint8_t> texturePixels(const TextTexture& t) {
  // OpenGL ES 2.0 has no call that reads a texture directly, so the texture is attached to a
  // temporary framebuffer and read from there. The window's own framebuffer is bound again before
  // the temporary one is deleted.
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  std::vector<uint8_t> px(size_t(t.width) * t.height * 4);
  glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fb);
  return px;
}

TEST(SdlText, RenderedTextsComeBackFromTheDiskTheSameWithoutRenderingAgain) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  TempDir dir;
  const std::string bold = HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Bold.ttf";
  struct Case {
    const char* text;
    int px, wrap, align;
  };
  const Case cases[] = {
      {"Honk", 24, 0, 1}, {"Honk and Haul drive far away", 32, 120, 0}, {"Haul\nagain", 48, 0, 2}};
  // The pixels from the first cache, kept beyond its life so the second one can be compared with
  // them.
  std::vector<std::vector<uint8_t>> cold;
  {
    TextCache cache(bold, dir.str());
    for (const Case& c : cases) {
      const TextTexture* t = cache.get(c.text, c.px, c.wrap, c.align);
      ASSERT_NE(t, nullptr) << c.text;
      cold.push_back(texturePixels(*t));
    }
    // The block ends after this and the first cache with it. Whatever the second one returns
    // without rendering must therefore have come from the directory they share.
    EXPECT_EQ(cache.rasterised(), 3);
  }
  {
    TextCache cache(bold, dir.str());
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const TextTexture* t = cache.get(c.text, c.px, c.wrap, c.align);
      ASSERT_NE(t, nullptr) << c.text;
      EXPECT_EQ(texturePixels(*t), cold[i]) << c.text;
    }
    EXPECT_EQ(cache.rasterised(), 0);
    // No font is open after all three texts were served, so stored texts are found without even
    // loading the font. That is the costly part at the start of the game.
    EXPECT_EQ(cache.fontCount(), 0u);
    // Another size, wrap width or alignment is a text of its own.
    ASSERT_NE(cache.get("Honk", 25, 0, 1), nullptr);
    ASSERT_NE(cache.get("Honk", 24, 0, 0), nullptr);
    ASSERT_NE(cache.get("Honk and Haul drive far away", 32, 200, 0), nullptr);
    // Each of the three requests above differs from a stored text in just one thing: the size, the
    // alignment or the wrap width. If one of them were missing from the stored name, the wrong
    // picture would come back and this count would be lower.
    EXPECT_EQ(cache.rasterised(), 3);
  }
  {
    // So is the same text in another font.
    TextCache cache(HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Regular.ttf", dir.str());
    const TextTexture* t = cache.get("Honk", 24, 0, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache.rasterised(), 1);
    EXPECT_NE(texturePixels(*t), cold[0]);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  stopTtfLib();
}

// Plain ints rather than bytes, so that two colours can be subtracted without wrapping around.
struct Rgb {
  int r, g, b;
};

TEST(SdlRenderGl, AnOpaqueSplashHidesWhatIsBelowAndItsSpritesLoadLater) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  ScopedScreen screen(64, 64);
  {
    SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
    TextCache text(HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Bold.ttf");
    GlRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.init(error)) << error;
    DrawList list;
    list.screenWidth = list.screenHeight = 64;
    list.view = {-5, -5, 5, 5};
    list.clear = {1, 1, 1, 1};
    DrawItem hidden;
    hidden.quad.sprite = "ui/btn_play";
    // The view is 10 units wide and high, so this sprite fills it. It would show everywhere if the
    // splash did not hide it.
    hidden.quad.transform = {10, 0, 0, 10, 0, 0};
    list.items = {hidden, screenQuad(rectAt(0, 0, 64, 64), {0, 0, 1, 1}),
                  screenQuad(rectAt(0, 0, 16, 16), {0, 1, 0, 1})};
    const ViewBox box{0, 0, 64, 64};
    renderer.draw(list, 64, 64, box, atlas, text);
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer.readView(64, box, px));
    // Reads a pixel from the view's RGBA rows. The small square covers 0 to 16 on both axes, so
    // (8, 8) has to be green and (40, 40) blue.
    auto at = [&](int x, int y) {
      const uint8_t* p = &px[(size_t(y) * 64 + size_t(x)) * 4];
      return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(8, 8).g, 255);
    EXPECT_EQ(at(8, 8).b, 0);
    EXPECT_EQ(at(40, 40).b, 255);
    EXPECT_EQ(at(40, 40).r, 0);
    // The splash is one clear and the small square one draw; the sprite under it is not loaded.
    EXPECT_EQ(renderer.drawCalls(), 1);
    EXPECT_FALSE(atlas.has("ui/btn_play"));
    // Later frames under the splash load it.
    renderer.draw(list, 64, 64, box, atlas, text);
    EXPECT_TRUE(atlas.has("ui/btn_play"));
    // So do frames not drawn because nothing that shows changed.
    hidden.quad.sprite = "menu/logo";
    // Inserted at the front, the logo lies under the splash as well. No frame is drawn for it:
    // loadHidden has to find it in the list by itself.
    list.items.insert(list.items.begin(), hidden);
    renderer.loadHidden(list, atlas);
    EXPECT_TRUE(atlas.has("menu/logo"));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST(SdlRenderGl, OpaqueRowsDrawnWithoutBlendingGiveTheSamePixels) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  ScopedScreen screen(64, 64);
  // Small pages give the backdrops textures of their own, magnified about twice as in the game.
  SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites", 32);
  atlas.setDensity(36);
  TextCache text(HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Bold.ttf");
  // The quarry shows nothing in its top rows and is opaque in its lower rows only; the meadow is
  // opaque everywhere.
  const TexRegion& quarry = atlas.region("site/quarry");
  // These five checks pin down the facts about the artwork that the cases below rely on. If the
  // pictures change, the test stops here instead of passing with cases that no longer have a band
  // to split. For the meadow the opaque range reaches past 0 and 1, which marks the edges as
  // opaque too.
  ASSERT_GT(quarry.contentV0, 0.02f);
  ASSERT_LT(quarry.opaqueV0, quarry.opaqueV1);
  ASSERT_GT(quarry.opaqueV0, 0.2f);
  ASSERT_LT(atlas.region("menu/bg_meadow").opaqueV0, 0.0f);
  ASSERT_GT(atlas.region("menu/bg_meadow").opaqueV1, 1.0f);
  DrawList list;
  list.screenWidth = list.screenHeight = 64;
  list.view = {-5, -5, 5, 5};
  // An unusual clear colour, so that a wrongly uncovered pixel does not look like part of the
  // artwork.
  list.clear = {0.9f, 0.1f, 0.6f, 1};
  auto item = [](const char* sprite, Affine2 m, Color c = {1, 1, 1, 1}) {
    DrawItem it;
    it.quad.sprite = sprite;
    it.quad.transform = m;
    it.quad.color = c;
    return it;
  };
  DrawItem flipped = item("site/quarry", {57, 0, 0, 15.6f, 0, 0.37f});
  flipped.quad.flipY = true;
  DrawItem flippedX = item("site/quarry", {57, 0, 0, 15.6f, 1.3f, -2.1f});
  flippedX.quad.flipX = true;
  // A screen-space item is placed in pixels: 190 wide and 52 high around (32, 30), so it covers
  // rows 4 to 56 and reaches past both sides of the 64-pixel view.
  DrawItem ui = item("site/quarry", {190, 0, 0, -52, 32, 30});
  ui.screenSpace = true;
  DrawItem masked = item("site/quarry", {57, 0, 0, 15.6f, 0, 0});
  masked.quad.mask = MaskInteraction::VisibleInsideMask;
  // One draw list and whether the saving renderer should need more draw calls for it than the
  // plain one. Cases marked false are those where splitting is impossible or not worth it, such as
  // a turned or see-through sprite or a band of few rows.
  struct Case {
    const char* name;
    std::vector<DrawItem> items;
    bool split;  // the band is drawn apart from the rest
  };
  const std::vector<Case> cases = {
      {"top rows over the clear colour", {item("site/quarry", {57, 0, 0, 15.6f, 0, -4})}, true},
      {"tall quarry", {item("site/quarry", {57, 0, 0, 15.6f, 0, 0.37f})}, true},
      {"band too thin to split", {item("site/quarry", {19, 0, 0, 5.2f, 0, 1.1f})}, false},
      {"upside down", {flipped}, true},
      {"mirrored", {flippedX}, true},
      {"under a sprite",
       {item("site/quarry", {57, 0, 0, 15.6f, 0, -1}),
        item("trucks/truck6_wheel", {4, 0, 0, 4, 0.5f, 0.5f})},
       true},
      {"UI pixels", {ui}, true},
      {"sheared", {item("site/quarry", {57, 0, 9, 15.6f, 0, 0})}, true},
      {"inside a mask", {masked}, true},
      {"rotated", {item("site/quarry", Affine2::trs({0, 0}, 30, {57, 15.6f}))}, false},
      {"see-through", {item("site/quarry", {57, 0, 0, 15.6f, 0, 0}, {1, 1, 1, 0.5f})}, false},
      {"tinted", {item("site/quarry", {57, 0, 0, 15.6f, 0, 0}, {1, 0.5f, 0.5f, 1})}, true},
      {"opaque everywhere", {item("menu/bg_meadow", {9, 0, 0, 7, 1, 0.3f})}, false},
      // Side by side over the whole view the clear colour cannot show; with a gap it does. Where
      // they overlap, the first is drawn around what the second paints over.
      {"covering the view",
       {item("menu/bg_meadow", {6, 0, 0, 10, -2, 0}),
        item("menu/bg_meadow", {6, 0, 0, 10.5f, 3, 0.2f}),
        item("trucks/truck6_wheel", {4, 0, 0, 4, 0.5f, 0.5f})},
       true},
      {"a gap",
       {item("menu/bg_meadow", {6, 0, 0, 10, -2, 0}),
        item("menu/bg_meadow", {6, 0, 0, 10, 4.5f, 0})},
       false},
      {"a row short",
       {item("menu/bg_meadow", {6, 0, 0, 9.9f, -2, 0.1f}),
        item("menu/bg_meadow", {6, 0, 0, 10, 3, 0})},
       true},
      // Rows an opaque bar or band paints over across the view are not drawn before it.
      {"under a bar across the view",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {4, 0, 0, 4, 0.5f, 0.5f}), item("", {12, 0, 0, 3, 0, 0.5f})},
       true},
      {"under a band across the view",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {3, 0, 0, 3, 0.5f, -3.5f}),
        item("site/quarry", {57, 0, 0, 15.6f, 0, 0.37f})},
       true},
      {"under a bar short of the view's width",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {4, 0, 0, 4, 0.5f, 0.5f}),
        item("", {9.5f, 0, 0, 3, 0, 0.5f}, {0.2f, 0.3f, 0.9f, 1})},
       true},
      {"under a bar that hides part of the view's width",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {4, 0, 0, 4, 0.5f, 0.5f}),
        item("", {7, 0, 0, 4, 1, 0.5f}, {0.2f, 0.3f, 0.9f, 1})},
       true},
      {"under a band that hides part of the view's width",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {3, 0, 0, 3, 0.5f, -3.5f}),
        item("site/quarry", {28, 0, 0, 15.6f, -9, 0.37f})},
       true},
      {"under the opaque core that hides part of a truck's body",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {2, 0, 0, 2, 0.5f, 1}),
        item("trucks/truck6_body_drive", {16, 0, 0, 8, 0.5f, 1})},
       true},
      {"under the opaque core of a mirrored truck that hides part of it",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("trucks/truck6_wheel", {2, 0, 0, 2, 0.5f, 1}), [&] {
          DrawItem it = item("trucks/truck6_body_drive", {16, 0, 0, 8, -0.5f, 1.5f});
          it.quad.flipX = it.quad.flipY = true;
          return it;
        }()},
       true},
      {"under a see-through bar",
       {item("menu/bg_meadow", {10, 0, 0, 10, 0, 0}),
        item("", {12, 0, 0, 3, 0, 0.5f}, {0.2f, 0.3f, 0.9f, 0.9f})},
       false},
  };
  const ViewBox box{0, 0, 64, 64};
  for (const Case& c : cases) {
    list.items = c.items;
    list.masks.clear();
    // A mask is needed just for the case that draws inside one. For the others the list was
    // cleared above, so the mask of an earlier case does not carry over.
    if (c.items[0].quad.mask != MaskInteraction::None)
      list.masks = {item("ui/btn_play", {6, 0, 0, 6, 0, 0}).quad};
    std::vector<uint8_t> blended, banded;
    int calls[2] = {};
    double fragments[2] = {};
    // Draws the same list twice, first plainly and then with the savings. Each round gets a new
    // renderer, so no GL state or buffer is shared, and the bool also serves as the index of the
    // two results.
    for (bool bands : {false, true}) {
      GlRenderer renderer;
      std::string error;
      ASSERT_TRUE(renderer.init(error)) << error;
      renderer.setSavings(bands);
      // What the last frame left, wherever this one draws nothing.
      glClearColor(0, 1, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      renderer.draw(list, 64, 64, box, atlas, text);
      ASSERT_TRUE(renderer.readView(64, box, bands ? banded : blended));
      calls[bands] = renderer.drawCalls();
      fragments[bands] = renderer.fragments();
    }
    // The bytes must be equal, with no tolerance: the savings may change how the picture is drawn
    // but not a single value in it.
    EXPECT_EQ(banded, blended) << c.name;
    EXPECT_LE(fragments[1], fragments[0] * 1.001) << c.name;
    const std::string_view name = c.name;
    // The wording of a case name decides whether the stricter check applies. Names with "across
    // the view" or "hides" are the ones where a later opaque item covers part of an earlier one,
    // so renaming a case can switch its check off.
    if (name.find("across the view") != name.npos || name.find("hides") != name.npos) {
      // At least 64 * 8 = 512 fragments must be saved, which is eight full rows of the view. This
      // shows that the covered pixels were really left out and not just drawn in another order.
      EXPECT_LT(fragments[1], fragments[0] - 64 * 8) << c.name << ": the hidden rows are drawn";
    }
    EXPECT_EQ(calls[1] > calls[0], c.split) << c.name << ": " << calls[0] << " and " << calls[1];
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SdlRenderGl, DrawingOnlyTheChangedAreaOverTheLastFrameGivesItsPixels) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  ScopedScreen screen(64, 64);
  SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites", 32);
  atlas.setDensity(36);
  TextCache text(HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Bold.ttf");
  GlRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.init(error)) << error;
  auto item = [](const char* sprite, Affine2 m) {
    DrawItem it;
    it.quad.sprite = sprite;
    it.quad.transform = m;
    return it;
  };
  DrawItem line;
  line.kind = DrawItem::Kind::Line;
  // Four points of a strip with a colour for each, so the line fades towards its right end. Its
  // first colour is changed below while its shape stays, which tests that a change of colour alone
  // counts.
  line.line.strip = {{-3, 0}, {-3, 0.5f}, {-1, 0}, {-1, 0.5f}};
  line.line.colors = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}};
  DrawList before;
  before.screenWidth = before.screenHeight = 64;
  before.view = {-5, -5, 5, 5};
  before.clear = {0.9f, 0.1f, 0.6f, 1};
  before.items = {item("site/quarry", {19, 0, 0, 5.2f, 0, 1.1f}),
                  item("trucks/truck6_wheel", Affine2::trs({-2, 1}, 20, {2, 2})), line,
                  screenQuad(rectAt(24, 20, 12, 12), {0, 0, 1, 0.5f})};
  DrawList now = before;
  // The three changes are of different kinds: a sprite that moves and turns, a line with one new
  // colour, and a half-clear square that moves by one pixel. The quarry behind them stays and has
  // to be drawn again inside the area.
  now.items[1] = item("trucks/truck6_wheel", Affine2::trs({-1.2f, 1.3f}, 35, {2, 2}));
  now.items[2].line.colors[0] = {0, 1, 0, 1};
  now.items[3] = screenQuad(rectAt(25, 21, 12, 12), {0, 0, 1, 0.5f});
  PixelRect area;
  ASSERT_TRUE(changedArea(now, before, 64, 64, area));
  // The area must be less than half of the 64x64 view. An area as large as the view would make the
  // two pictures equal without testing a partial frame.
  EXPECT_LT((area.x1 - area.x0) * (area.y1 - area.y0), 64 * 64 / 2);
  const ViewBox box{0, 0, 64, 64};
  std::vector<uint8_t> part, whole;
  renderer.draw(before, 64, 64, box, atlas, text);
  // Draws the new list over the old frame, limited to the changed area. Half-clear items make this
  // strict: if the area were not cleared first they would be blended twice, and if it were too
  // small the old ones would remain at its edge.
  renderer.draw(now, 64, 64, box, atlas, text, &area);
  ASSERT_TRUE(renderer.readView(64, box, part));
  // Wipes the partial result before the full frame is drawn, so that the reference picture owes
  // nothing to it.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  renderer.draw(now, 64, 64, box, atlas, text);
  ASSERT_TRUE(renderer.readView(64, box, whole));
  EXPECT_EQ(part, whole);
  // With the screen-space square moved off to a corner, the frame is drawn part by part over
  // the last one.
  before.items[3] = screenQuad(rectAt(48, 48, 12, 12), {0, 0, 1, 0.5f});
  now.items[3] = screenQuad(rectAt(49, 49, 12, 12), {0, 0, 1, 0.5f});
  PixelRects parts;
  ASSERT_TRUE(changedAreas(now, before, 64, 64, parts));
  EXPECT_GT(parts.count, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  renderer.draw(now, 64, 64, box, atlas, text);
  ASSERT_TRUE(renderer.readView(64, box, whole));
  // Puts the old frame back, since the framebuffer holds the finished new one at this point. The
  // parts are then drawn one after the other and together have to bring it up to date.
  renderer.draw(before, 64, 64, box, atlas, text);
  for (int k = 0; k < parts.count; ++k)
    renderer.draw(now, 64, 64, box, atlas, text, &parts.rect[size_t(k)]);
  ASSERT_TRUE(renderer.readView(64, box, part));
  EXPECT_EQ(part, whole);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Counts what the renderer asks of the program cache it goes through.
class CountingStore : public ProgramStore {
 public:
  // Passes calls on to the real cache and keeps a reference to it, so that cache has to outlive
  // this object.
  explicit CountingStore(ProgramStore& inner) : inner_(inner) {}
  bool load(unsigned program, std::string_view sources) override {
    const bool ok = inner_.load(program, sources);
    // Counts successful loads only. A refused file shows up as a missing load and then as a store,
    // once the renderer has compiled the program itself.
    loaded += ok;
    return ok;
  }
  void store(unsigned program, std::string_view sources) override {
    ++stored;
    inner_.store(program, sources);
  }
  int loaded = 0, stored = 0;

 private:
  ProgramStore& inner_;
};

TEST(SdlProgramCache, KeptProgramsDrawTheSameAndDamagedOnesAreCompiledAgain) {
  GlContext gl;
  if (!gl.ok()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  TempDir dir;
  ProgramBinaryCache cache(dir.str() + "/programs");
  // Handing out compiled programs is optional for a driver. Without it there is nothing to keep,
  // so the test is skipped rather than failed.
  if (!cache.enabled()) GTEST_SKIP() << "the driver hands out no program binaries";
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  ScopedScreen screen(64, 64);
  SpriteAtlas atlas(HH_SOURCE_ASSET_DIR "/sprites");
  TextCache text(HH_SOURCE_ASSET_DIR "/fonts/Comfortaa-Bold.ttf");
  DrawList list;
  list.screenWidth = list.screenHeight = 64;
  list.view = {-5, -5, 5, 5};
  list.clear = {1, 1, 1, 1};
  DrawItem sprite;
  sprite.quad.sprite = "ui/btn_play";
  sprite.quad.transform = {8, 0, 0, 8, 0, 0};
  // A sprite and a half-clear square of plain colour, so that both textured and untextured drawing
  // go through programs that may have come from the cache.
  list.items = {sprite, screenQuad(rectAt(4, 4, 20, 20), {1, 0, 0, 0.5f})};
  const ViewBox box{0, 0, 64, 64};
  // The pixels a renderer draws, and what it asked of the cache on the way.
  auto draw = [&](ProgramStore* store, std::vector<uint8_t>& px) {
    // A renderer makes its programs when it is initialised, so a new one is needed for each look
    // at the cache. A null store means that it compiles everything, which gives the reference
    // pixels.
    GlRenderer renderer(store);
    std::string error;
    EXPECT_TRUE(renderer.init(error)) << error;
    renderer.draw(list, 64, 64, box, atlas, text);
    EXPECT_TRUE(renderer.readView(64, box, px));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  };
  std::vector<uint8_t> compiled, got;
  draw(nullptr, compiled);
  ASSERT_FALSE(compiled.empty());

  // The tinted-sprite, the plain-sprite and the solid-colour programs; the mask program is made
  // at its first use.
  constexpr int kPrograms = 3;
  CountingStore first(cache);
  draw(&first, got);
  EXPECT_EQ(first.loaded, 0);
  EXPECT_EQ(first.stored, kPrograms);
  EXPECT_EQ(got, compiled);
  int files = 0;
  std::string kept;
  for (const auto& e : std::filesystem::directory_iterator(dir.str() + "/programs")) {
    ++files;
    // Keeps the path of whichever file is listed last. It does not matter which program that is:
    // one of the three gets damaged and the other two stay sound.
    kept = e.path().string();
    EXPECT_EQ(e.path().extension(), ".prog") << e.path();
  }
  ASSERT_EQ(files, kPrograms);

  CountingStore second(cache);
  draw(&second, got);
  EXPECT_EQ(second.loaded, kPrograms);
  EXPECT_EQ(second.stored, 0);
  EXPECT_EQ(got, compiled);

  // A flipped byte, a cut file, a file with bytes after the program, a foreign file: that
  // program is compiled again, drawn the same, and kept anew; the other still loads.
  const auto size = std::filesystem::file_size(kept);
  const std::vector<std::function<void()>> damages = {
      [&] {
        std::fstream f(kept, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(size) - 9);
        f.put('\x55');
      },
      [&] { std::filesystem::resize_file(kept, size - 1); },
      [&] { std::ofstream(kept, std::ios::app | std::ios::binary) << 'x'; },
      [&] { std::ofstream(kept, std::ios::binary) << "not a program"; },
  };
  // After each kind of damage the renderer compiles that program and stores it again. The next
  // round therefore starts from sound files, and the recorded size still fits.
  for (size_t i = 0; i < damages.size(); ++i) {
    damages[i]();
    CountingStore again(cache);
    draw(&again, got);
    // Two of the three programs load and the damaged one is refused. Equal pixels alone would not
    // show this, since a compiled program draws the same.
    EXPECT_EQ(again.loaded, kPrograms - 1) << "damage " << i;
    EXPECT_EQ(again.stored, 1) << "damage " << i;
    EXPECT_EQ(got, compiled) << "damage " << i;
    EXPECT_EQ(std::filesystem::file_size(kept), size) << "damage " << i;
  }
}

class Shot {
 public:
  // Loads a picture and converts it to RGBA bytes, whatever format the file has, so that at() can
  // read fixed offsets. If loading fails the pointer stays null, and ok() must be checked before
  // anything else is called. The class frees its surface and is passed by reference, not copied.
  explicit Shot(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) {
      s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Shot() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  Rgb at(int x, int y) const {
    // Rows may be padded, so the offset of a row goes by the surface's pitch and not by width
    // times four. The coordinates are not checked and must lie inside the picture.
    const auto* p = static_cast<const uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // The pixel of a world point, for the demo's camera (half height 5, centred on the origin).
  Rgb world(float x, float y) const {
    // At 1280x720 a unit is 72 pixels and half the width is 5 * 1280 / 720 = 8.89 units. World
    // point (-6.5, 2.5) is then pixel (2.39 * 72, 2.5 * 72) = (172, 180); y is turned round
    // because picture rows run downwards.
    const float ppu = float(h()) / 10.0f;
    const float halfW = 5.0f * float(w()) / float(h());
    return at(int((x + halfW) * ppu), int((5 - y) * ppu));
  }

 private:
  SDL_Surface* s_ = nullptr;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tol = 6) {
  // Allows a difference in each channel separately, for rounding in the GL driver. The result
  // converts to bool, so it serves both in EXPECT_TRUE, where it prints the two colours, and in
  // the counting loops below.
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r << ", "
         << want.g << ", " << want.b << ")";
}

// The demo's colours, as render_demo.cpp sets them.
constexpr Rgb kBg{38, 51, 77};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0}, kOrange{255, 128, 0}, kPurple{128, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kText{255, 230, 51};
constexpr Rgb kPanel{153, 77, 230};

void checkDemo(const Shot& s) {
  // A failed assertion here returns from this function and not from the test that called it. The
  // size is asserted too, because the pixel positions below are meant for 1280x720.
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.w(), 1280);
  ASSERT_EQ(s.h(), 720);
  // Sorting: green (order 5) over red (order 0); blue (a later layer, order -10) over green.
  EXPECT_TRUE(near(s.world(-6.5f, 2.5f), kRed)) << "red alone";
  // The squares overlap in steps, so each point lies where two of them compete. The blue one has
  // the lowest order of the three but a later layer, so the layer has to be compared before the
  // order.
  EXPECT_TRUE(near(s.world(-5.5f, 1.5f), kGreen)) << "order 5 over order 0";
  EXPECT_TRUE(near(s.world(-4.5f, 0.5f), kBlue)) << "later layer over higher order";
  EXPECT_TRUE(near(s.world(-3.5f, -0.5f), kBlue));
  // The square mask reveals the yellow bar only inside it.
  EXPECT_TRUE(near(s.world(1, 1), kYellow)) << "revealed inside the mask";
  EXPECT_TRUE(near(s.world(0, 1), kYellow));
  EXPECT_TRUE(near(s.world(3, 1), kBg)) << "yellow must not show outside the mask";
  EXPECT_TRUE(near(s.world(-1, 1), kBg)) << "yellow must not show outside the mask";
  // ...and hides the orange bar inside it.
  EXPECT_TRUE(near(s.world(1, 3), kOrange)) << "visible outside the mask";
  EXPECT_TRUE(near(s.world(1, -1), kOrange)) << "visible outside the mask";
  EXPECT_TRUE(near(s.world(1, 2), kBg)) << "orange must be hidden inside the mask";
  EXPECT_TRUE(near(s.world(1, 0), kBg)) << "orange must be hidden inside the mask";
  // The round mask's transparent corners are no part of it.
  EXPECT_TRUE(near(s.world(6, 2), kPurple)) << "inside the circle";
  EXPECT_TRUE(near(s.world(6.9f, 2), kPurple)) << "inside the circle";
  // The circle has its centre at (6, 2) and radius 1. The point (6.85, 2.85) is 0.85 away on both
  // axes, which makes a distance of 1.2: inside the mask's square but outside the circle. The
  // point (6.9, 2) is 0.9 away and shows.
  EXPECT_TRUE(near(s.world(6.85f, 2.85f), kBg)) << "corner outside the circle";
  EXPECT_TRUE(near(s.world(5.15f, 1.15f), kBg)) << "corner outside the circle";
  // The line, both legs of it.
  EXPECT_TRUE(near(s.world(-5.5f, -3), kWhite)) << "line";
  EXPECT_TRUE(near(s.world(-3, -2.5f), kWhite)) << "line after the bend";
  // This leg runs along y = -3 and reaches 0.2 to either side, down to -3.2. A point at -3.4 lies
  // outside it, but would be covered if the width were taken as the distance to each side.
  EXPECT_TRUE(near(s.world(-5.5f, -3.4f), kBg)) << "line is 0.4 wide";
  // Half-transparent blue over opaque red, and over the background.
  EXPECT_TRUE(near(s.world(5.5f, -2.5f), {128, 0, 128}, 8)) << "blend over red";
  // Half blue over the background (38, 51, 77) gives 19, 25 and (77 + 255) / 2 = 166. Over red it
  // gives 128, 0, 128. Premultiplying the colour twice or not at all would miss these values by
  // far.
  EXPECT_TRUE(near(s.world(6.5f, -2.5f), {19, 25, 166}, 8)) << "blend over background";
  EXPECT_TRUE(near(s.world(4.5f, -2.5f), kRed));
  // The UI panel in the bottom-right corner, in screen pixels.
  EXPECT_TRUE(near(s.at(1275, 715), kPanel)) << "UI image";
  // This point is 140 pixels from the right edge and must be free, although the panel is 200
  // reference pixels wide. It shows that reference pixels are scaled to the screen and not used
  // one to one.
  EXPECT_TRUE(near(s.at(1140, 715), kBg)) << "UI image is 200x100 reference pixels";
  // Title text: glyph pixels in the text colour, background between them.
  int glyph = 0, bg = 0;
  // Counts pixels in the title's box instead of testing single points, because the exact shape of
  // the glyphs may vary. Smoothed edge pixels match neither colour and are counted in neither sum.
  for (int y = 14; y < 93; ++y)
    for (int x = 240; x < 1040; ++x) {
      const Rgb p = s.at(x, y);
      glyph += near(p, kText, 10) ? 1 : 0;
      bg += near(p, kBg, 4) ? 1 : 0;
    }
  EXPECT_GT(glyph, 2000) << "title glyphs";
  EXPECT_GT(bg, 20000) << "title is text, not a box";
  // The driver sprite is art, not the magenta placeholder.
  int art = 0, magenta = 0;
  for (int y = 520; y < 660; ++y)
    for (int x = 630; x < 720; ++x) {
      const Rgb p = s.at(x, y);
      // Any pixel that is not background counts as art, which includes the magenta of a
      // placeholder. That is why magenta is counted separately and has to be absent.
      art += near(p, kBg, 4) ? 0 : 1;
      magenta += near(p, {255, 0, 255}, 4) ? 1 : 0;
    }
  EXPECT_GT(art, 1000) << "driver sprite";
  EXPECT_EQ(magenta, 0) << "placeholder drawn";
}

std::filesystem::path tempPng(const char* name) {
  // The process id in the name keeps test processes that run side by side from writing over each
  // other's pictures.
  return std::filesystem::temp_directory_path() /
         (std::string(name) + "_" + std::to_string(::getpid()) + ".png");
}

TEST(SdlRender, DemoSceneInProcess) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  const auto png = tempPng("hh_render_demo");
  Engine engine;
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  engine.setBuildList(renderDemoBuildList());
  SdlRunOptions opt;
  // With a screenshot path set, the run saves the picture after the given half second and ends by
  // itself, so runSdl returns without a frame callback having to stop it.
  opt.screenshot = png.string();
  opt.after = 0.5;
  LogCapture log;
  ASSERT_EQ(runSdl(engine, opt), 0);
  for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  // IMG_Init returns the set of formats that are ready, so the PNG bit is picked out of it. The
  // block below frees its surfaces before IMG_Quit runs.
  ASSERT_TRUE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG);
  {
    Shot shot(png.string());
    checkDemo(shot);
  }
  IMG_Quit();
  std::filesystem::remove(png);
}

// Every pixel of two shots: how many differ, and by how much at most in any channel.
struct PixelDiff {
  long pixels = 0;
  int most = 0;
};
PixelDiff compare(const Shot& a, const Shot& b) {
  PixelDiff d;
  // Walks over the first picture's size and reads the second at the same places, so the caller
  // must have checked that both are equally large. A pixel's difference is that of its worst
  // channel: 3, 0 and 7 count as one pixel that is 7 off.
  for (int y = 0; y < a.h(); ++y)
    for (int x = 0; x < a.w(); ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      const int m = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      d.pixels += m > 0 ? 1 : 0;
      d.most = std::max(d.most, m);
    }
  return d;
}

void pushKey(SDL_Keycode sym) {
  // SDL copies the event into its queue, so a local one is enough. Both the key symbol and the
  // scancode are filled in, as for a real key press.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

TEST(SdlRender, LostContextIsMadeAgainAndTheNextFrameDrawsTheSamePixels) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  Engine engine;
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  engine.setBuildList(renderDemoBuildList());
  // Before the loss, after F8 (the context destroyed and made again here), and after a device
  // reset (SDL's own new context on a phone).
  const std::filesystem::path shots[] = {tempPng("hh_ctx_before"), tempPng("hh_ctx_remade"),
                                         tempPng("hh_ctx_reset")};
  std::vector<bool> written;
  SDL_GLContext after = nullptr;
  int frame = 0;
  LogCapture log;
  ASSERT_EQ(runSdl(engine, {},
                   [&] {
                     // The first five frames just run so that the scene settles. Frame 5 takes the
                     // reference picture and then asks for the loss, and frames 6 and 7 each take
                     // one after the graphics were made again. Pushed events are handled between
                     // two calls of this function, so a picture must be taken before the event is
                     // pushed.
                     switch (frame++) {
                       case 5:
                         written.push_back(engine.screenshotHandler(shots[0].string()));
                         pushKey(SDLK_F8);
                         break;
                       case 6:
                         after = SDL_GL_GetCurrentContext();
                         written.push_back(engine.screenshotHandler(shots[1].string()));
                         {
                           SDL_Event e{};
                           e.type = SDL_RENDER_DEVICE_RESET;
                           SDL_PushEvent(&e);
                         }
                         break;
                       case 7:
                         written.push_back(engine.screenshotHandler(shots[2].string()));
                         // Returning false ends the run. All three pictures have been taken by
                         // now, and the exit code should still be 0.
                         return false;
                     }
                     return true;
                   }),
            0);
  // One entry for each screenshot, all true. A run that ended early would give a shorter list and
  // fail here, before missing files are opened.
  ASSERT_EQ(written, std::vector<bool>(3, true));
  EXPECT_NE(after, nullptr);
  // The two messages differ, which shows that both ways of recovery ran: a context destroyed and
  // made by the frontend, and one that SDL replaced.
  EXPECT_TRUE(log.contains("sdl: the GL context was made again"));
  EXPECT_TRUE(log.contains("sdl: the GL context was reset, graphics made again"));
  for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  ASSERT_TRUE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG);
  {
    // The first picture is checked against the demo's known colours. Without that, three equally
    // blank pictures would pass the comparison that follows.
    const Shot first(shots[0].string());
    checkDemo(first);
    for (int i = 1; i < 3; ++i) {
      const Shot again(shots[i].string());
      ASSERT_TRUE(again.ok());
      ASSERT_EQ(again.w(), first.w());
      ASSERT_EQ(again.h(), first.h());
      // Exactly: the same sprites rasterised at the same density, the same glyphs.
      const PixelDiff d = compare(first, again);
      EXPECT_EQ(d.pixels, 0) << "shot " << i << ": up to " << d.most << " off";
    }
  }
  IMG_Quit();
  for (const auto& p : shots) std::filesystem::remove(p);
}

// Records what the game hears of the app's lifecycle and the back key.
class LifecycleProbe : public Component {
 public:
  void onAppPause(bool p) override { paused = p; }
  void onAppFocus(bool f) override { focused = f; }
  // Adds one for each frame that reports the back key. A press that stayed visible for two frames
  // would count twice, and the test would notice.
  void update() override { backs += Input::backPressed() ? 1 : 0; }
  // The starting values are those of a running game in front, so the test can see both the change
  // away from them and the change back.
  bool paused = false, focused = true;
  int backs = 0;
};

TEST(SdlRender, LifecycleEventsAndTheBackKeyReachTheGame) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  Engine engine;
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  engine.setBuildList(renderDemoBuildList());
  Ref<LifecycleProbe> probe;
  // Fills in the window part even for events that are not about the window. It is 0 for those, and
  // they are told apart by their type alone.
  auto push = [](Uint32 type, Uint8 window = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = window;
    SDL_PushEvent(&e);
  };
  struct Seen {
    bool paused, focused;
    int backs;
  };
  std::vector<Seen> seen;
  int frame = 0;
  LogCapture log;
  ASSERT_EQ(runSdl(engine, {},
                   [&] {
                     // Looks at the probe before this frame's own events are pushed. Entry i of
                     // the list therefore shows the effect of what frame i pushed, and entry 0 the
                     // state right after the probe was built.
                     if (frame > 0 && probe)
                       seen.push_back({probe->paused, probe->focused, probe->backs});
                     switch (frame++) {
                       case 0:
                         // The probe is created inside engine.build after the demo scene is
                         // running. Until this first frame has passed the reference is empty,
                         // which is why the sampling above starts at frame 1.
                         engine.build([&] {
                           probe = createObject("Probe")->addComponent<LifecycleProbe>();
                         });
                         break;
                       case 1:
                         push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
                         push(SDL_APP_WILLENTERBACKGROUND);
                         push(SDL_APP_LOWMEMORY);
                         break;
                       case 2:
                         push(SDL_APP_DIDENTERFOREGROUND);
                         push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
                         break;
                       case 3:
                         pushKey(SDLK_AC_BACK);
                         break;
                       case 4:
                         pushKey(SDLK_ESCAPE);
                         break;
                       case 5:
                         push(SDL_APP_TERMINATING);
                         break;
                       default:
                         // Terminating ends the loop before this frame.
                         ADD_FAILURE() << "still running after SDL_APP_TERMINATING";
                         // Reached only if the event pushed in frame 5 did not end the loop.
                         // Returning false stops the run, so the failure is reported instead of
                         // the test hanging.
                         return false;
                     }
                     return true;
                   }),
            0);
  // Each entry is what the game heard by the frame after the previous entry's events.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_FALSE(seen[0].paused);
  EXPECT_TRUE(seen[1].paused) << "background";
  EXPECT_FALSE(seen[1].focused) << "focus lost";
  EXPECT_FALSE(seen[2].paused) << "foreground";
  EXPECT_TRUE(seen[2].focused) << "focus gained";
  EXPECT_EQ(seen[2].backs, 0);
  EXPECT_EQ(seen[3].backs, 1) << "back button, seen in one frame only";
  EXPECT_EQ(seen[4].backs, 2) << "escape";
  EXPECT_TRUE(log.contains("sdl: low memory"));
}

void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  // SDL keeps motion and button events in different members of one union, so just the member that
  // matches the type may be filled in. Motion carries the left button as held, as it does during a
  // drag.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void pushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  // Finger positions are fractions of the window from 0 to 1, not pixels, and the id tells fingers
  // apart from one event to the next.
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

TEST(SdlRender, MouseAndOneFingerBecomePointerEventsInViewPixels) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  Engine engine;
  ASSERT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  engine.setBuildList(renderDemoBuildList());
  SdlRunOptions opt;
  int frame = 0;
  struct Seen {
    bool held;
    Vec2 at;
  };
  std::vector<Seen> seen;
  ViewBox resized{};
  int screenW = 0, screenH = 0;
  ASSERT_EQ(runSdl(engine, opt,
                   [&] {
                     InputSystem* in = InputSystem::current();
                     // Without an input system there is nothing to look at, so the run ends. The
                     // check on the number of entries then fails the test.
                     if (!in) return false;
                     // Records the pointer at the start of frames 1 to 7, before new events are
                     // pushed, so entry i shows what the events of frame i led to.
                     if (frame > 0 && frame < 8) seen.push_back({in->held(), in->screen()});
                     switch (frame++) {
                       case 0:
                         pushMouse(SDL_MOUSEBUTTONDOWN, 640, 360);
                         break;
                       case 1:
                         pushMouse(SDL_MOUSEMOTION, 700, 400);
                         break;
                       case 2:
                         // A finger while the mouse is held is ignored.
                         pushFinger(SDL_FINGERDOWN, 9, 0.1f, 0.1f);
                         pushFinger(SDL_FINGERUP, 9, 0.1f, 0.1f);
                         pushMouse(SDL_MOUSEBUTTONUP, 710, 410);
                         break;
                       case 3:
                         // At 1280x720 the fractions 0.25 and 0.5 are pixel (320, 360). This
                         // finger becomes the pointer because the mouse has been released by now.
                         pushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
                         break;
                       case 4:
                         // A second finger neither moves nor lifts the pointer.
                         pushFinger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
                         pushFinger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
                         pushFinger(SDL_FINGERUP, 8, 0.8f, 0.8f);
                         pushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
                         break;
                       case 5:
                         pushFinger(SDL_FINGERUP, 7, 0.5f, 0.25f);
                         break;
                       case 6:
                         // A frame without events: the pointer has to stay released by itself
                         // after the finger was lifted.
                         break;
                       case 7:
                         // The window system may take some frames to carry out the new size. The
                         // frames after this one therefore look again each time until the drawable
                         // is 1000 wide, and give up after about 120 frames.
                         SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 720);
                         break;
                       default: {
                         int dw = 0, dh = 0;
                         SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &dw, &dh);
                         // The box is worked out from the same drawable size in the same frame as
                         // the engine's screen size, so the two can be compared whatever frame the
                         // resize arrives in.
                         resized = expandBox(dw, dh);
                         screenW = Screen::width();
                         screenH = Screen::height();
                         if (dw == 1000 || frame > 120) return false;
                       }
                     }
                     return true;
                   }),
            0);
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_TRUE(seen[0].held);
  EXPECT_FLOAT_EQ(seen[0].at.x, 640);
  EXPECT_FLOAT_EQ(seen[0].at.y, 360);
  EXPECT_TRUE(seen[1].held);
  EXPECT_FLOAT_EQ(seen[1].at.x, 700);
  EXPECT_FLOAT_EQ(seen[1].at.y, 400);
  EXPECT_FALSE(seen[2].held);
  // The finger came down at 0.1 of the width, which would be pixel 128. The position is that of
  // the mouse release instead.
  EXPECT_FLOAT_EQ(seen[2].at.x, 710) << "the ignored finger must not move the pointer";
  EXPECT_TRUE(seen[3].held);
  EXPECT_FLOAT_EQ(seen[3].at.x, 320);
  EXPECT_FLOAT_EQ(seen[3].at.y, 360);
  EXPECT_TRUE(seen[4].held) << "the second finger must not lift the pointer";
  EXPECT_FLOAT_EQ(seen[4].at.x, 640);
  EXPECT_FLOAT_EQ(seen[4].at.y, 180);
  EXPECT_FALSE(seen[5].held);
  EXPECT_FALSE(seen[6].held);
  // After the resize the view is the whole of the new drawable (1000x720 is between 4:3 and
  // 16:9).
  EXPECT_EQ(screenW, resized.w);
  EXPECT_EQ(screenH, resized.h);
  EXPECT_EQ(resized.w, 1000);
  EXPECT_EQ(resized.h, 720);
}

TEST(SdlRender, DemoSceneThroughTheExecutable) {
  const std::filesystem::path exe = std::filesystem::path(HH_TEST_HELPER_DIR) / ".." / "honkhaul";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "no honkhaul next to the tests";
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  const auto png = tempPng("hh_render_demo_exe");
  // Paths are put in single quotes so that spaces in them do not split the command. The data
  // directory points to the temporary one, which keeps the run away from the player's saved data.
  const std::string cmd =
      "SDL_AUDIODRIVER=dummy '" + exe.string() + "' --demo render --screenshot '" + png.string() +
      "' --after 0.5 --data-dir '" + std::filesystem::temp_directory_path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ASSERT_TRUE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG);
  {
    Shot shot(png.string());
    checkDemo(shot);
  }
  IMG_Quit();
  std::filesystem::remove(png);
}

// One start of the executable in the menu on a fixed clock: its report line and screenshot.
std::string runMenu(const std::filesystem::path& exe, const std::string& cacheDir,
                    const std::filesystem::path& png) {
  // The seed and the running time are fixed so that two starts show the same menu. Both starts are
  // given the same cache directory, and the data directory lies inside it, so everything is
  // removed together with it.
  const std::string cmd = "SDL_AUDIODRIVER=dummy HH_STARTUP_REPORT=1 HH_CACHE_DIR='" + cacheDir +
                          "' '" + exe.string() + "' --seed 3 --screenshot '" + png.string() +
                          "' --after 1.5 --data-dir '" + cacheDir + "/data'";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    // Reads the output to its end, so the program cannot block on a full pipe, and keeps the last
    // line that starts with the ten characters of the marker. Other output is ignored.
    while (std::fgets(buf, sizeof buf, p))
      if (std::strncmp(buf, "hh-report ", 10) == 0) out = buf;
    // A start that failed returns an empty string even if it had printed a report. The searches in
    // the caller then find nothing and the test fails.
    if (::pclose(p) != 0) out.clear();
  }
  return out;
}

TEST(SdlRender, AWarmStartShowsTheMenuTheSameWithoutTheTextLibraryInSmallerPages) {
  const std::filesystem::path exe = std::filesystem::path(HH_TEST_HELPER_DIR) / ".." / "honkhaul";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "no honkhaul next to the tests";
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under tools/xvfb-test)";
  TempDir dir;
  const auto coldPng = tempPng("hh_menu_cold"), warmPng = tempPng("hh_menu_warm");
  // The order matters: the first start finds an empty directory and fills it, and the second can
  // use what was kept there. The directory was emptied when dir was made.
  const std::string cold = runMenu(exe, dir.str(), coldPng);
  const std::string warm = runMenu(exe, dir.str(), warmPng);
  EXPECT_NE(cold.find(" text_library=1"), std::string::npos) << cold;
  // The report says that the font library was not started, so each text of the menu came from the
  // stored pictures.
  EXPECT_NE(warm.find(" text_library=0"), std::string::npos) << warm;
  // The warm start's atlas pages are cut close to the rows the cold start's pages held.
  auto atlasMb = [](const std::string& report) {
    // The searched text with its leading space is ten characters long, so the number begins ten
    // after the match. A report without it gives -1, which the check on the cold start turns into
    // a failure.
    const size_t at = report.find(" atlas_mb=");
    return at == std::string::npos ? -1.0 : std::strtod(report.c_str() + at + 10, nullptr);
  };
  EXPECT_GT(atlasMb(cold), 0);
  EXPECT_LT(atlasMb(warm), atlasMb(cold));
  ASSERT_TRUE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG);
  {
    Shot a(coldPng.string()), b(warmPng.string());
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    int differ = 0;
    for (int y = 0; y < a.h(); ++y)
      for (int x = 0; x < a.w(); ++x) {
        const Rgb p = a.at(x, y), q = b.at(x, y);
        // Any channel that differs makes the pixel count once. None may: stored sprites, stored
        // texts and smaller pages have to give exactly the picture of the first start.
        differ += p.r != q.r || p.g != q.g || p.b != q.b;
      }
    EXPECT_EQ(differ, 0);
  }
  IMG_Quit();
  std::filesystem::remove(coldPng);
  std::filesystem::remove(warmPng);
}

}  // namespace
}  // namespace hh::test

#else

// Stands in for the whole suite when the SDL backend is not built, so the run reports a skipped
// test with the reason instead of having no tests at all.
TEST(SdlRender, NeedsTheSdlBackend) {
  GTEST_SKIP() << "hh_tests_sdl is built without the SDL backend";
}

#endif
