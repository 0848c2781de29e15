// The families profile through the real executable: whatever goes wrong with consent, the ads
// settings file or the remote flags, every ad request is directed at children and no app-open ad
// shows; the video offers wait for a grown-up at the parents' gate. Also the gate's lock-out
// across a relaunch and the fresh seed of every launch.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "driver_client.h"
#include "loopback_server.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

std::string shippedAdsFile() {
  std::ifstream in(std::string(HH_SOURCE_ASSET_DIR) + "/config/ads.json");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped file with one value replaced (the first `from` in it).
std::string shippedWith(const std::string& from, const std::string& to) {
  std::string s = shippedAdsFile();
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// HONKHAUL_ADS_CONFIG (and the remote address) for the processes started while it lives.
class Environment {
 public:
  Environment(const std::string& adsText, bool readable, const std::string& remoteUrl = "") {
    path_ = fs::temp_directory_path() / ("hh_families_" + std::to_string(::getpid()) + ".json");
    fs::remove_all(path_);
    if (readable)
      std::ofstream(path_) << adsText;
    else
      fs::create_directories(path_);  // a folder where the file should be: it cannot be read
    ::setenv("HONKHAUL_ADS_CONFIG", path_.c_str(), 1);
    if (!remoteUrl.empty()) ::setenv("HONKHAUL_REMOTE_CONFIG_URL", remoteUrl.c_str(), 1);
  }
  ~Environment() {
    ::unsetenv("HONKHAUL_ADS_CONFIG");
    ::unsetenv("HONKHAUL_REMOTE_CONFIG_URL");
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  fs::path path_;
};

// A grown-up at the gate: the hold, then the digits the game state shows.
void passGate(DriverProcess& g) {
  g.ok({{"cmd", "drag"}, {"object", "GateHold"}, {"to", "GateHold"}, {"seconds", 3.2}});
  const json gate = g.ok({{"cmd", "state"}})["game"]["parentsGate"];
  ASSERT_EQ(gate["stage"], "task");
  for (char d : gate["answer"].get<std::string>())
    g.ok({{"cmd", "tap"}, {"object", std::string("GateKey") + d}});
}

// Plays and looks at the ads after every step: no app-open ad is ever open, and every request
// the network saw carried the child-directed tag.
class Watch {
 public:
  explicit Watch(DriverProcess& g) : g_(g) {}
  json look() {
    json a = g_.ok({{"cmd", "ad"}});
    if (a["open"].is_object()) {
      EXPECT_NE(a["open"]["format"], "app-open") << a["open"].dump();
    }
    for (const json& r : a["requests"]) {
      EXPECT_EQ(r["childDirected"], true) << r.dump();
      EXPECT_NE(r["format"], "app-open") << "not even loaded: " << r.dump();
      seen_.insert(r["format"].get<std::string>() + " " + r["unitId"].get<std::string>());
    }
    return a;
  }
  void advance(double seconds) {
    for (double t = 0; t < seconds; t += 1) {
      g_.ok({{"cmd", "advance"}, {"seconds", 1}});
      look();
    }
  }
  const std::set<std::string>& seen() const { return seen_; }

 private:
  DriverProcess& g_;
  std::set<std::string> seen_;
};

// Each way the profile could fail open: every request tagged, no app-open ad, through the
// splash's attempt, two returns to the app, the house map and a video offer a grown-up accepts
// (whose rewarded load, before or without the ad service's start, must be tagged too).
TEST(FamiliesDriver, EveryRequestIsChildDirectedAndNoAppOpenAdShows) {
  LoopbackServer remote(httpReply(200, R"({"Hide_Ads": false, "Hide_MREC": false,
                                           "Hide_Appopen": false, "Min_Ads_Interval": 0})"));
  struct Case {
    const char* name;
    std::string ads;
    bool readable;
    bool online;
    bool consentGate;  // the consent form's gate comes up, and no one answers it
  };
  const Case cases[] = {
      {"consent update fails", shippedWith("\"updateFails\": false", "\"updateFails\": true"), true,
       false, false},
      {"consent required, unanswered",
       shippedWith("\"consentRequired\": false", "\"consentRequired\": true"), true, false, true},
      {"one bad value", shippedWith("\"closeButtonSeconds\": 3.0", "\"closeButtonSeconds\": 9"),
       true, false, false},
      {"a profile that is not true or false",
       shippedWith("\"familiesProfile\": true", "\"familiesProfile\": \"off\""), true, false,
       false},
      {"unreadable file", "", false, false, false},
      {"remote flags allow app-open ads", shippedAdsFile(), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env(c.ads, c.readable, c.online ? remote.url() : "");
    std::vector<std::string> args = {"--seed", "3"};
    if (!c.online) args.push_back("--offline");
    DriverProcess g(args);
    Watch w(g);
    w.advance(4);
    EXPECT_EQ(w.look()["parentsGate"]["open"], c.consentGate);
    w.advance(10);
    for (int i = 0; i < 2; ++i) {
      g.ok({{"cmd", "app"}, {"event", "blur"}});
      g.ok({{"cmd", "app"}, {"event", "focus"}});
      w.advance(2);
    }
    const json service = w.look()["service"];
    EXPECT_EQ(service["FamiliesProfile"], true);
    EXPECT_EQ(service["ChildDirected"], true);

    g.ok({{"cmd", "load"}, {"scene", 1}});
    // Past the splash, which the unanswered consent step keeps up for a while.
    w.advance(4);
    g.ok({{"cmd", "tap"}, {"object", "MapCanvas/Bar/Content/house2/Lock"}});
    g.ok({{"cmd", "tap"}, {"object", "VideoAdPanelCanvas/VideoAdPanel/WatchButton"}});
    EXPECT_EQ(w.look()["parentsGate"]["open"], true);
    passGate(g);
    w.advance(3);
    EXPECT_NE(w.seen().count("rewarded honkhaul/rewarded-mediation") +
                  w.seen().count("rewarded local-test/rewarded"),
              0u)
        << "the grown-up's video was asked for";
    if (c.online) {
      EXPECT_GT(remote.requests(), 0) << "the remote flags were fetched";
    }
  }
}

// With the profile on, each video offer opens the gate and no ad until a grown-up passes it; a
// closed gate asks for no ad at all. With it off, the offer plays its ad at once.
TEST(FamiliesDriver, VideoOffersOpenTheGateBeforeAnyAd) {
  struct Offer {
    const char* name;
    int scene;
    std::vector<const char*> taps;  // the last one is the video button
  };
  const Offer offers[] = {
      {"house map",
       1,
       {"MapCanvas/Bar/Content/house2/Lock", "VideoAdPanelCanvas/VideoAdPanel/WatchButton"}},
      {"truck selection", 2, {"AdsButton", "AdPopupCanvas/AdPopup/WatchButton"}},
      {"unlock pop-up", 2, {"TruckCanvas/TruckPaint/Sky/Lock", "SkinWatchButton"}},
  };
  for (bool profile : {true, false}) {
    SCOPED_TRACE(profile ? "profile on" : "profile off");
    std::string ads = shippedWith("\"fillRate\": 0.9", "\"fillRate\": 1.0");
    if (!profile) {
      const size_t at = ads.find("\"familiesProfile\": true");
      ASSERT_NE(at, std::string::npos);
      ads.replace(at, 23, "\"familiesProfile\": false");
    }
    Environment env(ads, true);
    for (const Offer& o : offers) {
      SCOPED_TRACE(o.name);
      DriverProcess g({"--seed", "5", "--offline"});
      // Past the start-up loads; an app-open ad of the profile-off run is closed.
      g.ok({{"cmd", "advance"}, {"seconds", 12}});
      if (g.ok({{"cmd", "ad"}})["open"].is_object()) {
        g.ok({{"cmd", "advance"}, {"seconds", 5}});
        g.ok({{"cmd", "ad"}, {"action", "close"}});
      }
      g.ok({{"cmd", "load"}, {"scene", o.scene}});
      g.ok({{"cmd", "advance"}, {"seconds", 1.5}});
      auto pressOffer = [&] {
        for (const char* t : o.taps) g.ok({{"cmd", "tap"}, {"object", t}});
        g.ok({{"cmd", "advance"}, {"seconds", 0.5}});
        return g.ok({{"cmd", "ad"}});
      };
      auto rewardedRequests = [](const json& a) {
        int n = 0;
        for (const json& r : a["requests"]) n += r["format"] == "rewarded";
        return n;
      };
      const int requestsBefore = rewardedRequests(g.ok({{"cmd", "ad"}}));
      json a = pressOffer();
      if (!profile) {
        EXPECT_EQ(a["parentsGate"]["open"], false);
        ASSERT_TRUE(a["open"].is_object()) << "the ad plays at once";
        EXPECT_EQ(a["open"]["format"], "rewarded");
        continue;
      }
      EXPECT_EQ(a["parentsGate"]["open"], true);
      EXPECT_TRUE(a["open"].is_null()) << "no ad before the gate";
      EXPECT_EQ(rewardedRequests(a), requestsBefore) << "nor a request for one";
      g.ok({{"cmd", "tap"}, {"object", "GateClose"}});
      g.ok({{"cmd", "advance"}, {"seconds", 2}});
      a = g.ok({{"cmd", "ad"}});
      EXPECT_TRUE(a["open"].is_null()) << "a closed gate plays nothing";
      EXPECT_EQ(a["parentsGate"]["open"], false);

      a = pressOffer();
      ASSERT_EQ(a["parentsGate"]["open"], true);
      passGate(g);
      g.ok({{"cmd", "advance"}, {"seconds", 0.5}});
      a = g.ok({{"cmd", "ad"}});
      ASSERT_TRUE(a["open"].is_object()) << "the grown-up's ad plays";
      EXPECT_EQ(a["open"]["format"], "rewarded");
    }
  }
}

// While the gate shows it covers the whole view: the banner and the medium rectangle beside a
// pop-up are hidden, and come back when it closes. The gate sits in the middle of the view.
TEST(FamiliesDriver, TheGateHidesTheBannersAndBringsThemBack) {
  Environment env(shippedWith("\"fillRate\": 0.9", "\"fillRate\": 1.0"), true);
  DriverProcess g({"--seed", "5", "--offline"});
  g.ok({{"cmd", "advance"}, {"seconds", 5}});
  g.ok({{"cmd", "tap"}, {"object", "ExitButton"}});
  g.ok({{"cmd", "advance"}, {"seconds", 2}});
  auto shown = [&] {
    std::set<std::string> out;
    const json a = g.ok({{"cmd", "ad"}});
    for (const json& o : a["ads"])
      if (o["format"] == "banner" && o["state"] == "visible")
        out.insert(o["position"].get<std::string>());
    return out;
  };
  const std::set<std::string> before = shown();
  ASSERT_EQ(before.size(), 2u) << "the top banner and the medium rectangle beside the pop-up";
  g.ok({{"cmd", "tap"}, {"object", "YesButton"}});
  for (double t : {0.1, 3.0}) {
    g.ok({{"cmd", "advance"}, {"seconds", t}});
    EXPECT_TRUE(shown().empty()) << t;
    EXPECT_EQ(g.ok({{"cmd", "ad"}})["service"]["bannersHeld"], true);
  }
  const json panel = g.ok({{"cmd", "objects"}, {"name", "GatePanel"}})["objects"][0];
  const json view = g.ok({{"cmd", "ad"}})["view"];
  const double mid = (panel["rect"][0].get<double>() + panel["rect"][2].get<double>()) / 2;
  EXPECT_NEAR(mid, view[0].get<double>() / 2, 1) << "centred";
  g.ok({{"cmd", "tap"}, {"object", "GateClose"}});
  EXPECT_EQ(shown(), before);
}

// Three wrong answers lock the gate for a minute; the wait is still there after a relaunch, and
// the next wrong answer makes it two.
TEST(FamiliesDriver, TheLockOutOutlivesARelaunch) {
  const KeptDataDir dir("gate_lock");
  auto openGate = [](DriverProcess& g) {
    g.ok({{"cmd", "tap"}, {"object", "ExitButton"}});
    g.ok({{"cmd", "tap"}, {"object", "YesButton"}});
    return g.ok({{"cmd", "state"}})["game"]["parentsGate"];
  };
  auto answerWrong = [&](DriverProcess& g) {
    ASSERT_EQ(openGate(g)["stage"], "hold");
    g.ok({{"cmd", "drag"}, {"object", "GateHold"}, {"to", "GateHold"}, {"seconds", 3.2}});
    const std::string answer =
        g.ok({{"cmd", "state"}})["game"]["parentsGate"]["answer"].get<std::string>();
    g.ok({{"cmd", "tap"}, {"object", "GateKey" + std::to_string((answer[0] - '0' + 1) % 10)}});
    ASSERT_EQ(g.ok({{"cmd", "state"}})["game"]["parentsGate"]["stage"], "closed");
    g.ok({{"cmd", "tap"}, {"object", "NoButton"}});
  };
  {
    DriverProcess g({"--seed", "9", "--offline"}, dir.path);
    g.ok({{"cmd", "advance"}, {"seconds", 3.5}});
    for (int i = 0; i < 3; ++i) answerWrong(g);
    EXPECT_NEAR(g.ok({{"cmd", "ad"}})["parentsGate"]["lockedForSeconds"].get<double>(), 60, 0.2);
    // Twenty seconds in front of the clock face count; the game then ends.
    EXPECT_EQ(openGate(g)["stage"], "locked");
    g.ok({{"cmd", "advance"}, {"seconds", 20}});
    g.ok({{"cmd", "quit"}});
  }
  {
    DriverProcess g({"--seed", "9", "--offline"}, dir.path);
    g.ok({{"cmd", "advance"}, {"seconds", 3.5}});
    const double left = g.ok({{"cmd", "ad"}})["parentsGate"]["lockedForSeconds"].get<double>();
    EXPECT_GT(left, 36);
    EXPECT_LE(left, 40.2);
    json gate = openGate(g);
    EXPECT_EQ(gate["stage"], "locked");
    EXPECT_EQ(gate["open"], true);
    g.ok({{"cmd", "advance"}, {"seconds", left + 0.2}});
    EXPECT_EQ(g.ok({{"cmd", "state"}})["game"]["parentsGate"]["stage"], "hold");
    g.ok({{"cmd", "tap"}, {"object", "GateClose"}});
    g.ok({{"cmd", "tap"}, {"object", "NoButton"}});
    answerWrong(g);
    EXPECT_NEAR(g.ok({{"cmd", "ad"}})["parentsGate"]["lockedForSeconds"].get<double>(), 120, 0.2);
  }
}

// Without --seed every launch draws its own seed, so two launches ask different tasks; a launch
// with --seed asks the same as the last one with that seed.
TEST(FamiliesDriver, TwoLaunchesWithoutASeedAskDifferentQuestions) {
  auto question = [](const std::vector<std::string>& args) {
    DriverProcess g(args, {}, true);
    g.ok({{"cmd", "advance"}, {"seconds", 3.5}});
    g.ok({{"cmd", "tap"}, {"object", "ExitButton"}});
    g.ok({{"cmd", "tap"}, {"object", "YesButton"}});
    std::string seed;
    const json log = g.ok({{"cmd", "log"}});
    for (const json& l : log["lines"])
      if (l["text"].get<std::string>().rfind("Random seed: ", 0) == 0)
        seed = l["text"].get<std::string>();
    EXPECT_FALSE(seed.empty());
    return std::pair{g.ok({{"cmd", "state"}})["game"]["parentsGate"]["question"].get<std::string>(),
                     seed};
  };
  const auto a = question({"--offline"});
  const auto b = question({"--offline"});
  EXPECT_NE(a.second, b.second);
  EXPECT_NE(a.first, b.first);
  EXPECT_EQ(question({"--offline", "--seed", "11"}).first,
            question({"--offline", "--seed", "11"}).first);
}

}  // namespace
}  // namespace hh::test
