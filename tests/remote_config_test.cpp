// Remote ad flags and the interstitial interval: the HTTP service against a loopback server that
// each test starts and stops itself, the two ad-policy components on the headless clock, and the
// bad documents a server can send.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/remote_config_manager.h"
#include "ads/timer_checker.h"
#include "engine/remote_config_client.h"
#include "loopback_server.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/time.h"
#include "services/http_remote_config.h"
#include "test_util.h"

namespace hh::test {
namespace {

using namespace std::chrono_literals;

// count() compares whole log lines, so the first four texts and both failure texts must match
// exactly what the game logs. kUnresolved is only a beginning: the test that uses it appends the
// status name.
constexpr const char* kFetched = "Remote Config values fetched and activated:";
constexpr const char* kFetchFailed = "Failed to fetch remote config values.";
constexpr const char* kActivateFailed = "Failed to activate remote config values.";
constexpr const char* kCreated = "Remote Config instance created.";
constexpr const char* kUnresolved = "Could not resolve all Remote Config dependencies: ";

// Every flag true and a 7 s interval, with one key's raw JSON replaced: a rejected document
// must leave all flags false.
std::string documentWith(const std::string& key, const std::string& rawValue) {
  // The key picks the entry to change, and an empty key matches none, so documentWith("", "") is
  // the plain good document. The replacement goes in as raw JSON, so a string has to bring its own
  // quotes: R"("yes")" gives "Hide_Ads":"yes", while 2 gives a bare number.
  std::vector<std::pair<std::string, std::string>> kv = {{"Hide_Ads", "true"},
                                                         {"Hide_Banner_Left", "true"},
                                                         {"Hide_MREC", "true"},
                                                         {"Hide_Appopen", "true"},
                                                         {"Min_Ads_Interval", "7"}};
  std::string out = "{";
  for (auto& [k, v] : kv) {
    // At size 1 only the opening brace is there, so the first pair gets no comma before it.
    if (out.size() > 1) out += ",";
    out += "\"" + k + "\":" + (k == key ? rawValue : v);
  }
  return out + "}";
}

// Stands in for the platform. Only the reachability answer, fixed at construction, matters to
// these tests; the rest are inert overrides.
class FakeApp : public AppServices {
 public:
  explicit FakeApp(bool online) : online_(online) {}
  bool internetReachable() override { return online_; }
  void setScreenSleepTimeout(int) override {}
  void vibrate() override {}
  bool openUrl(std::string_view) override { return false; }
  std::string packageId() override { return "test"; }
  void quit() override {}

 private:
  bool online_;
};

class RemoteConfigTest : public EngineTest {
 protected:
  // The managers' instances, the installed app and the installed service are global and would
  // carry over from one test to the next, so both ends of the fixture reset them. The thread that
  // builds the fixture also runs the test body and its frames, which makes its id the one
  // noteCall() compares against.
  RemoteConfigTest() : mainThread(std::this_thread::get_id()) {
    Log::setEcho(false);
    RemoteConfigManager::instance = nullptr;
    TimerChecker::instance = nullptr;
    App::install(std::make_unique<FakeApp>(true));
  }
  // This body runs before the base fixture is torn down, so the service is uninstalled first.
  // Servers are locals of the test bodies and are already gone by now.
  ~RemoteConfigTest() override {
    RemoteConfig::install(nullptr);
    App::install(nullptr);
    RemoteConfigManager::instance = nullptr;
    TimerChecker::instance = nullptr;
    Log::setEcho(true);
  }

  HttpRemoteConfig& installHttp(HttpRemoteConfigSettings s) {
    auto svc = std::make_unique<HttpRemoteConfig>(std::move(s));
    // The reference is taken before ownership moves to RemoteConfig. It is good only while this
    // service stays installed, so a test must not use it after the next install().
    HttpRemoteConfig& ref = *svc;
    RemoteConfig::install(std::move(svc));
    return ref;
  }
  HttpRemoteConfig& installHttp(const std::string& url, double timeout = 5.0) {
    // No defaults path is set here, so a service made this way with an empty address has nothing
    // to serve.
    HttpRemoteConfigSettings s;
    s.url = url;
    s.timeoutSeconds = timeout;
    return installHttp(std::move(s));
  }

