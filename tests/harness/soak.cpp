// hh_soak: plays the real game through its driver with seeded random events, the way a toddler
// and a hostile tester would together: presses, moves, releases, taps and clicks on whatever is
// active, drags, scene loads, app pause and focus changes, the back key, network changes, ads
// closed, short advances. Targets come from the driver's own "objects" answers, so new scenes need
// no change.
//
// It fails on a crash, a sanitizer report, an answer slower than --timeout, a broken GameManager
// invariant, a store file that would not load cleanly, or a game with no way forward: the time
// scale at 0 while neither the settings panel, the consent step, the parents' gate nor a
// full-screen ad shows; ForPause or ForUI left set with none of them (or the menu's rating
// pop-up) showing; or a scene that a player who means to get on cannot leave within 120
// game-seconds. That player comes after every burst of --burst random events: it closes what
// stands in the way and does what the scene asks (Play, an open house, an open truck; in a
// mini-game, the settings panel's next button; in the break, what a grown-up does).
//
// Each seed plays in its own process and data directory; seeds run in parallel. A failing seed
// keeps its directory (commands.jsonl has every line sent, stderr.txt the game's log).
//
//   hh_soak [--exe PATH] [--events N] [--seeds A-B | --seed S] [--jobs J] [--restart-every N]
//           [--burst N] [--timeout SECONDS] [--dir DIR]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "backends/common/file_prefs.h"
#include "driver_pipe.h"
#include "harness/store_check.h"

namespace {

// The break at the end of the day's play time (core/scene_index.h).
constexpr int kBreakScene = 13;

namespace fs = std::filesystem;
using json = nlohmann::json;
using hh::test::DriverPipe;

struct Options {
  std::string exe = HH_HONKHAUL_EXE;
  long events = 20000;
  int firstSeed = 1;
  int lastSeed = 4;
  int jobs = 4;
  long restartEvery = 5000;
  // Random events between two runs of the purposeful player.
  long burst = 500;
  int timeoutSeconds = 30;
  fs::path dir;
};

// One active object from the last "objects" answer. Commands name it by `path`, and the position
// serves only to aim raw pointer events near it.
struct Target {
  std::string path;
  bool button = false;
  bool collider = false;
  double x = 0, y = 0;
};

// What a seed's run tells the parent, one line on a pipe.
struct SeedResult {
  // Also names the event in a failure message, so it is raised only after an event has been
  // played.
  long events = 0;
  // Answers that carried an error string. They are refusals the game is allowed to give, so they
  // are reported but fail nothing.
  long errors = 0;
  long checks = 0;
  // Build indices seen at the checks, one bit each.
  long scenes = 0;
  // Empty means a clean run so far. It doubles as the stop flag: once it is set, `run` leaves its
  // loop and `ask` sends nothing more.
  std::string failure;
};

// The first sanitizer or crash report in the game's stderr, if any.
std::string sanitizerReport(const fs::path& stderrFile) {
  const std::string text = hh::test::readFile(stderrFile);
  // The markers are tried in this order, not by their place in the file, so an AddressSanitizer
  // report is returned even when a "runtime error:" line stands above it.
  for (const char* marker :
       {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
        "runtime error:", "WARNING: ThreadSanitizer", "terminate called", "Segmentation fault"}) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) continue;
    // Backs up to the start of the line, because what precedes the marker (such as the source
    // position before "runtime error:") belongs to the report.
    const size_t from = text.rfind('\n', at);
    return text.substr(from == std::string::npos ? 0 : from + 1, 600);
  }
  return {};
}

class Soak {
 public:
  Soak(const Options& opt, int seed, fs::path dir)
      : opt_(opt), seed_(seed), dir_(std::move(dir)), rng_(uint64_t(seed) * 7919u + 17u) {
    // Starts from an empty directory, so the first launch finds no store. The directory has to
    // exist before commands.jsonl is opened in it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    commands_.open(dir_ / "commands.jsonl");
  }

