// The automation driver, through the real executable on pipes: every command against the small
// driver scene, and garbage that must be answered without a crash or a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver_client.h"

// Each test starts a process of its own, so counters, time and preferences begin fresh and then
// build up from one command to the next within that test. Commands go out as one JSON object a
// line, and answers come back in the same order, which is what pairs a question with its answer.
// The helpers ask the process again on each call instead of caching, so an expectation sees the
// state after the last command. A test ends by closing the input or sending quit, and then checks
// for exit status 0.
extern char** environ;

namespace hh::test {
namespace {

using json = nlohmann::json;

// The process on a fixed seed and, by default, the small demo scene. It passes no data directory,
// so the base makes an empty one and removes it in its destructor.
class Honkhaul : public DriverProcess {
 public:
  // `demo` names a demo build list; empty runs the game itself.
  explicit Honkhaul(const std::string& demo = "driver") : DriverProcess(args(demo)) {}

 private:
  // Static because it runs while the base is being constructed, before this object exists.
  static std::vector<std::string> args(const std::string& demo) {
    // Naming a seed here keeps DriverProcess from appending its own "--seed 1". The default demo
    // gives "--headless --drive --data-dir <dir> --seed 7 --demo driver".
    std::vector<std::string> a = {"--seed", "7"};
    if (!demo.empty()) a.insert(a.end(), {"--demo", demo});
    return a;
  }
};

// Takes the "game" part of a fresh state answer, one round trip a call. An error answer has no
// such key and yields null, so the caller's comparison fails instead of throwing.
json game(Honkhaul& h) {
  return h.ok({{"cmd", "state"}})["game"];
}

// Expects the name to be unique in the scene. With several matches it reports a failure and
// returns the first; with none it returns an empty object, so later lookups give null and the test
// goes on.
json objectNamed(Honkhaul& h, const std::string& name) {
  json list = h.ok({{"cmd", "objects"}, {"name", name}})["objects"];
  EXPECT_EQ(list.size(), 1u) << name;
  return list.empty() ? json::object() : list[0];
}

// Compares an array of numbers element by element within `eps`. The ASSERTs leave only this
// helper, not the calling test.
void expectNear(const json& v, std::vector<double> want, double eps = 1e-3) {
  ASSERT_TRUE(v.is_array());
  ASSERT_EQ(v.size(), want.size()) << v.dump();
  // The size check above keeps this index in range; reading past the end of a const json array is
  // undefined.
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(v[i].get<double>(), want[i], eps) << v.dump();
}

// Reads the scene without touching it, so the expected values are those the demo scene is built
// with.
TEST(Driver, ReportsTheSceneAndFindsObjectsByEveryFilter) {
  Honkhaul h;
  json s = h.ok({{"cmd", "state"}});
  EXPECT_EQ(s["scene"], 0);
  EXPECT_EQ(s["sceneName"], "demo.driver");
  EXPECT_EQ(s["timeScale"], 1.0);
  EXPECT_EQ(s["game"]["boxPresses"], 0);
  EXPECT_EQ(s["game"]["buttonClicks"], 0);

  json box = objectNamed(h, "Box");
  EXPECT_EQ(box["path"], "Box");
  EXPECT_EQ(box["tag"], "Crate");
  EXPECT_EQ(box["active"], true);
  expectNear(box["position"], {-3, 0, 0});
  expectNear(box["scale"], {1, 1, 1});
  // 0.8 has no exact binary form, so alpha is compared within a tolerance.
  EXPECT_NEAR(box["alpha"].get<double>(), 0.8, 1e-5);
  EXPECT_EQ(box["layer"], "Default");
  EXPECT_EQ(box["order"], 5);
  EXPECT_EQ(box["collider"]["enabled"], true);
  EXPECT_EQ(box["collider"]["trigger"], false);
  // Bounds are least x, least y, greatest x, greatest y: a box centred on (-3, 0) that reaches 1
  // to each side gives -4, -1, -2, 1.
  expectNear(box["collider"]["bounds"], {-4, -1, -2, 1});
  EXPECT_NE(std::find(box["components"].begin(), box["components"].end(), "SpriteRenderer"),
            box["components"].end());

  json zone = objectNamed(h, "Zone");
  EXPECT_EQ(zone["collider"]["trigger"], true);
  // On a json that is not const, [] turns an absent key into null, so this holds for a null value
  // and for a missing key alike.
  EXPECT_TRUE(zone["alpha"].is_null());
  EXPECT_TRUE(zone["layer"].is_null());

  // One query and the paths it must return, in the order of the answer, since the vectors are
  // compared as they stand.
  struct Case {
    json filter;
    std::vector<std::string> paths;
  };
  // Filters in one command must all match: the tag "Secret" alone finds Hidden, but together with
  // active true it finds nothing. Without an "active" filter inactive objects are found too.
  const Case cases[] = {
      {{{"name", "Box"}}, {"Box"}},
      {{{"path", "Canvas/Button"}}, {"Canvas/Button"}},
      {{{"tag", "Secret"}}, {"Hidden"}},
      {{{"tag", "Secret"}, {"active", true}}, {}},
      {{{"active", false}}, {"Hidden"}},
      {{{"component", "UIButton"}}, {"Canvas/Button", "Canvas/Locked"}},
      {{{"component", "CircleCollider2D"}}, {"Zone"}},
      {{{"component", "PressCounter"}, {"tag", "Crate"}}, {"Box"}},
      {{{"name", "Nobody"}}, {}},
  };
  for (const Case& c : cases) {
    json cmd = c.filter;
    cmd["cmd"] = "objects";
    std::vector<std::string> got;
    // The answer is kept in a local because a loop straight over a part of the temporary could
    // outlive the temporary itself.
    const json found = h.ok(cmd);
    for (auto& o : found["objects"]) got.push_back(o["path"]);
    EXPECT_EQ(got, c.paths) << c.filter.dump();
  }
  // End of input is the driver's signal to finish, so it must come before the wait for the exit.
  h.closeInput();
  EXPECT_EQ(h.waitExit(), 0);
}

// The counters add up through the whole test, so each expected number includes the presses and
// clicks of the steps before it.
TEST(Driver, PointerCommandsReachTheBoxAndTheButton) {
  Honkhaul h;
  EXPECT_EQ(h.ok({{"cmd", "tap"}, {"object", "Box"}})["pressed"], "Box");
  EXPECT_EQ(game(h)["boxPresses"], 1);
  EXPECT_EQ(game(h)["boxReleases"], 1);

  // The box follows a held pointer.
  EXPECT_EQ(h.ok({{"cmd", "press"}, {"x", -3}, {"y", 0.5}})["pressed"], "Box");
  // The box was held at (-3, 0.5), half a unit above its centre, and ends exactly at the pointer's
  // (0, 1): it takes the pointer's position and keeps no grab offset, which would have left it at
  // (0, 0.5).
  h.ok({{"cmd", "move"}, {"x", 0}, {"y", 1}});
  EXPECT_EQ(h.ok({{"cmd", "release"}})["released"], "Box");
  expectNear(objectNamed(h, "Box")["position"], {0, 1, 0});
  json g = game(h);
  EXPECT_EQ(g["boxPresses"], 2);
  EXPECT_EQ(g["boxReleases"], 2);
  // Only a lower bound, as the test does not fix how many drag events one move makes.
  EXPECT_GE(g["boxDrags"].get<int>(), 1);

  // A press on empty ground goes nowhere.
  EXPECT_TRUE(h.ok({{"cmd", "press"}, {"x", -6}, {"y", -3}})["pressed"].is_null());
  // Lets the pointer go again, so that the drag below starts from a fresh press.
  h.ok({{"cmd", "release"}, {"x", -6}, {"y", -3}});
  EXPECT_EQ(game(h)["boxPresses"], 2);

  EXPECT_EQ(
      h.ok({{"cmd", "drag"}, {"object", "Box"}, {"to", {3, -1}}, {"seconds", 0.5}})["pressed"],
      "Box");
  expectNear(objectNamed(h, "Box")["position"], {3, -1, 0});
  // A drag target may also be an object's name; the box then lands on that object's position, here
  // (4, -2).
  h.ok({{"cmd", "drag"}, {"object", "Box"}, {"to", "Zone"}, {"seconds", 0.25}});
  expectNear(objectNamed(h, "Box")["position"], {4, -2, 0});

  // A button can be asked for by its bare name, while the answer gives its full path.
  EXPECT_EQ(h.ok({{"cmd", "click"}, {"button", "Button"}})["clicked"], "Canvas/Button");
  EXPECT_EQ(game(h)["buttonClicks"], 1);
  // A tap on a UI object presses the widget under its rectangle.
  EXPECT_EQ(h.ok({{"cmd", "tap"}, {"object", "Canvas/Button"}})["pressedUI"], "Canvas/Button");
  EXPECT_EQ(game(h)["buttonClicks"], 2);

  // A command that must fail, and a piece of text its error has to contain.
  struct Bad {
    json cmd;
    std::string says;
  };
  // Box and Hidden exist but carry no button, so their error differs from that of Nobody. Hidden
  // is inactive, which shows that the lookup covers inactive objects as well.
  const Bad bad[] = {
      {{{"cmd", "click"}, {"button", "Locked"}}, "not interactable"},
      {{{"cmd", "click"}, {"button", "Box"}}, "no UIButton"},
      {{{"cmd", "click"}, {"button", "Hidden"}}, "no UIButton"},
      {{{"cmd", "click"}, {"button", "Nobody"}}, "no object"},
      {{{"cmd", "tap"}, {"object", "Nobody"}}, "no object"},
  };
  for (const Bad& b : bad) {
    json a = h.ask(b.cmd);
    // Stops here if there is no error text, because reading a string from null would throw.
    ASSERT_TRUE(a.contains("error")) << b.cmd.dump() << " -> " << a.dump();
    EXPECT_NE(a["error"].get<std::string>().find(b.says), std::string::npos) << a.dump();
  }
  // The two clicks from before the refused commands are still the only ones.
  EXPECT_EQ(game(h)["buttonClicks"], 2);

  json log = h.ok({{"cmd", "log"}});
  bool sawClick = false;
  for (auto& l : log["lines"])
    sawClick = sawClick || (l["level"] == "info" && l["text"].get<std::string>().find(
                                                        "button clicked 2") != std::string::npos);
  EXPECT_TRUE(sawClick) << log.dump();
  // Lines are handed out once.
  EXPECT_TRUE(h.ok({{"cmd", "log"}})["lines"].empty());

  // The stored count matches the game's own: one click command and one tap on the button.
  EXPECT_EQ(h.ok({{"cmd", "prefs"}})["prefs"]["demo.clicks"], 2);
  // The process has to end before its preferences file is read below.
  h.closeInput();
  EXPECT_EQ(h.waitExit(), 0);
  // The store the driver reported is the one on disk.
  std::ifstream prefs(h.dir() / "prefs.json");
  // Parsing without exceptions turns a missing or broken file into a discarded value, whose dump
  // lacks the key, so the test fails instead of throwing. Searching the dump leaves the layout of
  // the file open.
  EXPECT_NE(json::parse(prefs, nullptr, false).dump().find("demo.clicks"), std::string::npos);
}

TEST(Driver, TimeScenesAppEventsNetworkAndGameState) {
  Honkhaul h;
  json a = h.ok({{"cmd", "advance"}, {"seconds", 0.5}});
  EXPECT_NEAR(a["time"].get<double>(), 0.5, 1e-6);
  // Half a second makes 30 frames, so the driver steps 60 frames for each second advanced.
  EXPECT_EQ(h.ok({{"cmd", "state"}})["frame"], 30);

  // Game time stops at time scale 0; unscaled time runs on.
  h.ok({{"cmd", "set"}, {"field", "timeScale"}, {"value", 0}});
  a = h.ok({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_NEAR(a["time"].get<double>(), 0.5, 1e-6);
  // 0.5 s from the first advance plus 1 s at scale 0 gives 1.5, while scaled time stays at 0.5.
  EXPECT_NEAR(a["unscaledTime"].get<double>(), 1.5, 1e-6);
  EXPECT_EQ(h.ok({{"cmd", "state"}})["timeScale"], 0.0);
  h.ok({{"cmd", "set"}, {"field", "timeScale"}, {"value", 1}});

  h.ok({{"cmd", "set"}, {"field", "boxPresses"}, {"value", 41}});
  EXPECT_EQ(game(h)["boxPresses"], 41);
  EXPECT_TRUE(h.ask({{"cmd", "set"}, {"field", "nobody"}, {"value", 1}}).contains("error"));
  EXPECT_TRUE(
      h.ask({{"cmd", "set"}, {"field", "boxPresses"}, {"value", "many"}}).contains("error"));
  // Neither the unknown field nor the text value changed what the set command stored.
  EXPECT_EQ(game(h)["boxPresses"], 41);

  struct Event {
    const char* event;
    const char* key;
    bool value;
  };
  // The order matters: each flag is switched one way and then back, so the second event of a pair
  // proves that it undoes the first.
  const Event events[] = {{"pause", "appPaused", true},
                          {"resume", "appPaused", false},
                          {"blur", "appFocused", false},
                          {"focus", "appFocused", true}};
  for (const Event& e : events) {
    h.ok({{"cmd", "app"}, {"event", e.event}});
    EXPECT_EQ(game(h)[e.key], e.value) << e.event;
  }

  EXPECT_EQ(game(h)["online"], true);
  EXPECT_EQ(h.ok({{"cmd", "network"}, {"online", false}})["online"], false);
  EXPECT_EQ(game(h)["online"], false);
  h.ok({{"cmd", "network"}, {"online", true}});
  EXPECT_EQ(game(h)["online"], true);

  a = h.ok({{"cmd", "load"}, {"scene", 1}});
  EXPECT_EQ(a["sceneName"], "demo.driver.second");
  json g = game(h);
  // Uses contains, since [] would add the key to the json as null.
  EXPECT_FALSE(g.contains("boxPresses")) << "the box's state left with the box";
  expectNear(objectNamed(h, "Marker")["position"], {1, 2, 0});
  EXPECT_TRUE(h.ok({{"cmd", "objects"}, {"name", "Box"}})["objects"].empty());
  EXPECT_EQ(h.ok({{"cmd", "load"}, {"scene", "demo.driver"}})["scene"], 0);
  // The count was set to 41 before; loading the scene again builds a new box that counts from 0.
  EXPECT_EQ(game(h)["boxPresses"], 0);

  // quit answers, then the process ends on its own with input still open.
  EXPECT_EQ(h.ok({{"cmd", "quit"}, {"id", "bye"}})["id"], "bye");
  EXPECT_EQ(h.waitExit(), 0);
}

TEST(Driver, AnswersEveryBadLineWithAnErrorAndGoesOn) {
  Honkhaul h;
  // Each line is answered with an error, and nothing changes.
  const char* bad[] = {
      "",
      "   ",
      "not json",
      "[1,2,3]",
      "42",
      "{}",
      R"({"cmd":5})",
      R"({"cmd":"fly"})",
      R"({"cmd":"advance"})",
      R"({"cmd":"advance","seconds":"1"})",
      R"({"cmd":"advance","seconds":-1})",
      R"({"cmd":"advance","seconds":1e12})",
      R"({"cmd":"advance","seconds":3600.5})",
      R"({"cmd":"advance","seconds":1e400})",
      R"({"cmd":"advance","seconds":NaN})",
      R"({"cmd":"advance","seconds":Infinity})",
      R"({"cmd":"advance","seconds":[1]})",
      R"({"cmd":"press","x":1})",
      R"({"cmd":"press","x":1e30,"y":0})",
      R"({"cmd":"press","x":"1","y":0})",
      R"({"cmd":"move","x":null,"y":0})",
      R"({"cmd":"tap","object":"Nobody"})",
      R"({"cmd":"tap","object":7})",
      R"({"cmd":"tap"})",
      R"({"cmd":"drag","object":"Box","to":[1]})",
      R"({"cmd":"drag","object":"Box","to":{"x":1}})",
      R"({"cmd":"drag","object":"Box","to":"Nobody"})",
      R"({"cmd":"drag","object":"Box","to":[0,0],"seconds":-2})",
      R"({"cmd":"drag","object":"Box","to":[0,0],"seconds":1e12})",
      R"({"cmd":"click","button":false})",
      R"({"cmd":"load","scene":1.5})",
      R"({"cmd":"load","scene":-1})",
      R"({"cmd":"load","scene":99})",
      R"({"cmd":"load","scene":"nowhere"})",
      R"({"cmd":"load"})",
      R"({"cmd":"app","event":"explode"})",
      R"({"cmd":"app","event":1})",
      R"({"cmd":"network","online":"yes"})",
      R"({"cmd":"objects","active":"no"})",
      R"({"cmd":"objects","name":3})",
      R"({"cmd":"set","field":"boxPresses"})",
      R"({"cmd":"set","field":"boxPresses","value":-3})",
      R"({"cmd":"set","value":1})",
      "{\"cmd\":\"st\xff\xfe\"}",
      R"({"cmd":"state")",
  };
  // A NUL byte ends no line early: what comes before it is not run.
  using namespace std::string_literals;
  // These need std::string literals, which carry their length; a plain C string would end at the
  // first NUL. If the driver cut a line there, the first would set boxPresses to 5 and the second
  // would run a second of frames, and the checks after the loop would show either.
  const std::string withNul[] = {
      "{\"cmd\":\"set\",\"field\":\"boxPresses\",\"value\":5}\0garbage"s,
      "{\"cmd\":\"advance\",\"seconds\":1}\0"s,
      "\0{\"cmd\":\"state\"}"s,
      "{\"cmd\":\"st\0ate\"}"s,
  };
  // 300,000 nested arrays make 600,000 bytes, short enough to be read as a line, so it is the
  // depth that is tried: code that recurses once a level could run out of stack.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  std::vector<std::string> lines(std::begin(bad), std::end(bad));
  lines.insert(lines.end(), std::begin(withNul), std::end(withNul));
  lines.push_back(deep);
  // The deep value also goes in as an id, which answers echo, and below as the value of a set
  // command.
  lines.push_back(R"({"cmd":"nothing","id":)" + deep + "}");
  lines.push_back(R"({"cmd":"set","field":"boxPresses","value":)" + deep + "}");
  for (const std::string& line : lines) {
    // One line out, one answer in. A line left without an answer fails here after the bounded
    // wait, and a surplus answer would be paired with the wrong line.
    h.send(line + "\n");
    json a = h.answer();
    EXPECT_TRUE(a.contains("error") && !a.contains("ok"))
        << line.substr(0, 100) << " -> " << a.dump();
  }
  // This answer also shows that the process still takes proper commands after all the bad ones.
  json s = h.ok({{"cmd", "state"}});
  EXPECT_EQ(s["frame"], 0) << "no bad line ran a frame";
  EXPECT_EQ(s["game"]["boxPresses"], 0);

  // Random bytes: however they split into lines, each answer is JSON and the driver carries on.
  std::mt19937 rng(20261222);
  std::string noise;
  // Every byte value can occur, newlines included: at about one in 256, 20,000 bytes break into
  // some 80 lines. The generator's fixed seed makes the noise the same on each run.
  for (int i = 0; i < 20000; ++i) noise.push_back(char(rng() & 0xff));
  // The newline ends the last piece of noise, so the marker command that follows stands on a line
  // of its own.
  h.send(noise + "\n");
  h.send(R"({"cmd":"state","id":"after-noise"})"
         "\n");
  bool found = false;
  // The number of noise lines is not computed, so answers are read until the marker's id turns up.
  // The bound of 1000 is far above the 80 or so expected.
  for (int i = 0; i < 1000 && !found; ++i) {
    json a = h.answer();
    ASSERT_TRUE(a.contains("ok") || a.contains("error")) << a.dump();
    // An answer without an id gives null here, which compares unequal to the marker.
    found = a.value("id", json()) == "after-noise";
  }
  EXPECT_TRUE(found);

  // A line over 1 MB is refused whole; a long line under the limit is read.
  const std::string pad(1100000, 'a');
  // The padding alone is 1,100,000 bytes, over the limit; the 900,000 below stay under it, and
  // that command is accepted despite its unknown key.
  json big = h.ask({{"cmd", "state"}, {"pad", pad}});
  ASSERT_TRUE(big.contains("error")) << big.dump().substr(0, 200);
  EXPECT_NE(big["error"].get<std::string>().find("longer"), std::string::npos);
  EXPECT_TRUE(h.ok({{"cmd", "state"}, {"pad", std::string(900000, 'b')}}).contains("game"));

  // The last line needs no newline; end of input ends the process cleanly.
  h.send(R"({"cmd":"state","id":"last"})");
  h.closeInput();
  EXPECT_EQ(h.answer().value("id", json()), "last");
  // After the last answer the output ends, so nothing follows it.
  EXPECT_FALSE(h.line().has_value());
  EXPECT_EQ(h.waitExit(), 0);
}

// The input ends in the middle of a line that is already too long: it must still get exactly one
// error, and then a normal exit.
TEST(Driver, EndsCleanlyInsideAnOverlongLine) {
  Honkhaul h;
  // This is far more than a pipe holds, so send succeeds only if the driver goes on reading past
  // its limit.
  h.send(std::string(1200000, '{'));
  h.closeInput();
  json a = h.answer();
  EXPECT_TRUE(a.contains("error")) << a.dump();
  EXPECT_FALSE(h.line().has_value());
  EXPECT_EQ(h.waitExit(), 0);
}

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

// Runs the game itself, since the empty demo name leaves out "--demo".
TEST(DriverGame, StartsInTheMenuWithMusicAndEverySceneOpensItsCurtain) {
  Honkhaul h("");
  h.ok({{"cmd", "advance"}, {"seconds", 0.2}});
  json s = h.ok({{"cmd", "state"}});
  EXPECT_EQ(s["scene"], 0);
  EXPECT_EQ(s["game"]["TruckChoosed"], 5) << "GameManager starts with truck 5";
  json music = objectNamed(h, "BgS");
  // Stops the test if the object has no audio, before its fields are read.
  ASSERT_TRUE(music.contains("audio"));
  EXPECT_EQ(music["audio"]["playing"], true);
  EXPECT_EQ(music["audio"]["clip"], "music_bg1");

  // Scenes 0 to 12, the same range that the "loading" field accepts in the test below.
  for (int i = 0; i < 13; ++i) {
    // Adds the scene's index to any failure in this round, including those raised inside the
    // helpers.
    SCOPED_TRACE(i);
    h.ok({{"cmd", "load"}, {"scene", i}});
    // Looks 0.05 s in, three frames, while the curtain is still shut; by 0.75 s all four pieces
    // must be inactive.
    h.ok({{"cmd", "advance"}, {"seconds", 0.05}});
    EXPECT_EQ(h.ok({{"cmd", "state"}})["scene"], i);
    EXPECT_EQ(objectNamed(h, "piece3")["active"], true) << "the curtain starts closed";
    h.ok({{"cmd", "advance"}, {"seconds", 0.7}});
    for (const char* piece : {"piece0", "piece1", "piece2", "piece3"})
      EXPECT_EQ(objectNamed(h, piece)["active"], false) << piece;
    EXPECT_EQ(game(h)["ForUI"], false);
  }
  // Setting a field changes the game's state for the next scene.
  h.ok({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 2}});
  EXPECT_EQ(game(h)["TruckChoosed"], 2);
  // A fraction is refused for this field, not rounded.
  EXPECT_TRUE(h.ask({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 2.5}}).contains("error"));
  EXPECT_TRUE(h.ask({{"cmd", "set"}, {"field", "NoSuchField"}, {"value", 1}}).contains("error"));
  h.closeInput();
  EXPECT_EQ(h.waitExit(), 0);
}

// Buttons whose click ends their own panel or scene still get their answer; a refused value says
// so; and the driver's log has what the store said before the first scene.
TEST(DriverGame, ClicksThatDestroyTheirButtonAnswerAndRefusalsSayWhy) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs side by side apart. DriverProcess removes only
  // directories it made itself, so this test clears its own.
  const fs::path dir = fs::temp_directory_path() / ("hh_driver_game_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The closing brace is left out on purpose, to give the store a file it cannot parse. The
  // temporary stream closes at the end of this statement, so the text is on disk before the
  // process starts.
  std::ofstream(dir / "prefs.json") << "{\"Coins\": 12";
  {
    DriverProcess h({"--seed", "7"}, dir);
    bool sawCorrupt = false;
    // Asked before any other command, so the lines from startup are still there to be handed out.
    const json log = h.ok({{"cmd", "log"}});
    for (auto& l : log["lines"])
      sawCorrupt = sawCorrupt || (l["level"] == "error" && l["text"].get<std::string>().find(
                                                               "is corrupt") != std::string::npos);
    EXPECT_TRUE(sawCorrupt);

    h.ok({{"cmd", "advance"}, {"seconds", 4}});
    struct Click {
      int scene;
      const char* button;
    };
    // Home from the menu's panel reloads the menu; Replay reloads the scene.
    for (const Click c : {Click{0, "SettingsCanvas/SettingPanelPopup/HomeButton"},
                          Click{3, "SettingsCanvas/SettingPanelPopup/ReplayButton"}}) {
      SCOPED_TRACE(c.button);
      h.ok({{"cmd", "load"}, {"scene", c.scene}});
      // Well past the 0.75 s in which the curtain opens in the test above.
      h.ok({{"cmd", "advance"}, {"seconds", 2}});
      EXPECT_EQ(h.ok({{"cmd", "click"}, {"button", "SettingsCanvas/SettingsButton"}})["clicked"],
                "SettingsCanvas/SettingsButton");
      // The answer must still name the button, although the click has ended the panel it sat on.
      EXPECT_EQ(h.ok({{"cmd", "click"}, {"button", c.button}})["clicked"], c.button);
      h.ok({{"cmd", "advance"}, {"seconds", 1}});
      // Either way the scene has the same index as before: Home leads from 0 to 0, and Replay from
      // 3 to 3.
      EXPECT_EQ(h.ok({{"cmd", "state"}})["scene"], c.scene);
    }

    struct Refused {
      json cmd;
      const char* says;
    };
    // The range cases lie outside either end: HouseChoosed takes 0 to 7, so 8 and -1 are both
    // refused, and the error must state the range.
    const Refused refused[] = {
        {{{"cmd", "set"}, {"field", "HouseChoosed"}, {"value", "many"}}, "refused"},
        {{{"cmd", "set"}, {"field", "ForPause"}, {"value", 1}}, "refused"},
        {{{"cmd", "ad"}, {"action", "tap"}, {"x", 1e300}, {"y", 0}}, "out of range"},
        // Indices of the game's arrays take only their range.
        {{{"cmd", "set"}, {"field", "HouseChoosed"}, {"value", 8}}, "from 0 to 7"},
        {{{"cmd", "set"}, {"field", "HouseChoosed"}, {"value", -1}}, "from 0 to 7"},
        {{{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 6}}, "from 0 to 5"},
        {{{"cmd", "set"}, {"field", "TruckTemp"}, {"value", -2}}, "from 0 to 5"},
        {{{"cmd", "set"}, {"field", "BirdHouseChoosed"}, {"value", 4}}, "from 0 to 3"},
        {{{"cmd", "set"}, {"field", "loading"}, {"value", 13}}, "from 0 to 12"},
    };
    for (const Refused& r : refused) {
      const json a = h.ask(r.cmd);
      ASSERT_TRUE(a.contains("error")) << r.cmd.dump() << " -> " << a.dump();
      EXPECT_NE(a["error"].get<std::string>().find(r.says), std::string::npos) << a.dump();
    }
    // This local hides the game() helper for the rest of the block.
    const json game = h.ok({{"cmd", "state"}})["game"];
    EXPECT_EQ(game["HouseChoosed"], 0) << "a refused value is not set";
    EXPECT_EQ(game["BirdHouseChoosed"], 0);
    // The ends of each range are taken, and the map plays with them.
    for (const auto& [field, value] : {std::pair{"HouseChoosed", 7}, std::pair{"TruckChoosed", 0},
                                       std::pair{"BirdHouseChoosed", 3}})
      h.ok({{"cmd", "set"}, {"field", field}, {"value", value}});
    // The scene now runs with HouseChoosed at 7, its highest index, and BirdHouseChoosed at 3.
    h.ok({{"cmd", "load"}, {"scene", 2}});
    h.ok({{"cmd", "advance"}, {"seconds", 2}});
    // Unlike the demo box's counter, this field keeps its value through a scene load.
    EXPECT_EQ(h.ok({{"cmd", "state"}})["game"]["HouseChoosed"], 7);
    h.closeInput();
    EXPECT_EQ(h.waitExit(), 0);
  }
  // Runs after the inner block, once the process that writes to the directory is gone.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace hh::test