  // Frames of 1/60 s with a short real pause each, so worker threads move on, until `done` holds
  // or the frame budget is spent.
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 4000) {
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // once more after the last. The full budget is about 67 s of engine time (4000 / 60) but may
    // be little more than 4 s of real time, which is what network time-outs run on.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      // Raised only around the engine's own frame, so a continuation run from anywhere else in the
      // test is caught by noteCall().
      inFrame = true;
      engine.frame(1.0 / 60.0);
      inFrame = false;
      ++framesRun;
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  // A continuation's check: on the main thread, inside a frame.
  void noteCall() {
    ++calls;
    // Violations are counted here, not asserted, and the tests check for zero at their end.
    if (!inFrame || std::this_thread::get_id() != mainThread) ++callsOutsideFrames;
  }

  int count(const std::string& text) const {
    int n = 0;
    // The comparison adds 0 or 1 for each line, and the whole text must be equal, not just contain
    // the words.
    for (auto& l : log.lines()) n += l.text == text;
    return n;
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (auto& l : log.lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  bool flowEnded() const {
    // Either the success line or any error ends a flow. Lines stay in the capture, so once this
    // holds it keeps holding until log.take(); a test that waits for a second flow has to count
    // lines instead.
    for (auto& l : log.lines())
      if (l.text == kFetched || l.level == LogLevel::Error) return true;
    return false;
  }

  // The first scene's service objects: the timer and the remote flags.
  RemoteConfigManager* placeServices(float adsTimer = 30.0f) {
    RemoteConfigManager* m = nullptr;
    // Each call adds a new timer and manager next to any that exist. The returned manager is the
    // one just made, which need not be the one registered as instance.
    engine.build([&] {
      auto* t = createObject("TimerChecker")->addComponent<TimerChecker>();
      t->AdsTimer = adsTimer;
      m = createObject("RemoteConfig")->addComponent<RemoteConfigManager>();
    });
    return m;
  }

  // Captures the log for the whole test; cases that share one test empty it with take() between
  // them.
  LogCapture log;
  std::thread::id mainThread;
  bool inFrame = false;
  // Counts the frames run by pumpUntil() only, not those run through frames() or seconds().
  long framesRun = 0;
  int calls = 0;
  int callsOutsideFrames = 0;
};

TEST_F(RemoteConfigTest, GoodDocumentSetsFlagsAndTimerAndSurvivesSceneLoads) {
  // Each value comes in a different accepted form: a real boolean, the text "true", the number 0,
  // the text "1" and a number as text. The array under an unread key must not spoil the document.
  LoopbackServer server(httpReply(200, R"({"Hide_Ads": true, "Hide_Banner_Left": "true",
      "Hide_MREC": 0, "Hide_Appopen": "1", "Min_Ads_Interval": "12.5", "Unused": [1, 2]})"));
  installHttp(server.url());
  // Two empty scenes give the test somewhere to go: the services are placed in the first, and
  // loading the second shows whether they outlive it.
  engine.setBuildList({{"first", [] {}}, {"second", [] {}}});
  engine.loadNow(0);
  RemoteConfigManager* m = placeServices();

  // StartRemoteConfig waits 1 s after the first frame.
  frames(59);
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(RemoteConfigManager::instance);
  ASSERT_TRUE(pumpUntil([&] { return flowEnded(); }));

  EXPECT_EQ(RemoteConfigManager::instance.get(), m);
  EXPECT_TRUE(m->hide_ads);
  // The key Hide_Banner_Left fills the field Hide_Banner_Top.
  EXPECT_TRUE(m->Hide_Banner_Top);
  EXPECT_FALSE(m->Hide_MREC);
  EXPECT_TRUE(m->Hide_App_Open);
  EXPECT_FLOAT_EQ(m->min_Ads_Interval, 12.5f);
  // The interval has to reach both the manager's own field and the timer, which starts at 30 here.
  EXPECT_FLOAT_EQ(TimerChecker::instance->AdsTimer, 12.5f);
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(count(kCreated), 1);
  EXPECT_EQ(count(kFetched), 1);
  EXPECT_TRUE(errors().empty());

  engine.loadNow(1);
  // Asserted before the dereference below, so a service lost with the first scene fails the test
  // without crashing it.
  ASSERT_TRUE(RemoteConfigManager::instance);
  ASSERT_TRUE(TimerChecker::instance);
  EXPECT_TRUE(RemoteConfigManager::instance->hide_ads);
}

TEST_F(RemoteConfigTest, AbsentKeysReadAsFalseAndAZeroInterval) {
  LoopbackServer server(httpReply(200, R"({"Hide_MREC": true})"));
  installHttp(server.url());
  RemoteConfigManager* m = placeServices(30.0f);
  ASSERT_TRUE(pumpUntil([&] { return flowEnded(); }));
  EXPECT_EQ(count(kFetched), 1);
  EXPECT_FALSE(m->hide_ads);
  EXPECT_TRUE(m->Hide_MREC);
  EXPECT_FALSE(m->Hide_App_Open);
  // A missing interval is not an error and does not keep the old value: it reads as 0 and
  // overwrites the 30 the timer was given.
  EXPECT_EQ(TimerChecker::instance->AdsTimer, 0.0f);
  // The reset clears canShowAd, so the true seen one frame later can only come from the zero
  // interval.
  TimerChecker::instance->ResetValues();
  frames(1);
  EXPECT_TRUE(TimerChecker::instance->canShowAd);
}

TEST_F(RemoteConfigTest, ServiceStepsContinueOnTheMainThreadInsideFrames) {
  LoopbackServer server(httpReply(200, R"({"Min_Ads_Interval": 3})"));
  HttpRemoteConfig& svc = installHttp(server.url());

  RemoteConfigStatus status = RemoteConfigStatus::UnavailableNotConfigured;
  // After each step `calls` must still be unchanged when the service call returns, and go up by
  // one once frames run. That shows the continuation was queued, not run inside the call.
  svc.checkDependencies([&](RemoteConfigStatus s) {
    noteCall();
    status = s;
  });
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
  EXPECT_EQ(status, RemoteConfigStatus::Available);

  // Activation before any fetch has nothing to activate.
  bool completed = true;
  // `completed` starts as true, so the false checked below must have come from the continuation.
  svc.activate([&](bool c) {
    noteCall();
    completed = c;
  });
  ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
  EXPECT_FALSE(completed);

  svc.fetch(0, [&](bool c) {
    noteCall();
    completed = c;
  });
  EXPECT_EQ(calls, 2);
  ASSERT_TRUE(pumpUntil([&] { return calls == 3; }));
  EXPECT_TRUE(completed);
  // Fetched values wait for activation.
  EXPECT_FALSE(svc.hasValue("Min_Ads_Interval"));

  svc.activate([&](bool c) {
    noteCall();
    completed = c;
  });
  EXPECT_EQ(calls, 3);
  ASSERT_TRUE(pumpUntil([&] { return calls == 4; }));
  EXPECT_TRUE(completed);
  EXPECT_DOUBLE_EQ(svc.getDouble("Min_Ads_Interval").value, 3.0);

  // Within the expiration the cache answers; 0 always asks the server.
  svc.fetch(3600, [&](bool c) {
    noteCall();
    completed = c;
  });
  ASSERT_TRUE(pumpUntil([&] { return calls == 5; }));
  EXPECT_TRUE(completed);
  // The count staying at 1 shows that the fetch with a 3600 s expiration was answered from the
  // cache, although it still completed through a continuation.
  EXPECT_EQ(server.requests(), 1);
  svc.fetch(0, [&](bool) { noteCall(); });
  ASSERT_TRUE(pumpUntil([&] { return calls == 6; }));
  EXPECT_EQ(server.requests(), 2);
  // The service's own count has to agree with what the server saw.
  EXPECT_EQ(svc.requestsStarted(), 2);

  EXPECT_EQ(callsOutsideFrames, 0);
}

// A transport that answers inside its own call, with what it is given, as the browser may; it
// notes what the client asks of it.
struct InstantTransport : RemoteConfigTransport {
  // Shared with the test because the client owns the transport and destroys it; the test reads
  // `cancelled` after that.
  struct Seen {
    std::vector<std::string> urls;
    long timeoutMs = 0;
    std::size_t maxBytes = 0;
    bool cancelled = false;
  };
  InstantTransport(RemoteConfigReply r, std::shared_ptr<Seen> s)
      : reply(std::move(r)), seen(std::move(s)) {}
  void start(const std::string& url, long timeoutMs, std::size_t maxBytes,
             std::function<void(RemoteConfigReply)> answer) override {
    // The limits are only noted, not applied, so an oversized reply does reach the client, which
    // then has to check it itself.
    seen->urls.push_back(url);
    seen->timeoutMs = timeoutMs;
    seen->maxBytes = maxBytes;
    // Runs the client's callback before start() has returned, the earliest moment an answer can
    // come.
    answer(reply);
  }
  void cancelAll() override { seen->cancelled = true; }
  RemoteConfigReply reply;
  std::shared_ptr<Seen> seen;
};

// The client both platforms share, over a transport that answers at once: the answer still waits
// for the engine's drain, what the transport hands back is held to the same limits and rules, and
// an address that is not http or https never reaches it.
TEST_F(RemoteConfigTest, TheSharedClientWaitsForTheDrainWhateverItsTransport) {
  // `completed` is what the continuation should hear and `requests` how often the transport should
  // be started. `logged` is null where no particular line is checked.
  struct Case {
    const char* name;
    std::string url;
    RemoteConfigReply reply;
    bool completed;
    int requests;
    const char* logged;
  };
  // The oversized body is 65536 filler characters plus 11 of JSON around them, 65547 in all, so it
  // is just over the limit. The ftp case has a good reply ready, so its failure can only come from
  // the address check.
  const Case cases[] = {
      {"a good document",
       "https://example.org/flags.json",
       {true, R"({"Min_Ads_Interval": 4})"},
       true,
       1,
       nullptr},
      {"a failed request",
       "https://example.org/flags.json",
       {false, "HTTP status 503"},
       false,
       1,
       "Remote config: fetch failed: HTTP status 503"},
      {"a body over the limit",
       "https://example.org/flags.json",
       {true, R"({"pad": ")" + std::string(64 * 1024, 'x') + R"("})"},
       false,
       1,
       "Remote config: fetch failed: the document is larger than 65536 bytes"},
      {"not a JSON object", "https://example.org/flags.json", {true, "[1, 2]"}, false, 1, nullptr},
      {"not a web address",
       "ftp://example.org/flags.json",
       {true, "{}"},
       false,
       0,
       "Remote config: fetch failed: not an http or https address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.take();
    calls = 0;
    auto seen = std::make_shared<InstantTransport::Seen>();
    {
      // The inner scope ends the client's life before `cancelled` is checked below.
      RemoteConfigSettings settings;
      settings.url = c.url;
      // More than the service allows, so that the 5000 ms seen by the transport shows the cap at
      // work.
      settings.timeoutSeconds = 9;
      RemoteConfigClient client(settings, std::make_unique<InstantTransport>(c.reply, seen));
      // Starts as the opposite of the expected result, so a continuation that reports nothing
      // useful cannot pass by luck.
      bool completed = !c.completed;
      client.fetch(0, [&](bool done) {
        noteCall();
        completed = done;
      });
      EXPECT_EQ(calls, 0) << "the answer waits for the drain";
      ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
      EXPECT_EQ(completed, c.completed);
      EXPECT_EQ(client.requestsStarted(), c.requests);
      EXPECT_EQ(seen->urls.size(), size_t(c.requests));
      // With no request started, the noted limits are still zero and there is nothing to compare.
      if (c.requests) {
        EXPECT_EQ(seen->timeoutMs, 5000) << "held to 5 s";
        EXPECT_EQ(seen->maxBytes, 64u * 1024);
      }
      if (c.logged) {
        EXPECT_EQ(count(c.logged), 1);
      }
      // Activating after a failed fetch must still call back, but leaves no value behind, so the
      // interval then reads as 0 and not 4.
      client.activate([&](bool) { noteCall(); });
      ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
      EXPECT_EQ(client.getDouble("Min_Ads_Interval").value, c.completed ? 4.0 : 0.0);
    }
    EXPECT_TRUE(seen->cancelled) << "a client going cuts its requests short";
  }
  EXPECT_EQ(callsOutsideFrames, 0);
}

TEST_F(RemoteConfigTest, TypedReadsAcceptOnlyTheirOwnForms) {
  LoopbackServer server(httpReply(200, R"({"t": true, "f": false, "one": 1, "zero": 0,
      "oneF": 1.0, "two": 2, "sTrue": "true", "sFalse": "false", "s1": "1", "s0": "0",
      "sYes": "yes", "sTRUE": "TRUE", "null": null, "list": [true], "obj": {},
      "num": 2.5, "neg": -5, "sNum": "12.5", "sNeg": "-5", "sExp": "1e3", "sNaN": "NaN",
      "sInf": "inf", "sHuge": "1e999", "sSpace": " 3", "sTail": "3s", "sEmpty": ""})"));
  HttpRemoteConfig& svc = installHttp(server.url());
  svc.fetch(0, [&](bool) { noteCall(); });
  ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
  svc.activate([&](bool) { noteCall(); });
  ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));

  struct BoolCase {
    const char* key;
    bool value;
    bool valid;
  };
  // `valid` separates a bad value from a missing one. An absent key reads as false and valid,
  // while a null that is present is invalid. Only true, false, 0, 1 and their exact lower-case
  // texts count as booleans, so 2, "yes" and "TRUE" do not.
  const BoolCase bools[] = {
      {"t", true, true},       {"f", false, true},      {"one", true, true},
      {"zero", false, true},   {"oneF", true, true},    {"two", false, false},
      {"sTrue", true, true},   {"sFalse", false, true}, {"s1", true, true},
      {"s0", false, true},     {"sYes", false, false},  {"sTRUE", false, false},
      {"null", false, false},  {"list", false, false},  {"obj", false, false},
      {"absent", false, true},
  };
  for (const auto& c : bools) {
    SCOPED_TRACE(c.key);
    const auto v = svc.getBool(c.key);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.valid, c.valid);
  }

  struct DoubleCase {
    const char* key;
    double value;
    bool valid;
  };
  // A text must be a finite number from its first character to its last, which rules out " 3",
  // "3s", "inf" and "1e999". A boolean is not read as a number, although the number 1 does read as
  // a boolean.
  const DoubleCase doubles[] = {
      {"num", 2.5, true},  {"neg", -5, true},    {"one", 1, true},    {"sNum", 12.5, true},
      {"sNeg", -5, true},  {"sExp", 1000, true}, {"sNaN", 0, false},  {"sInf", 0, false},
      {"sHuge", 0, false}, {"sSpace", 0, false}, {"sTail", 0, false}, {"sEmpty", 0, false},
      {"t", 0, false},     {"null", 0, false},   {"absent", 0, true},
  };
  for (const auto& c : doubles) {
    SCOPED_TRACE(c.key);
    const auto v = svc.getDouble(c.key);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.valid, c.valid);
  }
  // Presence is separate from validity: the null key exists even though no typed read accepts it.
  EXPECT_TRUE(svc.hasValue("null"));
  EXPECT_FALSE(svc.hasValue("absent"));
}

// One bad answer and the single error line it must cause. `hang` makes the server take the request
// and not reply; `closedPort` sends the request to a port nobody listens on.
struct BadInput {
  const char* name;
  std::string reply;
  const char* expectedError;
  bool hang = false;
  bool closedPort = false;
  // The log line that names the refused key and why.
  const char* rejected = nullptr;
};

// Test listings show the case by its name, not as raw bytes.
void PrintTo(const BadInput& b, std::ostream* os) {
  *os << b.name;
}

std::vector<BadInput> badInputs() {
  // The filler is 71680 characters, over the 65536-byte limit, in otherwise valid JSON with a true
  // flag, so accepting it would show up in hide_ads.
  const std::string big = R"({"Hide_Ads": true, "pad": ")" + std::string(70 * 1024, 'x') + "\"}";
  // The expected error tells where a document is stopped. A bad status, body or JSON fails the
  // fetch; sound JSON with a value of the wrong kind fails only when its values are taken over. So
  // a bare 1e999, which no double can hold, ends in kFetchFailed, and the same text in quotes in
  // kActivateFailed. 1e300 fits a double but not the float the interval is kept in, so it is
  // refused too.
  return {
      {"NotFound", httpReply(404, documentWith("", "")), kFetchFailed},
      {"ServerError", httpReply(500, documentWith("", "")), kFetchFailed},
      {"Unreachable", "", kFetchFailed, false, true},
      {"SlowServer", "", kFetchFailed, true},
      {"MalformedJson", httpReply(200, R"({"Hide_Ads": tru)"), kFetchFailed},
      {"NotAnObject", httpReply(200, "[true, true, true]"), kFetchFailed},
      {"EmptyBody", httpReply(200, ""), kFetchFailed},
      {"LargeBodyWithLength", httpReply(200, big), kFetchFailed},
      {"LargeBodyStreamed", httpReply(200, big, false), kFetchFailed},
      {"RedirectToFile", httpReply(302, "", true, "Location: file:///etc/hostname\r\n"),
       kFetchFailed},
      {"IntervalNumberBeyondDouble", httpReply(200, documentWith("Min_Ads_Interval", "1e999")),
       kFetchFailed},
      {"FlagAsWord", httpReply(200, documentWith("Hide_Ads", R"("yes")")), kActivateFailed, false,
       false, "Remote Config value rejected: Hide_Ads: expected a boolean"},
      {"FlagAsObject", httpReply(200, documentWith("Hide_MREC", "{}")), kActivateFailed},
      {"FlagAsTwo", httpReply(200, documentWith("Hide_Appopen", "2")), kActivateFailed},
      {"UnusedFlagAsNull", httpReply(200, documentWith("Hide_Banner_Left", "null")),
       kActivateFailed, false, false,
       "Remote Config value rejected: Hide_Banner_Left: expected a boolean"},
      {"IntervalNaN", httpReply(200, documentWith("Min_Ads_Interval", R"("NaN")")),
       kActivateFailed},
      {"IntervalNegativeText", httpReply(200, documentWith("Min_Ads_Interval", R"("-5")")),
       kActivateFailed},
      {"IntervalNegative", httpReply(200, documentWith("Min_Ads_Interval", "-5")), kActivateFailed,
       false, false,
       "Remote Config value rejected: Min_Ads_Interval: expected a number of seconds from 0 up"},
      {"IntervalHugeText", httpReply(200, documentWith("Min_Ads_Interval", R"("1e999")")),
       kActivateFailed},
      {"IntervalBeyondFloat", httpReply(200, documentWith("Min_Ads_Interval", "1e300")),
       kActivateFailed},
      {"IntervalAsBool", httpReply(200, documentWith("Min_Ads_Interval", "true")), kActivateFailed,
       false, false, "Remote Config value rejected: Min_Ads_Interval: expected a number"},
  };
}

