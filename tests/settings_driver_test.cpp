// The settings panel played through the real executable: switches that stay off, and the ways out
// of the open panel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "driver_client.h"

namespace hh::test {
namespace {

// Drives the settings panel by sending JSON commands to a launched game and checking the replies.
// Panel wraps the common steps, and their order matters: enter() loads a scene and waits out its
// curtain, then open() clicks the settings button and expects time to stand still. Settings
// outlive a process through the data directory, so two Panels built one after the other on the
// same directory act as a relaunch.
class Panel : public DriverProcess {
 public:
  explicit Panel(const std::filesystem::path& dir)
      : DriverProcess({"--seed", "5", "--offline"}, dir) {}

  int scene() { return ok({{"cmd", "state"}})["scene"]; }
  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  // Needs a scene that shows SettingsButton with its curtain open. A failed ASSERT here returns
  // from open() only; the calling test carries on.
  void open() {
    ok({{"cmd", "click"}, {"button", "SettingsButton"}});
    ASSERT_EQ(ok({{"cmd", "state"}})["timeScale"], 0.0) << "the panel holds the game";
  }
  // Volume of every sound source by path.
  std::map<std::string, double> volumes() {
    std::map<std::string, double> out;
    const json list = ok({{"cmd", "objects"}, {"component", "AudioSource"}})["objects"];
    for (auto& o : list) out[o["path"]] = o["audio"]["volume"];
    // Looking up a missing path in the map gives 0.0, which would pass for silence, so the music
    // source must be present in the listing.
    EXPECT_EQ(out.count("BgS"), 1u);
    return out;
  }
  void expectSilent(const char* when) {
    SCOPED_TRACE(when);
    auto v = volumes();
    for (const char* p : {"BgS", "SoundManager/effectSource", "SoundManager/effectSource2",
                          "SoundManager/loopSource"})
      EXPECT_EQ(v[p], 0.0) << p;
  }
  // Into a scene with a panel, curtain open.
  void enter(int index) {
    ok({{"cmd", "load"}, {"scene", index}});
    advance(1.5);
  }
};

TEST(SettingsDriver, SoundAndMusicSwitchedOffStayOffAcrossScenesAndLaunches) {
  KeptDataDir dir("panel");
  {
    // The inner scope destroys this Panel before the second one starts on the same directory.
    Panel g(dir.path);
    g.advance(0.5);
    g.enter(4);
    g.open();
    g.ok({{"cmd", "click"}, {"button", "VolumeButton"}});
    g.ok({{"cmd", "click"}, {"button", "MusicButton"}});
    g.ok({{"cmd", "click"}, {"button", "CloseButton"}});
    g.expectSilent("after the panel closes");
    g.enter(6);
    g.expectSilent("in the next scene");
    g.open();
    g.ok({{"cmd", "click"}, {"button", "CloseButton"}});
    g.expectSilent("after a second close");
    json p = g.ok({{"cmd", "prefs"}})["prefs"];
    EXPECT_EQ(p["Volume"], 0);
    EXPECT_EQ(p["Music"], 0);
  }
  Panel again(dir.path);
  again.advance(0.5);
  again.enter(4);
  again.expectSilent("after a relaunch");
  // Switched back on, sound returns.
  again.open();
  // The buttons are toggles: the same two clicks that switched sound off in the first launch now
  // switch it on.
  again.ok({{"cmd", "click"}, {"button", "VolumeButton"}});
  again.ok({{"cmd", "click"}, {"button", "MusicButton"}});
  again.ok({{"cmd", "click"}, {"button", "CloseButton"}});
  auto v = again.volumes();
  EXPECT_EQ(v["BgS"], 0.5);
  EXPECT_EQ(v["SoundManager/effectSource"], 1.0);
}

TEST(SettingsDriver, SelectionAndNextLeaveWhileThePanelIsOpen) {
  struct Case {
    const char* button;
    double loadsAfter;  // seconds of real time
  };
  for (const Case& c : {Case{"SelectionButton", 0.25}, Case{"PanelNextButton", 0.0}}) {
    SCOPED_TRACE(c.button);
    KeptDataDir dir("panel");
    Panel g(dir.path);
    g.advance(0.5);
    g.enter(4);
    g.open();
    g.ok({{"cmd", "click"}, {"button", c.button}});
    // With 0.25 the scene must still be 4 right after the click and become 1 after the wait; with
    // 0.0 it must be 1 at once.
    if (c.loadsAfter > 0) {
      EXPECT_EQ(g.scene(), 4) << "the click sound plays out first";
      g.advance(c.loadsAfter);
    }
    json st = g.ok({{"cmd", "state"}});
    EXPECT_EQ(st["scene"], 1);
    EXPECT_EQ(st["timeScale"], 1.0) << "the house map does not start frozen";
  }
}

TEST(SettingsDriver, BackKeyOpensAndClosesThePanelWhereItsButtonShows) {
  KeptDataDir dir("panel");
  Panel g(dir.path);
  auto panelOpen = [&] {
    const json o = g.ok({{"cmd", "objects"}, {"name", "SettingPanelPopup"}})["objects"];
    // An empty list counts as closed, and the test for it must come first because o[0] needs an
    // element.
    return !o.empty() && o[0]["active"].get<bool>();
  };
  auto back = [&] { g.ok({{"cmd", "app"}, {"event", "back"}}); };
  g.advance(1.5);
  // The menu and a mini-game alike.
  for (int scene : {0, 4}) {
    SCOPED_TRACE(scene);
    // Scene 0 is already running, its curtain given 1.5 seconds above, so only scene 4 is loaded.
    if (scene != 0) g.enter(scene);
    back();
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(g.ok({{"cmd", "state"}})["timeScale"], 0.0) << "the panel holds the game";
    back();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(g.ok({{"cmd", "state"}})["timeScale"], 1.0);
  }
  // While the curtain moves the panel stays shut, as its button would keep it.
  g.ok({{"cmd", "load"}, {"scene", 6}});
  // The load above is sent directly because enter() would also advance 1.5 seconds and miss the
  // moving curtain.
  back();
  EXPECT_FALSE(panelOpen()) << "opened over the moving curtain";
  g.advance(1.5);
  back();
  EXPECT_TRUE(panelOpen()) << "once the curtain is open";
}

}  // namespace
}  // namespace hh::test