  SeedResult run(long events) {
    try {
      start();
      for (long i = 0; i < events && result_.failure.empty(); ++i) {
        if (opt_.restartEvery > 0 && i > 0 && i % opt_.restartEvery == 0) restart();
        event();
        ++result_.events;
        if (i % 50 == 49) check();
        if (opt_.burst > 0 && i % opt_.burst == opt_.burst - 1 && result_.failure.empty())
          wayForward();
      }
      if (result_.failure.empty()) check();
      if (result_.failure.empty()) wayForward();
      if (result_.failure.empty()) stop();
    } catch (const std::exception& e) {
      fail(std::string("harness: ") + e.what());
    }
    return result_;
  }

 private:
  // ---- the process ----

  void start() {
    // Each restart gets its own game seed: seed 3 starts with 3000 and its second restart uses
    // 3002. The data directory stays the same, so a restart loads the store the previous process
    // left.
    const std::vector<std::string> args = {"--headless", "--drive",
                                           "--seed",     std::to_string(seed_ * 1000 + restarts_),
                                           "--data-dir", dir_.string()};
    game_.emplace(opt_.exe, args, dir_ / "stderr.txt");
    // The log is read before any event is sent; a line with "preferences:" in it counts as a store
    // that loaded badly.
    json a = ask({{"cmd", "log"}});
    for (const auto& l : a.value("lines", json::array()))
      if (l.value("text", "").find("preferences:") != std::string::npos)
        fail("the store did not load cleanly: " + l.value("text", ""));
    // Asked once per seed and kept over restarts. The load of scene -1 is meant to be refused, and
    // that refusal is counted in `errors` like any other.
    if (sceneCount_ == 0) {
      // The error names how many scenes there are.
      const std::string e = ask({{"cmd", "load"}, {"scene", -1}}).value("error", "");
      const size_t at = e.find("there are ");
      // The 10 skips the length of "there are ", so "there are 13" gives 13. Without that text, or
      // without a positive number after it, 13 is assumed.
      sceneCount_ = at == std::string::npos ? 13 : std::atoi(e.c_str() + at + 10);
      if (sceneCount_ <= 0) sceneCount_ = 13;
    }
    refresh();
  }

