// Audio timing on the headless clock, app services and the game state registry.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backends/common/desktop_app.h"
#include "backends/headless/headless_app.h"
#include "engine/audio.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/debug_state.h"
#include "platform/log.h"
#include "platform/time.h"
#include "test_util.h"

namespace hh::test {
namespace {

// What the device was told. It lives in the fixture because the audio system owns the device
// itself, and the tests need the record without reaching into it.
struct DeviceLog {
  struct Play {
    std::string clip;
    float volume;
    bool loop;
    int id;
  };
  std::vector<Play> plays;
  std::vector<int> stops;
  // Changes sent after a voice has started; the volume it started with is in its Play entry.
  std::vector<std::pair<int, float>> volumes;
};

class RecordingDevice : public AudioDevice {
 public:
  explicit RecordingDevice(DeviceLog* log) : log_(log) {}
  // Voice ids count up from 1, and the entry holds the same id that is returned, so a test can
  // match later stops and volume changes to the play that caused them.
  int play(const AudioClipInfo& clip, float volume, bool loop) override {
    log_->plays.push_back({clip.id, volume, loop, next_});
    return next_++;
  }
  void stop(int voice) override { log_->stops.push_back(voice); }
  void setVolume(int voice, float volume) override { log_->volumes.push_back({voice, volume}); }

 private:
  DeviceLog* log_;
  int next_ = 1;
};

class AudioTest : public EngineTest {
 protected:
  // Lengths are chosen against the 60 frames a second of the test clock: 0.5 s is 30 frames,
  // 1.140862 s falls between 68 and 69, and 1/60 s is a single frame. Clips given no kind behave
  // as effects in the ducking test.
  AudioTest() {
    AudioClips::add({"test_half", 0.5f, false});
    AudioClips::add({"test_cheer", 1.140862f, false});
    AudioClips::add({"test_tick", 1.0f / 60.0f, false});
    AudioClips::add({"test_two", 2.0f, false});
    AudioClips::add({"test_hum", 2.0f, true});
    AudioClips::add({"test_line", 1.0f, false, AudioKind::Voice});
    AudioClips::add({"test_song", 20.0f, true, AudioKind::Music});
    AudioClips::add({"test_rain", 4.0f, true, AudioKind::Loop});
    audio = AudioSystem::current();
    audio->setDevice(std::make_unique<RecordingDevice>(&device));
  }
  // The recording device writes into this fixture, which goes before the engine does.
  ~AudioTest() override {
    audio->setDevice(nullptr);
    // Some tests pause or slow the game, and the next one must start at normal speed.
    Time::setTimeScale(1);
  }

  AudioSource* source(const std::string& name = "speaker") {
    return createObject(name)->addComponent<AudioSource>();
  }

  // The volume the device was last told for a voice.
  float volumeOf(int id) const {
    for (auto it = device.volumes.rbegin(); it != device.volumes.rend(); ++it)
      if (it->first == id) return it->second;
    for (const auto& p : device.plays)
      if (p.id == id) return p.volume;
    return -1;
  }
  AudioSource* looping(const std::string& clip, float volume) {
    AudioSource* s = source(clip);
    s->clip = clip;
    s->loop = true;
    s->volume = volume;
    s->play();
    return s;
  }