class RemoteConfigBadInputTest : public RemoteConfigTest,
                                 public ::testing::WithParamInterface<BadInput> {};

TEST_P(RemoteConfigBadInputTest, LogsOneErrorAndKeepsFlagsAndTimer) {
  const BadInput& in = GetParam();
  // The server is started for the closed-port case as well, but that case's address does not point
  // to it.
  LoopbackServer server(in.reply, in.hang);
  const std::string url =
      in.closedPort ? "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/"
                    : server.url();
  // A short time-out keeps the slow server quick; the service allows 5 s at most.
  installHttp(url, in.hang ? 0.5 : 5.0);
  RemoteConfigManager* m = placeServices(30.0f);

  // With a closed port no request arrives at the server, so the end of the flow has to stop this
  // wait as well.
  ASSERT_TRUE(pumpUntil([&] { return server.requests() > 0 || flowEnded(); }));
  // Frames before the request include the 1 s start wait. Measuring from here counts only those
  // that ran while it was pending.
  const long framesAtRequest = framesRun;
  ASSERT_TRUE(pumpUntil([&] { return flowEnded(); }));
  if (in.hang) {
    // Frames kept running while the request waited for its time-out.
    EXPECT_GT(framesRun - framesAtRequest, 30);
  }

  // The whole list is compared, so a second error fails the test. The line naming a refused key
  // must therefore be logged below error level, and is looked for on its own.
  EXPECT_EQ(errors(), std::vector<std::string>{in.expectedError});
  if (in.rejected) {
    EXPECT_EQ(count(in.rejected), 1);
  }
  EXPECT_EQ(count(kFetched), 0);
  // The test documents set their other flags to true, so a document applied in part would show
  // here, not only in the field with the bad value.
  EXPECT_FALSE(m->hide_ads);
  EXPECT_FALSE(m->Hide_Banner_Top);
  EXPECT_FALSE(m->Hide_MREC);
  EXPECT_FALSE(m->Hide_App_Open);
  EXPECT_EQ(m->min_Ads_Interval, 0.0f);
  EXPECT_EQ(TimerChecker::instance->AdsTimer, 30.0f);
  // A failed fetch does not undo the registration, unlike an offline start, where none takes
  // place.
  EXPECT_EQ(RemoteConfigManager::instance.get(), m);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Documents, RemoteConfigBadInputTest, ::testing::ValuesIn(badInputs()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RemoteConfigTest, OfflineStartFetchesNothingAndStaysUnregistered) {
  LoopbackServer server(httpReply(200, documentWith("", "")));
  installHttp(server.url());
  // Replaces the online app from the fixture before the manager exists, so its first look at the
  // network already finds none.
  App::install(std::make_unique<FakeApp>(false));
  RemoteConfigManager* m = placeServices(30.0f);
  // Well past the 1 s start wait, so the absence of a request is not just a matter of timing.
  seconds(5);
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(RemoteConfigManager::instance);
  EXPECT_FALSE(m->hide_ads);
  EXPECT_EQ(TimerChecker::instance->AdsTimer, 30.0f);
  EXPECT_EQ(count(kCreated), 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RemoteConfigTest, LaterCopiesDoNotReplaceTheRegisteredOnesButUpdateThem) {
  // The two documents differ only in Hide_Ads, false and then true, which shows which server's
  // answer a field holds.
  LoopbackServer before(httpReply(200, documentWith("Hide_Ads", "false")));
  LoopbackServer after(httpReply(200, documentWith("", "")));
  installHttp(before.url());
  RemoteConfigManager* first = placeServices(30.0f);
  TimerChecker* firstTimer = TimerChecker::instance.get();
  // Waits on counts because flowEnded() would hold for the second flow at once, thanks to the
  // first one's line.
  ASSERT_TRUE(pumpUntil([&] { return count(kFetched) == 1; }));
  EXPECT_FALSE(first->hide_ads);

  // A scene loaded again brings its own copies, and the server has changed its flags since.
  installHttp(after.url());
  // 99 belongs to the new copy's timer only. The registered timer must end at the 7 from the
  // server.
  RemoteConfigManager* second = placeServices(99.0f);
  ASSERT_TRUE(pumpUntil([&] { return count(kFetched) == 2; }));
  EXPECT_EQ(RemoteConfigManager::instance.get(), first);
  EXPECT_EQ(TimerChecker::instance.get(), firstTimer);
  EXPECT_EQ(count(kCreated), 1);
  // The copy's own fetch fills its own fields and the registered ones that the ads read.
  EXPECT_TRUE(second->hide_ads);
  EXPECT_FLOAT_EQ(second->min_Ads_Interval, 7.0f);
  EXPECT_TRUE(first->hide_ads);
  EXPECT_TRUE(first->Hide_MREC);
  EXPECT_TRUE(first->Hide_App_Open);
  EXPECT_FLOAT_EQ(first->min_Ads_Interval, 7.0f);
  EXPECT_FLOAT_EQ(firstTimer->AdsTimer, 7.0f);
  EXPECT_EQ(before.requests() + after.requests(), 2);
}

TEST_F(RemoteConfigTest, FetchesWhileOneIsInFlightJoinItInsteadOfStartingMore) {
  LoopbackServer server("", true);
  HttpRemoteConfig& svc = installHttp(server.url(), 0.5);
  // Menu loads while the server stalls: every manager asks again.
  for (int i = 0; i < 20; ++i) {
    // The managers wait 1 s of engine time before they ask, so their requests fall around frames
    // 60 to 80. The direct fetches below start right after frame 20, and the managers join them
    // within the 0.5 s time-out because pumped frames take far less real time than engine time.
    placeServices();
    frames(1);
  }
  // One slot for each continuation. A single "not completed" leaves 1, a second call would make it
  // 2, and a completed one adds 100. The lambdas hold references to the slots, so the vector must
  // not be resized.
  std::vector<int> heard(5, 0);
  for (int& h : heard)
    svc.fetch(0, [&h, this](bool completed) {
      noteCall();
      h += completed ? 100 : 1;
    });
  ASSERT_TRUE(pumpUntil([&] { return calls == 5 && count(kFetchFailed) == 20; }));
  // 25 askers, 20 managers and 5 direct fetches, share one request.
  EXPECT_EQ(svc.requestsStarted(), 1);
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(heard, std::vector<int>(5, 1)) << "each continuation once, not completed";
  EXPECT_EQ(callsOutsideFrames, 0);

  // Once it has ended, the next fetch asks the server again.
  svc.fetch(0, [this](bool) { noteCall(); });
  ASSERT_TRUE(pumpUntil([&] { return calls == 6; }));
  EXPECT_EQ(svc.requestsStarted(), 2);
}

TEST_F(RemoteConfigTest, WithoutAnAddressTheShippedDefaultsServe) {
  HttpRemoteConfigSettings s;
  s.defaultsPath = std::string(HH_SOURCE_ASSET_DIR) + "/config/remote_defaults.json";
  HttpRemoteConfig& svc = installHttp(std::move(s));
  // Starts at 5 so that the 30 expected below can only have come from the defaults file.
  RemoteConfigManager* m = placeServices(5.0f);
  ASSERT_TRUE(pumpUntil([&] { return flowEnded(); }));
  EXPECT_EQ(count(kFetched), 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_FALSE(m->hide_ads);
  EXPECT_FALSE(m->Hide_Banner_Top);
  EXPECT_FALSE(m->Hide_MREC);
  EXPECT_FALSE(m->Hide_App_Open);
  EXPECT_FLOAT_EQ(TimerChecker::instance->AdsTimer, 30.0f);
  // The flags are false in the file, which is also how absent keys read, so their presence is
  // checked separately.
  for (const char* key :
       {"Hide_Ads", "Hide_Banner_Left", "Hide_MREC", "Hide_Appopen", "Min_Ads_Interval"})
    EXPECT_TRUE(svc.hasValue(key)) << key;
  EXPECT_EQ(svc.requestsStarted(), 0);
}

TEST_F(RemoteConfigTest, UnresolvedDependenciesLogTheStatusName) {
  struct Case {
    const char* name;
    bool install;
    std::string url;
    const char* status;
  };
  const Case cases[] = {
      {"nothing installed", false, "", "UnavailableNotConfigured"},
      {"no address, no defaults", true, "", "UnavailableNotConfigured"},
      {"not a web address", true, "ftp://127.0.0.1/flags.json", "UnavailableInvalidAddress"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.take();
    // Without this reset the registered copies of the previous case would stay in place and the
    // new manager would not become the instance.
    RemoteConfigManager::instance = nullptr;
    TimerChecker::instance = nullptr;
    RemoteConfig::install(nullptr);
    if (c.install) installHttp(c.url);
    RemoteConfigManager* m = placeServices(30.0f);
    ASSERT_TRUE(pumpUntil([&] { return flowEnded(); }));
    EXPECT_EQ(errors(), std::vector<std::string>{kUnresolved + std::string(c.status)});
    // The manager registers even when its dependencies are not resolved; only the values stay as
    // they were.
    EXPECT_EQ(RemoteConfigManager::instance.get(), m);
    EXPECT_EQ(TimerChecker::instance->AdsTimer, 30.0f);
    // Both objects go before the next case, which places its own pair; the frame after this lets
    // the engine process their removal.
    destroy(m->gameObject());
    destroy(TimerChecker::instance->gameObject());
    frames(1);
  }
}

TEST_F(RemoteConfigTest, ServiceOrEngineGoingAwayMidRequestIsSafe) {
  LoopbackServer server("", true);
  {
    HttpRemoteConfig& svc = installHttp(server.url());
    bool completed = true;
    svc.fetch(0, [&](bool c) {
      noteCall();
      completed = c;
    });
    // Waits until the server has the request, so that the uninstall below really comes in the
    // middle of it.
    ASSERT_TRUE(pumpUntil([&] { return server.requests() == 1; }));
    // Cancels the request; its continuation still hears back, not completed.
    RemoteConfig::install(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    EXPECT_FALSE(completed);
  }
  {
    HttpRemoteConfig& svc = installHttp(server.url());
    // The shared counter also shows what became of the lambda: once the lambda has been destroyed,
    // the test holds the only reference.
    auto heard = std::make_shared<int>(0);
    {
      // The fetch is made while this second engine is alive, and its continuation is tied to that
      // engine, not to the fixture's.
      Engine inner;
      svc.fetch(0, [heard](bool) { ++*heard; });
      // pumpUntil() would drive the fixture's engine, so the inner one is stepped by hand. The
      // server already counted one request in the first block, so the second one makes 2.
      for (int i = 0; i < 4000 && server.requests() < 2; ++i) {
        inner.frame(1.0 / 60.0);
        std::this_thread::sleep_for(1ms);
      }
      ASSERT_EQ(server.requests(), 2);
    }
    // The engine that was to run the continuation is gone: it is dropped, never run elsewhere.
    RemoteConfig::install(nullptr);
    // Gives the fixture's engine the chance to run the continuation, which it must not do.
    frames(3);
    EXPECT_EQ(*heard, 0);
    EXPECT_EQ(heard.use_count(), 1);
  }
  EXPECT_EQ(callsOutsideFrames, 0);
}

// ---- the interval timer ----

TEST_F(RemoteConfigTest, TimerAllowsAnAdAfterItsIntervalOfRealTime) {
  // Scale 0 is a paused game: the timer must advance just as it does at scale 1.
  for (const float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    TimerChecker::instance = nullptr;
    TimerChecker* t = nullptr;
    engine.build([&] {
      t = createObject("TimerChecker")->addComponent<TimerChecker>();
      t->AdsTimer = 0.25f;
    });
    Time::setTimeScale(scale);
    // 14 frames are 0.233 s and 16 are 0.267 s, on either side of the 0.25 s interval. Frame 15
    // lands on the limit itself, where rounding would decide, so it is not checked.
    frames(14);
    EXPECT_FALSE(t->canShowAd);
    frames(2);
    EXPECT_TRUE(t->canShowAd);
    EXPECT_NEAR(t->elapsedTime, 16 / 60.0f, 1e-4f);

    // The reset clears the permission and the elapsed time at once, and the next interval is again
    // counted from zero.
    t->ResetValues();
    EXPECT_FALSE(t->canShowAd);
    EXPECT_EQ(t->elapsedTime, 0.0f);
    frames(14);
    EXPECT_FALSE(t->canShowAd);
    frames(2);
    EXPECT_TRUE(t->canShowAd);
    // The time scale is global, so it is put back before the next round and the tests that follow.
    Time::setTimeScale(1);
    destroy(t->gameObject());
    frames(1);
  }
}

TEST_F(RemoteConfigTest, ZeroIntervalAllowsAnAdFromTheFirstFrame) {
  TimerChecker* t = nullptr;
  engine.build([&] {
    t = createObject("TimerChecker")->addComponent<TimerChecker>();
    t->AdsTimer = 0;
  });
  // The permission is given during a frame, so even a zero interval does not allow an ad before
  // the first one has run.
  EXPECT_FALSE(t->canShowAd);
  frames(1);
  EXPECT_TRUE(t->canShowAd);
  t->ResetValues();
  frames(1);
  EXPECT_TRUE(t->canShowAd);
}

TEST_F(RemoteConfigTest, LongerRemoteIntervalWaitsForTheNextClose) {
  LoopbackServer server(httpReply(200, documentWith("Min_Ads_Interval", "100")));
  installHttp(server.url());
  // The zero interval grants the permission at once, well before the remote value of 100 can
  // arrive.
  placeServices(0.0f);
  frames(1);
  TimerChecker* t = TimerChecker::instance.get();
  ASSERT_TRUE(t->canShowAd);
  ASSERT_TRUE(pumpUntil([&] { return flowEnded(); }));
  EXPECT_FLOAT_EQ(t->AdsTimer, 100.0f);
  // A longer interval does not take back a permission already given; it counts only from the next
  // reset.
  EXPECT_TRUE(t->canShowAd);
  // What the interstitial close does.
  t->ResetValues();
  // 60 frames are 1 s, far short of 100, whereas the old interval of 0 would have allowed an ad on
  // the first of them.
  frames(60);
  EXPECT_FALSE(t->canShowAd);
}

}  // namespace
}  // namespace hh::test