  // Quit must be answered, then the process must exit by itself with status 0. The store is read
  // only after that, when the process can no longer write to it.
  void stop() {
    ask({{"cmd", "quit"}});
    if (!result_.failure.empty()) return;
    const auto status = game_->wait(opt_.timeoutSeconds * 1000);
    if (!status) return fail("the game did not end after quit");
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) fail("the game ended badly after quit");
    if (result_.failure.empty()) storeLoads();
  }

  void restart() {
    stop();
    // Raised before `start`, which builds the next game seed from it.
    ++restarts_;
    if (result_.failure.empty()) start();
  }

  void fail(std::string why) {
    // Keeps the first failure; later ones are usually its consequences.
    if (!result_.failure.empty()) return;
    if (game_) {
      // The game is stopped before its stderr is searched, so the log is no longer growing while
      // it is read.
      game_->kill();
      const std::string report = sanitizerReport(dir_ / "stderr.txt");
      if (!report.empty()) why += "\n" + report;
    }
    result_.failure =
        "seed " + std::to_string(seed_) + " event " + std::to_string(result_.events) + ": " + why;
  }

  json ask(const json& cmd) {
    if (!result_.failure.empty()) return json{{"error", "stopped"}};
    const std::string line = cmd.dump();
    // Logged before it is sent, so the last line of commands.jsonl is the command the game failed
    // on.
    commands_ << line << '\n';
    const int ms = opt_.timeoutSeconds * 1000;
    if (!game_->send(line + "\n", ms)) {
      fail("the game stopped reading after " + line);
      return json{{"error", "stopped"}};
    }
    const auto answer = game_->line(ms);
    if (!answer) {
      // An ended output is a death; give it a moment to be reaped before calling it a hang.
      const auto status = game_->wait(2000);
      fail(status ? "the game died after " + line
                  : "no answer within " + std::to_string(opt_.timeoutSeconds) + " s to " + line);
      return json{{"error", "stopped"}};
    }
    // Parsing without exceptions yields a discarded value for bad JSON. That is not an object, so
    // both flags below stay false and the answer is rejected.
    json a = json::parse(*answer, nullptr, false);
    const bool ok = a.is_object() && a.value("ok", false) == true;
    const bool error = a.is_object() && a.contains("error") && a["error"].is_string();
    // Exactly one of the two must hold: ok set to true, or an error string. An empty object fails,
    // and so does an answer with both.
    if (ok == error) {
      fail("not an answer: " + answer->substr(0, 300) + " to " + line);
      return json{{"error", "stopped"}};
    }
    if (error) ++result_.errors;
    return a;
  }

  // ---- what the scene offers ----

  void refresh() {
    json a = ask({{"cmd", "objects"}, {"active", true}});
    // When `ask` has failed there is no "objects" array, and the list simply ends up empty.
    targets_.clear();
    for (const auto& o : a.value("objects", json::array())) {
      Target t;
      t.path = o.value("path", "");
      const auto& comps = o.value("components", json::array());
      t.button = std::find(comps.begin(), comps.end(), "UIButton") != comps.end();
      t.collider = o.contains("collider") && !o["collider"].is_null();
      if (o.contains("position") && o["position"].is_array() && o["position"].size() == 3) {
        t.x = o["position"][0].get<double>();
        t.y = o["position"][1].get<double>();
      }
      // An object without a path cannot be named in a command, so it is left out.
      if (!t.path.empty()) targets_.push_back(std::move(t));
    }
    stale_ = 0;
  }

  double uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  // Gives 0 to n - 1; an n of zero or less gives 0 without drawing a random number.
  int below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(double p) { return uniform(0, 1) < p; }

  // Picks evenly among the targets that pass both filters, or returns null when none does. The
  // pointer leads into `targets_` and is good only until the next `refresh`, so callers copy the
  // path into the command before asking.
  const Target* pick(bool buttonsOnly, bool collidersOnly) {
    std::vector<const Target*> from;
    for (const Target& t : targets_)
      if ((!buttonsOnly || t.button) && (!collidersOnly || t.collider)) from.push_back(&t);
    return from.empty() ? nullptr : from[size_t(below(int(from.size())))];
  }

  // Near something on screen mostly; anywhere, now and then.
  json point() {
    const Target* t = chance(0.8) ? pick(false, false) : nullptr;
    if (t) return json::array({t->x + uniform(-1.5, 1.5), t->y + uniform(-1.5, 1.5)});
    return json::array({uniform(-20, 45), uniform(-8, 8)});
  }

  // ---- one event ----

  void event() {
    // The roll is a percentage and the limits are cumulative: 8 in 100 press, 8 move, 7 release,
    // 15 tap, 16 click, 10 drag, 3 load, 4 app events, 2 network, 5 ads, 2 consent and the last 20
    // let time pass.
    const int roll = below(100);
    json cmd;
    bool changes = true;
    if (roll < 8) {
      const json p = point();
      cmd = {{"cmd", "press"}, {"x", p[0]}, {"y", p[1]}};
    } else if (roll < 16) {
      const json p = point();
      cmd = {{"cmd", "move"}, {"x", p[0]}, {"y", p[1]}};
    } else if (roll < 23) {
      cmd = {{"cmd", "release"}};
    } else if (roll < 38) {
      const Target* t = pick(chance(0.5), false);
      // With nothing to aim at, time moves on instead, which also brings the next refresh closer.
      if (!t) return advance(0.1);
      cmd = {{"cmd", "tap"}, {"object", t->path}};
    } else if (roll < 54) {
      const Target* t = pick(true, false);
      if (!t) return advance(0.1);
      cmd = {{"cmd", "click"}, {"button", t->path}};
    } else if (roll < 64) {
      const Target* t = pick(false, chance(0.7));
      if (!t) return advance(0.1);
      // The drag ends on another target in about 60% of cases; otherwise, or when there is no
      // target, it ends at a free point.
      const Target* to = chance(0.6) ? pick(false, false) : nullptr;
      cmd = {{"cmd", "drag"},
             {"object", t->path},
             {"to", to ? json(to->path) : point()},
             {"seconds", uniform(0, 0.6)}};
    } else if (roll < 67) {
      cmd = {{"cmd", "load"}, {"scene", below(sceneCount_)}};
    } else if (roll < 71) {
      static const char* const kEvents[] = {"pause", "resume", "focus", "blur", "back"};
      const int e = below(5);
      cmd = {{"cmd", "app"}, {"event", kEvents[e]}};
      // Only the back key runs a frame.
      changes = e == 4;
    } else if (roll < 73) {
      cmd = {{"cmd", "network"}, {"online", chance(0.7)}};
      changes = false;
    } else if (roll < 78) {
      return ads();
    } else if (roll < 80) {
      cmd = {{"cmd", "consent"}, {"action", "answer"}, {"allow", chance(0.5)}};
    } else {
      return advance(chance(0.9) ? uniform(0, 1.0) : uniform(1, 6));
    }
    ask(cmd);
    // A load or click can replace what is on screen, so the targets are read again at once. Other
    // changing commands share a counter, and the eighth since the last refresh triggers a new one.
    if (changes && (++stale_ >= 8 || cmd["cmd"] == "load" || cmd["cmd"] == "click")) refresh();
  }

  void advance(double seconds) {
    ask({{"cmd", "advance"}, {"seconds", seconds}});
    // Passing time makes the list stale sooner, hence the lower limit on the same counter: after
    // five taps, a single advance raises it to 6 and refreshes.
    if (++stale_ >= 4) refresh();
  }

  // Closes an open full-screen ad once it lets itself be closed, else taps somewhere on it.
  void ads() {
    json a = ask({{"cmd", "ad"}});
    // An error here means there is no ad to act on.
    if (a.contains("error")) return advance(0.2);
    if (chance(0.7)) {
      ask({{"cmd", "ad"}, {"action", "close"}});
    } else {
      ask({{"cmd", "ad"}, {"action", "tap"}, {"x", uniform(0, 1920)}, {"y", uniform(0, 1080)}});
    }
    refresh();
  }

  // ---- the checks ----

  void check() {
    ++result_.checks;
    json a = ask({{"cmd", "state"}});
    if (!result_.failure.empty()) return;
    if (const int scene = a.value("scene", -1); scene >= 0 && scene < 63)
      result_.scenes |= 1L << scene;
    const json game = a.value("game", json::object());
    struct Range {
      const char* field;
      int lo, hi;
    };
    for (const Range r : {Range{"HouseChoosed", 0, 7}, Range{"TruckChoosed", 0, 5},
                          Range{"BirdHouseChoosed", 0, 3}}) {
      if (!game.contains(r.field) || !game[r.field].is_number_integer()) {
        fail(std::string("no ") + r.field + " in the game state");
        return;
      }
      const int v = game[r.field].get<int>();
      if (v < r.lo || v > r.hi) {
        fail(std::string(r.field) + " = " + std::to_string(v) + ", out of " + std::to_string(r.lo) +
             ".." + std::to_string(r.hi));
        return;
      }
    }
    pauseHasAReason(a);
    if (result_.failure.empty()) storeLoads();
  }

  // ---- a way forward ----

  // What may hold the game still, as the game shows it.
  struct Shown {
    bool panel = false, consent = false, gate = false, ad = false, ratePopup = false;
    // One of the four that may set the time scale to 0.
    bool pauses() const { return panel || consent || gate || ad; }
    std::string text() const {
      std::string t;
      for (const auto& [on, name] :
           {std::pair{panel, "the settings panel"}, std::pair{consent, "the consent form"},
            std::pair{gate, "the parents' gate"}, std::pair{ad, "a full-screen ad"},
            std::pair{ratePopup, "the rating pop-up"}})
        if (on) t += std::string(t.empty() ? "" : ", ") + name;
      return t.empty() ? "nothing" : t;
    }
  };

  bool anyActive(const char* name) {
    return !ask({{"cmd", "objects"}, {"name", name}, {"active", true}})
                .value("objects", json::array())
                .empty();
  }

  Shown shown(const json& state) {
    Shown s;
    s.panel = anyActive("SettingPanelPopup");
    s.ratePopup = anyActive("RatePanel");
    s.consent = ask({{"cmd", "consent"}}).value("formShowing", false);
    const json game = state.value("game", json::object());
    if (game.contains("parentsGate") && game["parentsGate"].is_object())
      s.gate = game["parentsGate"].value("stage", "closed") != "closed";
    const json ad = ask({{"cmd", "ad"}});
    s.ad = (ad.contains("open") && !ad["open"].is_null()) || ad.value("inspector", false);
    return s;
  }

  static std::string flags(const json& state) {
    const json game = state.value("game", json::object());
    return "time scale " + std::to_string(state.value("timeScale", 1.0)) + ", ForPause " +
           (game.value("ForPause", false) ? "set" : "clear") + ", ForUI " +
           (game.value("ForUI", false) ? "set" : "clear") + ", scene " +
           std::to_string(state.value("scene", -1));
  }

  // The time scale is 0 only under something that pauses; ForPause and ForUI clear by themselves
  // (a curtain, a pick) within 10 game-seconds unless something shows.
  void pauseHasAReason(json state) {
    const auto held = [](const json& st) {
      const json game = st.value("game", json::object());
      return game.value("ForPause", false) || game.value("ForUI", false);
    };
    if (state.value("timeScale", 1.0) != 0.0 && !held(state)) return;
    Shown s = shown(state);
    if (state.value("timeScale", 1.0) == 0.0 && !s.pauses())
      return fail("the game is frozen at time scale 0 with " + s.text() + " shown (" +
                  flags(state) + ")");
    for (double waited = 0; held(state) && !s.pauses() && !s.ratePopup; waited += 0.25) {
      if (waited >= 10)
        return fail("ForPause or ForUI stayed set for 10 s with " + s.text() + " shown (" +
                    flags(state) + ")");
      ask({{"cmd", "advance"}, {"seconds", 0.25}});
      state = ask({{"cmd", "state"}});
      if (!result_.failure.empty()) return;
      s = shown(state);
    }
  }

  // A player who means to get on: within 120 game-seconds the scene changes.
  void wayForward() {
    json state = ask({{"cmd", "state"}});
    if (!result_.failure.empty()) return;
    const int from = state.value("scene", -1);
    const double began = state.value("unscaledTime", 0.0);
    double waited = 0;
    std::string last;
    for (int step = 0; step < 1000; ++step) {
      if (state.value("scene", -1) != from) {
        refresh();
        return;
      }
      waited = state.value("unscaledTime", 0.0) - began;
      if (waited > 120) break;
      last = forward(from, state);
      if (!result_.failure.empty()) return;
      ask({{"cmd", "advance"}, {"seconds", 0.3}});
      state = ask({{"cmd", "state"}});
      if (!result_.failure.empty()) return;
    }
    fail("no way forward from scene " + std::to_string(from) + " in " + std::to_string(waited) +
         " s; last tried: " + last + " (" + flags(state) + ", " + shown(state).text() + " shown)");
  }

  // One step towards the next scene; says what it did.
  std::string forward(int scene, const json& state) {
    const Shown s = shown(state);
    if (s.ad) {
      ask({{"cmd", "ad"}, {"action", "closeInspector"}});
      ask({{"cmd", "ad"}, {"action", "close"}});
      return "closing the ad";
    }
    if (s.consent) {
      ask({{"cmd", "consent"}, {"action", "answer"}, {"allow", false}});
      return "answering the consent form";
    }
    const json game = state.value("game", json::object());
    // The break at the end of the day's play time lasts until a grown-up lets the game go on.
    if (scene == kBreakScene) return grownUpLetsGo(game, s);
    if (s.gate) return tapIf("GateClose");
    if (game.contains("parentsPage") && game["parentsPage"].value("open", false))
      return tapIf("PageClose");
    // "No video right now", above everything else.
    if (anyActive("NoVideo")) return tapIf("AdServices/NoVideo/OkButton");
    for (const char* close : {"RateClose", "NoButton", "SkinClose"})
      if (anyActive(close)) return tapIf(close);
    // The selection scenes' offers to watch a video.
    for (const char* offer : {"VideoAdPanel", "AdPopup"})
      if (anyActive(offer)) return tapIf(std::string(offer) + "Canvas/" + offer + "/CloseButton");
    if (s.panel)
      return tapIf(scene >= 3 ? "SettingsCanvas/SettingPanelPopup/PanelNextButton"
                              : "SettingsCanvas/SettingPanelPopup/CloseButton");
    if (scene == 0) return tapIf("PlayButton");
    if (scene == 1) return pickOnScreen("house", 8);
    if (scene == 2) return pickOnScreen("Truck", 6);
    // A mini-game: the settings button, else the back key opens the panel.
    if (anyActive("SettingsButton")) return tapIf("SettingsCanvas/SettingsButton");
    ask({{"cmd", "app"}, {"event", "back"}});
    return "the back key";
  }

  // The grown-ups' button, the gate passed as a grown-up does, then ten more minutes.
  std::string grownUpLetsGo(const json& game, const Shown& s) {
    if (game.contains("parentsPage") && game["parentsPage"].value("open", false))
      return tapIf("MoreTimeButton");
    if (!s.gate) return tapIf("GrownUpsButton");
    const json gate = game["parentsGate"];
    const std::string stage = gate.value("stage", "");
    // A gate locked by wrong digits opens again by itself.
    if (stage == "locked") return "waiting for the gate";
    if (stage == "task" && gate.contains("answer")) {
      const json& answer = gate["answer"];
      const std::string digits = answer.is_string()           ? answer.get<std::string>()
                                 : answer.is_number_integer() ? std::to_string(answer.get<int>())
                                                              : std::string();
      for (char d : digits) ask({{"cmd", "tap"}, {"object", std::string("GateKey") + d}});
      return "answering the gate";
    }
    ask({{"cmd", "drag"}, {"object", "GateHold"}, {"to", "GateHold"}, {"seconds", 3.2}});
    return "holding the gate's button";
  }

  std::string tapIf(const std::string& object) {
    ask({{"cmd", "tap"}, {"object", object}});
    return "tapping " + object;
  }

  // An open house or truck (its lock hidden) whose middle is in view; else a swipe towards them.
  std::string pickOnScreen(const std::string& prefix, int count) {
    const json all = ask({{"cmd", "objects"}, {"active", true}}).value("objects", json::array());
    const double width = viewWidth();
    double offLeft = 0, offRight = 0;
    for (int n = 1; n <= count; ++n) {
      const std::string name = prefix + std::to_string(n);
      const json* item = nullptr;
      bool locked = false;
      for (const json& o : all) {
        if (o.value("name", "") == name && o.contains("rect")) item = &o;
        if (item && o.value("path", "") == (*item)["path"].get<std::string>() + "/Lock")
          locked = true;
      }
      if (!item || locked) continue;
      const json& r = (*item)["rect"];
      const double mid = (r[0].get<double>() + r[2].get<double>()) / 2;
      if (mid > 0 && mid < width) return tapIf((*item)["path"].get<std::string>());
      (mid <= 0 ? offLeft : offRight) += 1;
    }
    // The map scrolls: a finger across it brings the open ones back.
    const double dx = offLeft > 0 ? 6 : -6;
    ask({{"cmd", "press"}, {"x", 0}, {"y", 0}});
    for (int i = 1; i <= 6; ++i) ask({{"cmd", "move"}, {"x", dx * i / 6}, {"y", 0}});
    ask({{"cmd", "release"}});
    return "swiping the " + prefix + " list";
  }

  double viewWidth() {
    if (viewWidth_ > 0) return viewWidth_;
    const json a = ask({{"cmd", "ad"}});
    if (a.contains("view") && a["view"].is_array() && a["view"].size() == 2)
      viewWidth_ = a["view"][0].get<double>();
    return viewWidth_ > 0 ? viewWidth_ : 1920;
  }

  // The store as the next launch would read it: whole, every value valid.
  void storeLoads() {
    for (const char* name : {"prefs.json", "services.json"}) {
      // A store that does not exist yet passes, since `storeProblem` treats a missing file as
      // empty.
      if (std::string p = hh::test::storeProblem(dir_ / name); !p.empty()) {
        fail(std::string(name) + " would not load: " + p);
        return;
      }
    }
  }

  const Options& opt_;
  int seed_;
  fs::path dir_;
  std::mt19937_64 rng_;
  std::ofstream commands_;
  std::optional<DriverPipe> game_;
  std::vector<Target> targets_;
  int sceneCount_ = 0;
  int stale_ = 0;
  int restarts_ = 0;
  double viewWidth_ = 0;
  SeedResult result_;
};