  DeviceLog device;
  AudioSystem* audio = nullptr;
};

TEST_F(AudioTest, AClipPlaysForExactlyItsDurationToTheFrame) {
  struct Case {
    const char* clip;
    bool oneShot;
    // Frames after which the clip must still sound; one more and it must be over. The 0.5 s clip
    // plays after 29 frames and is silent after 30; the 1.140862 s clip lasts 68.45 frames, so it
    // plays after 68 and is silent after 69.
    int lastPlayingFrame;
  };
  const Case cases[] = {
      {"test_half", false, 29}, {"test_half", true, 29}, {"test_cheer", false, 68},
      {"test_cheer", true, 68}, {"test_tick", false, 0}, {"test_tick", true, 0},
      {"test_two", false, 119},
  };
  for (const Case& c : cases) {
    AudioSource* s = source(c.clip);
    if (c.oneShot) {
      s->playOneShot(c.clip);
    } else {
      s->clip = c.clip;
      s->play();
    }
    EXPECT_TRUE(s->isPlaying()) << c.clip;
    frames(c.lastPlayingFrame);
    EXPECT_TRUE(s->isPlaying()) << c.clip << " after " << c.lastPlayingFrame << " frames";
    frames(1);
    EXPECT_FALSE(s->isPlaying()) << c.clip << " after " << c.lastPlayingFrame + 1 << " frames";
    // Destruction is not complete until a frame has run, so one passes before the next case makes
    // its source.
    destroy(s->gameObject());
    frames(1);
  }
  EXPECT_EQ(audio->voiceCount(), 0u);
  // Clips that end on their own are never stopped on the device.
  EXPECT_TRUE(device.stops.empty());
}

TEST_F(AudioTest, OneShotsOverlapAndPlayRestartsOnlyTheMainClip) {
  AudioSource* s = source();
  s->playOneShot("test_half");
  frames(10);
  s->playOneShot("test_half");
  // The first one-shot ran from frame 0 to 30, the second runs from 10 to 40. At frame 39 only the
  // second is left, and one more frame ends it.
  frames(29);
  EXPECT_TRUE(s->isPlaying()) << "the second one-shot is still sounding";
  EXPECT_EQ(audio->voiceCount(), 1u);
  frames(1);
  EXPECT_FALSE(s->isPlaying());
  ASSERT_EQ(device.plays.size(), 2u);

  s->clip = "test_two";
  s->play();
  s->playOneShot("test_cheer");
  s->play();
  // Plays 0 and 1 are the earlier one-shots, 2 is the first main clip, 3 the cheer and 4 the
  // restarted main clip. Only 2 is stopped, which leaves the cheer and the new main voice
  // sounding.
  EXPECT_EQ(device.stops, std::vector<int>{device.plays[2].id}) << "only the first main voice";
  EXPECT_EQ(audio->voiceCount(), 2u);
  // A one-shot borrows the source without changing its clip or loop settings.
  EXPECT_EQ(s->clip, "test_two");
  EXPECT_FALSE(s->loop);
}

TEST_F(AudioTest, LoopsPlayUntilStoppedAndStopSilencesOneShots) {
  AudioSource* s = source();
  s->clip = "test_hum";
  s->loop = true;
  s->play();
  s->playOneShot("test_two");
  // Ten seconds: the 2 s loop has gone round several times, while the 2 s one-shot ended long ago
  // even though the source has loop set.
  frames(600);
  EXPECT_TRUE(s->isPlaying());
  ASSERT_EQ(device.plays.size(), 2u);
  EXPECT_TRUE(device.plays[0].loop);
  EXPECT_FALSE(device.plays[1].loop);
  s->playOneShot("test_half");
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  // Play 1 is absent because it had already run out; stop reaches the loop and the one-shot still
  // sounding, and nothing else.
  EXPECT_EQ(device.stops, (std::vector<int>{device.plays[0].id, device.plays[2].id}));
  EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(AudioTest, DestroyingDisablingOrHidingASourceStopsItsVoices) {
  struct Case {
    const char* how;
    void (*act)(AudioSource*);
    // Disabling and deactivating silence the source within the call itself, while a destroyed
    // source is only required to be silent once the next frame has run.
    bool stoppedAtOnce;
  };
  const Case cases[] = {
      {"destroy", [](AudioSource* s) { destroy(s->gameObject()); }, false},
      {"destroy component", [](AudioSource* s) { destroy(s); }, false},
      {"disable", [](AudioSource* s) { s->setEnabled(false); }, true},
      {"deactivate", [](AudioSource* s) { s->gameObject()->setActive(false); }, true},
  };
  for (const Case& c : cases) {
    // Empties the record in place, so the pointer the device holds stays good.
    device = {};
    AudioSource* s = source(c.how);
    Ref<AudioSource> ref(s);
    s->clip = "test_hum";
    s->loop = true;
    s->play();
    s->playOneShot("test_two");
    c.act(s);
    if (c.stoppedAtOnce) {
      EXPECT_FALSE(s->isPlaying()) << c.how;
      EXPECT_EQ(device.stops.size(), 2u) << c.how;
    }
    frames(1);
    // Checked again for the cases that stopped at once: the frame must not stop the same voices a
    // second time.
    EXPECT_EQ(device.stops.size(), 2u) << c.how;
    EXPECT_EQ(audio->voiceCount(), 0u) << c.how;
    if (!c.stoppedAtOnce) {
      EXPECT_FALSE(ref) << c.how;
    }
  }
  // An inactive source does not start.
  AudioSource* hidden = source("hidden");
  hidden->gameObject()->setActive(false);
  LogCapture log;
  // The request is dropped with a log line, not kept for when the source becomes active.
  hidden->playOneShot("test_half");
  EXPECT_FALSE(hidden->isPlaying());
  EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(AudioTest, SoundRunsOnUnscaledTimeWhileTheGameIsPaused) {
  Time::setTimeScale(0);
  AudioSource* s = source();
  s->playOneShot("test_half");
  frames(29);
  EXPECT_TRUE(s->isPlaying());
  frames(1);
  EXPECT_FALSE(s->isPlaying());
  // Game time has not moved at all, although 30 frames passed and the clip ran to its end.
  EXPECT_EQ(Time::time(), 0.0);

  Time::setTimeScale(0.25f);
  s->playOneShot("test_half");
  // At a quarter speed these 30 frames are only 0.125 s of game time, yet the full 0.5 s of sound
  // has gone by.
  frames(30);
  EXPECT_FALSE(s->isPlaying()) << "a slowed game does not slow the sound";
}

TEST_F(AudioTest, VolumeAndMuteReachPlayingVoices) {
  AudioSource* s = source();
  s->volume = 2;
  s->clip = "test_hum";
  s->loop = true;
  s->play();
  ASSERT_EQ(device.plays.size(), 1u);
  EXPECT_EQ(device.plays[0].volume, 1.0f) << "above 1 plays at full";
  const int id = device.plays[0].id;

  s->volume = 0.25f;
  frames(1);
  s->mute = true;
  frames(1);
  frames(1);
  s->mute = false;
  s->volume = -1;
  frames(1);
  s->volume = 0.75f;
  frames(1);
  // The volume is compared once a frame after clamping. The second muted frame sends nothing, and
  // neither does the step from muted to -1, since both come out as 0, which the device already
  // has.
  EXPECT_EQ(device.volumes,
            (std::vector<std::pair<int, float>>{{id, 0.25f}, {id, 0.0f}, {id, 0.75f}}))
      << "unchanged volumes are not sent again";

  s->volume = 0.5f;
  s->playOneShot("test_half", 0.5f);
  // The source's volume times the one-shot's own scale, 0.5 * 0.5, applied at the start without
  // waiting for a frame.
  EXPECT_EQ(device.plays.back().volume, 0.25f);
}

TEST_F(AudioTest, MusicAndLoopsDuckUnderAVoiceLineAndComeBackOverHalfASecond) {
  looping("test_song", 0.5f);
  looping("test_rain", 0.6f);
  // Ids are taken by play order, song first and rain second, before other sounds are added.
  const int song = device.plays[0].id, rain = device.plays[1].id;
  AudioSource* fx = source("effects");
  frames(10);
  fx->playOneShot("test_half");
  const int effect = device.plays.back().id;
  EXPECT_FLOAT_EQ(volumeOf(song), 0.5f) << "an effect ducks nothing";

  AudioSource* speaker = source("speaker");
  speaker->playOneShot("test_line");
  const int line = device.plays.back().id;
  // Decibels to a factor: 10^(-8/20) is about 0.398, so the song goes from 0.5 to about 0.199 and
  // the rain from 0.6 to about 0.239.
  const float down = std::pow(10.0f, AudioSystem::kDuckDb / 20);  // -8 dB
  frames(2);
  // On its way down after two frames, all the way down within 0.1 s.
  EXPECT_LT(volumeOf(song), 0.5f);
  EXPECT_GT(volumeOf(song), 0.5f * down);
  frames(4);
  // Six frames after the line began, which is the 0.1 s allowed for the way down.
  EXPECT_FLOAT_EQ(volumeOf(song), 0.5f * down);
  EXPECT_FLOAT_EQ(volumeOf(rain), 0.6f * down);
  EXPECT_FLOAT_EQ(volumeOf(effect), 1.0f) << "effects and the voice itself stay";
  EXPECT_FLOAT_EQ(volumeOf(line), 1.0f);
  // A loop that starts under the voice starts ducked.
  looping("test_rain", 0.5f);
  // No frame has run since this loop started, so the ducked volume must already be in the play
  // call; otherwise it would begin with a loud burst.
  EXPECT_FLOAT_EQ(volumeOf(device.plays.back().id), 0.5f * down);

  // Held for the whole line (one second from its start)...
  frames(52);
  // 58 of the line's 60 frames have passed; the two that follow end it.
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_FLOAT_EQ(volumeOf(song), 0.5f * down);
  frames(2);
  ASSERT_FALSE(speaker->isPlaying());
  // ...then back over half a second: half way (-4 dB) after a quarter, all the way after it.
  frames(14);
  // Compared in decibels, where 8 dB over 30 frames is about 0.27 dB a frame. The 0.6 dB margin
  // therefore allows the way back to be about two frames early or late.
  EXPECT_NEAR(20 * std::log10(volumeOf(song) / 0.5f), AudioSystem::kDuckDb / 2, 0.6f);
  frames(16);
  EXPECT_FLOAT_EQ(volumeOf(song), 0.5f);
  EXPECT_FLOAT_EQ(volumeOf(rain), 0.6f);
  EXPECT_FLOAT_EQ(audio->duckGain(), 1.0f);

  // A line stopped early lets the music come back from then, not from where it would have ended.
  speaker->playOneShot("test_line");
  frames(10);
  speaker->stop();
  // The line would have gone on for another 50 frames. If the duck were held until then, the song
  // would still be at its lowest here; counted from the stop, the half second is over, with one
  // frame to spare.
  frames(31);
  EXPECT_FLOAT_EQ(volumeOf(song), 0.5f);
}

TEST_F(AudioTest, ClipsComeFromTheManifest) {
  ASSERT_TRUE(AudioClips::loadManifest(HH_SOURCE_ASSET_DIR));
  const AudioClipInfo* cheer = AudioClips::find("cheer_00");
  ASSERT_NE(cheer, nullptr);
  // The length comes from the manifest as a float, so it is compared with a small margin.
  EXPECT_NEAR(cheer->seconds, 0.897778f, 1e-6f);
  EXPECT_EQ(audioClipFile("cheer_00"), "cheer_00.ogg");
  // The kind of each clip, which sets what ducks under what.
  const std::pair<const char*, AudioKind> kinds[] = {
      {"cheer_00", AudioKind::Voice},    {"voice_fuel1", AudioKind::Voice},
      {"music_bg1", AudioKind::Music},   {"rain", AudioKind::Loop},
      {"engine_drive", AudioKind::Loop}, {"horn", AudioKind::Effect},
  };
  for (const auto& [id, kind] : kinds) {
    const AudioClipInfo* c = AudioClips::find(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->kind, kind) << id;
  }

  LogCapture log;
  EXPECT_FALSE(AudioClips::loadManifest("/nonexistent"));
  AudioSource* s = source();
  s->clip = "no_such_clip";
  // An unknown clip never reaches the device; the source stays silent and the log names the clip
  // that was asked for.
  s->play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(device.plays.empty());
  EXPECT_TRUE(log.contains("no_such_clip"));
}

TEST_F(AudioTest, PlayOnAwakeStartsWithTheScene) {
  Ref<AudioSource> music;
  engine.build([&] {
    // The component is added before its fields are set, so the automatic start has to wait until
    // the build function has filled in the clip and the flags.
    AudioSource* a = source("music");
    a->clip = "test_hum";
    a->loop = true;
    a->playOnAwake = true;
    music = a;
  });
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->isPlaying());
  // Five seconds, well past the clip's 2 s, so it is still sounding only because the loop flag was
  // seen at the start.
  frames(300);
  EXPECT_TRUE(music->isPlaying());
}

// ---- app services ----

TEST(WebAddress, AcceptsOnlyAbsoluteHttpAndHttpsWithAHost) {
  struct Case {
    // A std::string and not a char pointer, since one case holds a NUL inside the host. That case
    // passes its length, 19, or the text would end at the NUL and be tested as a shorter address.
    std::string url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com", true},
      {"http://example.com/path?q=1#top", true},
      {"HTTPS://Example.COM/", true},
      {"https://sub.example.co.uk:8443/a", true},
      {"http://[::1]:8080/", true},
      {"https://play.example.com/store/apps/details?id=com.honkhaul.game", true},
      {"http://", false},
      {"https://", false},
      {"https:///path", false},
      {"http://:80", false},
      {"http://example.com:", false},
      {"http://example.com:80x", false},
      {"http://user:pw@example.com", false},
      {"http://exa mple.com", false},
      {"http://example.com/a b", false},
      {" http://example.com", false},
      {"http://example.com\n", false},
      {std::string("http://exa\0mple.com", 19), false},
      {"http://example.com/\x7f", false},
      {"http://example.com\\@evil.com", false},
      {"http://.example.com", false},
      {"http://exa..mple.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com", false},
      {"//example.com", false},
      {"example.com", false},
      {"httpx://example.com", false},
      {"", false},
  };
  // The scheme may be in either letter case and a port may follow a name or a bracketed IPv6 host.
  // A colon with no digits, a user name, an empty part between dots, or a space or control
  // character anywhere makes the whole address fail; nothing is trimmed or repaired.
  for (const Case& c : cases) EXPECT_EQ(isWebAddress(c.url), c.ok) << c.url;
}

class AppServicesTest : public ::testing::Test {
 protected:
  // Removes the service a test installed, so that its quit request and network state do not reach
  // the next test.
  ~AppServicesTest() override { App::install(nullptr); }
};

TEST_F(AppServicesTest, HeadlessServiceRecordsWhatTheGameAsks) {
  auto owned = std::make_unique<HeadlessAppServices>();
  // Taken before ownership moves to App; it may be used only until the second install below
  // replaces the service.
  HeadlessAppServices* h = owned.get();
  App::install(std::move(owned));
  EXPECT_TRUE(App::internetReachable());
  h->setReachable(false);
  EXPECT_FALSE(App::internetReachable());

  App::vibrate();
  App::vibrate();
  EXPECT_EQ(h->vibrations(), 2);
  App::setScreenSleepTimeout(-1);
  EXPECT_EQ(h->sleepTimeout(), -1);

  EXPECT_TRUE(App::openUrl("https://example.com/honk"));
  EXPECT_FALSE(App::openUrl("javascript:alert(1)"));
  EXPECT_FALSE(h->openUrl("file:///etc/passwd"));
  // Refused addresses are not recorded, whether they came through App or straight to the service,
  // so the list holds only what would really have been opened.
  EXPECT_EQ(h->openedUrls(), std::vector<std::string>{"https://example.com/honk"});
  EXPECT_EQ(App::packageId(), "com.honkhaul.game");

  EXPECT_FALSE(App::quitRequested());
  App::quit();
  EXPECT_TRUE(App::quitRequested());
  EXPECT_TRUE(h->quitRequested());
  // A new service is a new session.
  App::install(std::make_unique<HeadlessAppServices>(false));
  // The quit request belonged to the service that was replaced. The new one was built with false,
  // so it starts out offline.
  EXPECT_FALSE(App::quitRequested());
  EXPECT_FALSE(App::internetReachable());
}

TEST_F(AppServicesTest, WithoutAServiceEveryRequestIsLoggedAndRefused) {
  App::install(nullptr);
  LogCapture log;
  App::vibrate();
  // A valid address, so the refusal comes from having no service and not from the address check.
  EXPECT_FALSE(App::openUrl("https://example.com"));
  EXPECT_FALSE(App::internetReachable());
  EXPECT_TRUE(log.contains("vibrate"));
  EXPECT_TRUE(log.contains("example.com"));
}

TEST_F(AppServicesTest, DesktopServiceHonoursOfflineAndRefusesNonWebAddresses) {
  DesktopAppServices offline(true);
  EXPECT_FALSE(offline.internetReachable());
  offline.overrideReachable(true);
  EXPECT_TRUE(offline.internetReachable());
  // Clearing the override does not bring back the offline flag given at construction; the answer
  // now comes from the machine's network interfaces, so it is compared with them and not with a
  // fixed value.
  offline.overrideReachable(std::nullopt);
  EXPECT_EQ(offline.internetReachable(), anyNetworkInterfaceUp());

  LogCapture log;
  EXPECT_FALSE(offline.openUrl("file:///etc/passwd"));
  // The http scheme alone is not enough: the text after it must pass as a host too.
  EXPECT_FALSE(offline.openUrl("http://x.example; rm -rf ~"));
  EXPECT_TRUE(log.contains("refusing"));
  EXPECT_EQ(offline.packageId(), "com.honkhaul.game");
  offline.quit();
  EXPECT_TRUE(offline.quitRequested());
}

// ---- game state registry ----

TEST(GameState, ProvidersMergeAndTheFirstThatTakesAFieldWins) {
  // The providers below hold references to score and asked, so both are declared first and outlive
  // the entries.
  int score = 3;
  std::vector<std::string> asked;
  DebugStateEntry a(
      "a",
      [&] {
        return nlohmann::json{{"score", score}};
      },
      [&](const std::string& f, const nlohmann::json& v) {
        asked.push_back("a:" + f);
        // Returning false passes the field on to the next provider; returning true ends the
        // search.
        if (f != "score") return false;
        score = v.get<int>();
        return true;
      });
  DebugStateEntry b(
      "b", [] { return nlohmann::json(7); },
      [&](const std::string& f, const nlohmann::json&) {
        asked.push_back("b:" + f);
        return false;
      });
  nlohmann::json s = DebugState::snapshot();
  // An object's fields are merged into the top level, so score is found there and not under "a".
  EXPECT_EQ(s["score"], 3);
  EXPECT_EQ(s["b"], 7) << "a value that is not an object goes under its name";

  EXPECT_TRUE(DebugState::set("score", 10));
  EXPECT_EQ(score, 10);
  EXPECT_FALSE(DebugState::set("missing", 1));
  // The score never reached b because a took it, while the missing field went to both in the order
  // they were registered.
  EXPECT_EQ(asked, (std::vector<std::string>{"a:score", "a:missing", "b:missing"}));

  // Copies hold nothing; the original leaves the registry when it goes.
  const size_t before = DebugState::count();
  {
    DebugStateEntry copy(a);
    EXPECT_FALSE(copy.registered());
    // The registration moves from b to this entry, which gives it up at the end of the block. That
    // is why the count drops by one and "b" leaves the snapshot although the variable b still
    // exists; the unregistered copy of a changes nothing.
    DebugStateEntry moved(std::move(b));
    EXPECT_TRUE(moved.registered());
    EXPECT_FALSE(b.registered());
  }
  EXPECT_EQ(DebugState::count(), before - 1);
  EXPECT_FALSE(DebugState::snapshot().contains("b"));
  // Leaves the registry at once, without waiting for the entry to be destroyed.
  a.reset();
  EXPECT_FALSE(DebugState::snapshot().contains("score"));
}

}  // namespace
}  // namespace hh::test