bool parseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) return false;
    ++i;
    if (a == "--exe") {
      o.exe = v;
    } else if (a == "--events") {
      o.events = std::atol(v);
    } else if (a == "--seed") {
      o.firstSeed = o.lastSeed = std::atoi(v);
    } else if (a == "--seeds") {
      if (std::sscanf(v, "%d-%d", &o.firstSeed, &o.lastSeed) != 2) return false;
    } else if (a == "--jobs") {
      o.jobs = std::max(1, std::atoi(v));
    } else if (a == "--restart-every") {
      o.restartEvery = std::atol(v);
    } else if (a == "--burst") {
      o.burst = std::atol(v);
    } else if (a == "--timeout") {
      o.timeoutSeconds = std::max(1, std::atoi(v));
    } else if (a == "--dir") {
      o.dir = v;
    } else {
      return false;
    }
  }
  return o.events > 0 && o.firstSeed <= o.lastSeed;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parseArgs(argc, argv, opt)) {
    std::fprintf(
        stderr,
        "usage: hh_soak [--exe PATH] [--events N] [--seeds A-B | --seed S] [--jobs J]\n"
        "               [--restart-every N] [--burst N] [--timeout SECONDS] [--dir DIR]\n");
    return 2;
  }
  if (opt.dir.empty())
    opt.dir = fs::temp_directory_path() / ("hh_soak_" + std::to_string(::getpid()));
  const int seeds = opt.lastSeed - opt.firstSeed + 1;
  const auto began = std::chrono::steady_clock::now();

  struct Running {
    int seed;
    pid_t pid;
    int fd;
  };
  std::vector<Running> running;
  std::map<int, SeedResult> results;
  auto reapOne = [&] {
    int status = 0;
    const pid_t pid = ::wait(&status);
    for (auto it = running.begin(); it != running.end(); ++it) {
      if (it->pid != pid) continue;
      std::string text;
      char buf[4096];
      for (ssize_t n; (n = ::read(it->fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
      ::close(it->fd);
      SeedResult r;
      json j = json::parse(text, nullptr, false);
      if (j.is_object()) {
        r.events = j.value("events", 0L);
        r.errors = j.value("errors", 0L);
        r.checks = j.value("checks", 0L);
        r.scenes = j.value("scenes", 0L);
        r.failure = j.value("failure", "");
      } else {
        r.failure = "seed " + std::to_string(it->seed) + ": the soak process died";
      }
      results[it->seed] = r;
      running.erase(it);
      return;
    }
  };

  for (int seed = opt.firstSeed; seed <= opt.lastSeed; ++seed) {
    while (int(running.size()) >= opt.jobs) reapOne();
    // Events split evenly; the first seeds take the remainder.
    const long share = opt.events / seeds + (seed - opt.firstSeed < opt.events % seeds ? 1 : 0);
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const fs::path dir = opt.dir / ("seed" + std::to_string(seed));
      SeedResult r = Soak(opt, seed, dir).run(share);
      if (r.failure.empty()) fs::remove_all(dir);
      const std::string out = json{
          {"events", r.events},
          {"errors", r.errors},
          {"checks", r.checks},
          {"scenes", r.scenes},
          {"failure", r.failure}}.dump();
      if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(3);
      ::_exit(0);
    }
    ::close(fds[1]);
    running.push_back({seed, pid, fds[0]});
  }
  while (!running.empty()) reapOne();

  long events = 0, errors = 0, checks = 0, failed = 0, scenes = 0;
  for (const auto& [seed, r] : results) {
    scenes |= r.scenes;
    events += r.events;
    errors += r.errors;
    checks += r.checks;
    if (!r.failure.empty()) {
      ++failed;
      std::fprintf(stderr, "FAIL %s\n", r.failure.c_str());
    }
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf(
      "soak: %ld events over %d seeds (%d-%d) in %.0f s: %ld refused as errors, %ld checks, "
      "%d scenes visited\n",
      events, seeds, opt.firstSeed, opt.lastSeed, secs, errors, checks,
      __builtin_popcountl(scenes));
  std::printf("soak: %ld of %d seeds clean\n", long(seeds) - failed, seeds);
  if (failed == 0) {
    std::error_code ec;
    fs::remove(opt.dir, ec);
  }
  return failed == 0 ? 0 : 1;
}
