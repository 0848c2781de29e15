// The coin wallet, the house map and the truck selection played through taps on the headless
// clock: the count-up of the wallet, which house draws attention and when, picks ignored while a
// scene settles, and the rewarded ads that open a house or every truck of a house.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "core/game_manager.h"
#include "engine/audio.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/consent.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "recording_audio.h"
#include "scenes/build_list.h"
#include "selection/check_unlock.h"
#include "selection/coins.h"
#include "selection/truck_paint.h"
#include "services/consent_service.h"
#include "services/local_ads.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Drives real scenes on a headless clock and checks what a tap leaves behind. A test writes stored
// preferences, loads a scene by its build index (0 menu, 1 house map, 2 truck selection), advances
// time in frames or seconds, sends pointer events at widget positions, and then reads preferences,
// GameManager fields and widget state. Preferences and GameManager carry over between scene loads
// inside one test, so tables of cases put back the keys they depend on. Tests that watch ads must
// call startAds() before entering the scene, because the ad object is kept alive across loads.
class SelectionTest : public EngineTest {
 protected:
  SelectionTest() {
    // GameManager is reached through a static instance, so picks and balances would leak from one
    // test into the next without a reset on both sides.
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
    // A fixed seed and fixed delays keep the ads repeatable. The waits in startAds() and
    // watchAndClose() are chosen against these numbers, so change them together.
    LocalAdSettings s;
    s.seed = 5;
    s.loadLatencySeconds = 0.5;
    s.closeButtonSeconds = 2;
    s.rewardSeconds = 5;
    Ads::install(std::make_unique<LocalAdNetwork>(s));
    Consent::install(std::make_unique<LocalConsentService>());
  }
  ~SelectionTest() override {
    // The derived destructor runs before the base one, so both services are gone while the base
    // fixture still exists.
    Ads::install(nullptr);
    Consent::install(nullptr);
    GameManager::ResetForTests();
  }

  GameManager* gm() { return GameManager::Instance(); }

  // The unlocks that the main menu writes on the very first launch.
  void firstLaunch() {
    // The "expand" key marks a house's celebration as already shown. Setting it for house 1 is why
    // that house is highlighted at once, with no burst. The loop opens the first truck in each of
    // the eight houses.
    Prefs::setInt("FirstTime", 1);
    Prefs::setInt("house1unlocked", 1);
    Prefs::setInt("house1expand", 1);
    for (int n = 1; n <= 8; ++n) Prefs::setInt("Truck1unlockedhouse" + std::to_string(n), 1);
  }

  // Runs one frame after the load so that assertions see a scene that has started. That frame
  // already counts towards the scene's first second, in which picks are ignored.
  void enter(int index) {
    engine.loadNow(index);
    frames(1);
  }

  // The ad service as the first scene leaves it: initialised, first ads loaded, kept alive.
  void startAds() {
    GameObject* o = createObject("AdServices");
    // Stays inactive until the three ids are set, so the component is not activated with empty
    // ids.
    o->setActive(false);
    auto* a = o->addComponent<AdsManager>();
    a->RewardedMediationAd_ID = "unit/rewarded";
    a->interstitialid_mediation = "unit/interstitial";
    a->AppOpenAdUnitId = "unit/app-open";
    o->setActive(true);
    keepAlive(o);
    a->InitializeAds();
    // Far longer than the 0.5 s load latency, so the first ads have arrived. The pending splash ad
    // is then cancelled, or it could open over the scene under test.
    seconds(8);
    a->cancelInvoke(&AdsManager::ShowAppOpenOnSplash);
    // A failed ASSERT in a helper leaves just the helper. The calling test carries on, so the
    // first failure reported is the one to read.
    ASSERT_TRUE(a->mediationRewarded()) << "a rewarded ad is ready";
  }

  // By name, hidden ones included.
  GameObject* find(const std::string& name) {
    // Returns the first live object with that name. A missing name records a failure and yields
    // null, which tap() stops at.
    for (GameObject* o : engine.world().allObjects())
      if (o->name() == name && !o->destroyed()) return o;
    ADD_FAILURE() << "no object " << name;
    return nullptr;
  }
  GameObject* item(const std::string& name) { return find(name); }
  Vec2 centreOf(GameObject* o) { return o->getComponent<UIRect>()->screenRect().center(); }

  // A finger down and up on a widget, a frame apart.
  void tap(GameObject* o) {
    ASSERT_NE(o, nullptr);
    // Taken once, before the finger goes down, so the release lands on the same point even if the
    // widget starts to move. Just the position reaches the engine, so a widget scrolled out of
    // view cannot be tapped; tests on the map check onScreen() first.
    const Vec2 at = centreOf(o);
    engine.pointerEvent(PointerPhase::Down, at);
    frames(1);
    engine.pointerEvent(PointerPhase::Up, at);
    frames(1);
  }
  void tap(const std::string& name) { tap(find(name)); }
  // A finger swiped across the screen, one step per frame.
  void swipe(Vec2 from, Vec2 to, int steps = 10) {
    engine.pointerEvent(PointerPhase::Down, from);
    frames(1);
    // Starts at 1 and ends at t = 1, so the last move lands exactly on the target: ten steps from
    // x = 600 to x = 300 visit 570, 540 and so on down to 300. With the press and release, the
    // default swipe takes twelve frames.
    for (int i = 1; i <= steps; ++i) {
      engine.pointerEvent(PointerPhase::Move, lerpV(from, to, float(i) / float(steps)));
      frames(1);
    }
    engine.pointerEvent(PointerPhase::Up, to);
    frames(1);
  }
  static Vec2 lerpV(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

  LocalAdNetwork& net() { return *LocalAdNetwork::active(); }
  bool rewardedOpen() {
    // The description is null when no ad is open. The format is compared too, so an open ad of
    // another kind does not count as rewarded.
    auto j = net().describeOpenAd();
    return !j.is_null() && j["format"] == "rewarded";
  }
  // The viewer taps the ad's close button after `watchSeconds`.
  void watchAndClose(double watchSeconds) {
    // Gives the ad requested by the preceding tap one frame to open.
    frames(1);
    ASSERT_TRUE(rewardedOpen());
    // The tests pass 2.5 or 6. At 2.5 s the close button (2 s) is available but the reward (5 s)
    // is not yet earned; at 6 s both have passed.
    seconds(watchSeconds);
    const Vec2 close = net().closeButtonRect().center();
    engine.pointerEvent(PointerPhase::Down, close);
    frames(1);
    engine.pointerEvent(PointerPhase::Up, close);
    frames(1);
    ASSERT_FALSE(rewardedOpen()) << "closed";
    // The next rewarded ad loads.
    seconds(1);
  }

  std::string coinText() { return find("CoinText")->getComponent<UIText>()->text; }
  bool animating(const std::string& name) {
    GameObject* o = item(name);
    // Reads whether the Animator component is enabled, which is how the scenes switch a highlight
    // on and off.
    return o && o->getComponent<Animator>()->enabled();
  }
  bool shown(GameObject* o) { return o && o->activeInHierarchy(); }
  bool interactable(const std::string& name) {
    GameObject* o = item(name);
    return o && o->getComponent<UIButton>()->interactable;
  }
  ParticleSystem* celebration(int house) {
    GameObject* o = find("Celebration" + std::to_string(house));
    return o ? o->getComponent<ParticleSystem>() : nullptr;
  }
  bool onScreen(GameObject* o) {
    // Checks the horizontal extent alone, as the map scrolls sideways. A widget cut off at either
    // edge counts as off screen.
    const Rect r = o->getComponent<UIRect>()->screenRect();
    return r.minX >= 0 && r.maxX <= float(Screen::width());
  }
};

// ---- coin wallet ----

TEST_F(SelectionTest, WalletCountsUpFromZeroWhenASceneStarts) {
  struct Case {
    const char* name;
    int scene;
    int stored;  // -1: no key yet
    int step;
    int steps;
  };
  // In each row step times steps gives the balance: 200 × 50 = 10000, 2 × 15 = 30, 250 × 50 =
  // 12500. With no stored key the balance starts at 10000.
  const Case cases[] = {
      {"fresh install on the map", 1, -1, 200, 50},
      {"fresh install on the truck selection", 2, -1, 200, 50},
      {"small balance", 1, 30, 2, 15},
      {"later visit", 2, 12500, 250, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row left a balance behind, and a row with -1 needs the key to be absent.
    engine.prefs().deleteKey("Coins");
    if (c.stored >= 0) Prefs::setInt("Coins", c.stored);
    // Loads without the extra frame that enter() runs, so the loop below catches the first value
    // displayed.
    engine.loadNow(c.scene);
    std::vector<std::string> shownValues;
    for (int f = 0; f < 120; ++f) {
      frames(1);
      if (shownValues.empty() || shownValues.back() != coinText())
        shownValues.push_back(coinText());
    }
    const int balance = c.stored >= 0 ? c.stored : 10000;
    EXPECT_EQ(Prefs::getInt("Coins"), balance);
    EXPECT_EQ(gm()->Coins, balance);
    // Must be fatal, because the loop below indexes the list by the expected number of steps.
    ASSERT_EQ(int(shownValues.size()), c.steps);
    // The first value recorded is already one step up, not zero. For a balance of 30, i = 0
    // expects 2 and i = 14 expects 30.
    for (int i = 0; i < c.steps; ++i)
      EXPECT_EQ(shownValues[size_t(i)], std::to_string(std::min(balance, c.step * (i + 1))));
  }
}

TEST_F(SelectionTest, WalletChangesAreStoredAtOnceAndTheDisplayFollowsInSteps) {
  struct Case {
    const char* name;
    int add;  // negative: removal
    std::vector<std::string> display;
  };
  // The display moves in steps of 500: 7500 takes fifteen of them. Removing 300 first drops a full
  // step to 9500, below the target, and then comes to rest on 9700.
  const Case cases[] = {
      {"top-up",
       7500,
       {"10500", "11000", "11500", "12000", "12500", "13000", "13500", "14000", "14500", "15000",
        "15500", "16000", "16500", "17000", "17500"}},
      {"purchase", -300, {"9500", "9700"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::setInt("Coins", 10000);
    enter(1);
    // Lets the count-up at scene start finish, so the changes recorded later come from this top-up
    // or purchase alone.
    seconds(2);
    ASSERT_EQ(coinText(), "10000");
    Coins* coins = find("Main Camera")->getComponent<Coins>();
    if (c.add > 0) {
      coins->AddCoins2(c.add);
    } else {
      coins->RemoveCoins(-c.add);
    }
    // No frame has run since the call, so this proves that the balance is stored by the call
    // itself and not by the display's steps.
    EXPECT_EQ(Prefs::getInt("Coins"), 10000 + c.add) << "stored before the display moves";
    EXPECT_EQ(gm()->Coins, 10000 + c.add);
    std::vector<std::string> seen;
    double lastStep = Time::time(), longest = 0;
    for (int f = 0; f < 120; ++f) {
      frames(1);
      if (coinText() != "10000" && (seen.empty() || seen.back() != coinText())) {
        seen.push_back(coinText());
        // Gaps are measured from the second change on, since the wait before the first one does
        // not begin at a step.
        if (seen.size() > 1) longest = std::max(longest, Time::time() - lastStep);
        lastStep = Time::time();
      }
    }
    EXPECT_EQ(seen, c.display);
    EXPECT_LE(longest, 0.07) << "one step about every 0.05 s";
  }
}

TEST_F(SelectionTest, WalletSaturatesAtTheIntegerLimitsOfATamperedBalance) {
  struct Case {
    const char* name;
    int stored;
    int add;  // negative: removal
    int balance;
    // The display counts down in steps of 500: from zero to the lowest balance takes days.
    bool settles;
  };
  // The second row has room for 100 more and adds 42949672; the third is 100 above the minimum and
  // loses 500. Plain integer addition would overflow in both, so the balance has to stop at the
  // limit. The first row changes nothing and tests just the count-up.
  const Case cases[] = {
      {"counting up to the largest balance", INT32_MAX, 0, INT32_MAX, true},
      {"a top-up at the top", INT32_MAX - 100, 42949672, INT32_MAX, true},
      {"a purchase at the bottom", INT32_MIN + 100, -500, INT32_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::setInt("Coins", c.stored);
    enter(1);
    Coins* coins = find("Main Camera")->getComponent<Coins>();
    if (c.add > 0) coins->AddCoins(c.add);
    if (c.add < 0) coins->RemoveCoins(-c.add);
    EXPECT_EQ(gm()->Coins, c.balance);
    EXPECT_EQ(Prefs::getInt("Coins"), c.balance);
    for (int f = 0; f < 240; ++f) {
      frames(1);
      // Never a wrapped, negative count on the way up.
      if (c.balance > 0) {
        // Looks at the number behind the text in each frame, because one step past INT32_MAX would
        // show up as a negative score.
        ASSERT_GE(coins->score, 0) << coinText();
      }
    }
    if (c.settles) {
      EXPECT_EQ(coinText(), std::to_string(c.balance));
    }
  }
}

// ---- house map ----

TEST_F(SelectionTest, FreshInstallPlayedFromTheMenu) {
  // firstLaunch() is not called here: the menu itself has to write the first unlocks, and the
  // house checks at the end depend on them.
  enter(0);
  // Past the ad service's splash over the first menu.
  seconds(3.5);
  tap("PlayButton");
  // Stops as soon as the map is active, so the frames recorded next start with the first step of
  // the count-up.
  ASSERT_TRUE(loop.runUntil([] { return Scenes::activeIndex() == 1; }, 2));
  std::vector<std::string> shownValues;
  for (int f = 0; f < 90; ++f) {
    frames(1);
    if (shownValues.empty() || shownValues.back() != coinText()) shownValues.push_back(coinText());
  }
  ASSERT_EQ(shownValues.size(), 50u);
  EXPECT_EQ(shownValues.front(), "200");
  EXPECT_EQ(shownValues.back(), "10000");
  EXPECT_EQ(Prefs::getInt("Coins"), 10000);
  EXPECT_TRUE(animating("house1"));
  EXPECT_FALSE(celebration(1)->isPlaying());
  for (int n = 2; n <= 8; ++n) EXPECT_FALSE(interactable("house" + std::to_string(n)));
}

TEST_F(SelectionTest, FreshInstallOpensOnlyHouseOneAndHighlightsItAtOnce) {
  firstLaunch();
  enter(1);
  // Here 2, and 3 on the truck selection: in both scenes the index of the scene that a pick leads
  // to.
  EXPECT_EQ(gm()->loading, 2);
  EXPECT_TRUE(animating("house1")) << "its celebration was marked as shown by the first launch";
  EXPECT_FALSE(celebration(1)->isPlaying());
  EXPECT_TRUE(interactable("house1"));
  // A house's first child is its lock overlay, hidden once the house is open.
  EXPECT_FALSE(shown(item("house1")->child(0)));
  for (int n = 2; n <= 8; ++n) {
    const std::string name = "house" + std::to_string(n);
    SCOPED_TRACE(name);
    EXPECT_FALSE(interactable(name));
    EXPECT_TRUE(shown(item(name)->child(0))) << "lock overlay";
    EXPECT_FALSE(celebration(n)->isPlaying());
  }
  // Longer than the 5 s that the later houses wait before their highlight, so a locked house that
  // lit up late would be caught.
  seconds(6);
  for (int n = 2; n <= 8; ++n) EXPECT_FALSE(animating("house" + std::to_string(n)));
  EXPECT_TRUE(animating("house1"));
}

TEST_F(SelectionTest, NewlyOpenedHouseCelebratesOnceThenDrawsAttentionAfterItsDelay) {
  struct Case {
    int house;
    double delay;
  };
  // Houses 2 and 4 wait 2.5 s, houses 5 and 8 wait 5 s.
  for (Case c : {Case{2, 2.5}, Case{4, 2.5}, Case{5, 5.0}, Case{8, 5.0}}) {
    const std::string name = "house" + std::to_string(c.house);
    SCOPED_TRACE(name);
    // Without this mark the newest house counts as not yet celebrated, while the older ones get
    // theirs in the loop below.
    engine.prefs().deleteKey(name + "expand");
    firstLaunch();
    // The older houses opened, and were celebrated, on earlier visits.
    for (int n = 2; n <= c.house; ++n) {
      Prefs::setInt("house" + std::to_string(n) + "unlocked", 1);
      if (n < c.house) Prefs::setInt("house" + std::to_string(n) + "expand", 1);
    }
    enter(1);
    EXPECT_TRUE(celebration(c.house)->isPlaying());
    EXPECT_GT(celebration(c.house)->particleCount(), 0);
    // Written as the burst starts, not when it ends, so leaving the map early does not bring the
    // celebration back.
    EXPECT_EQ(Prefs::getInt(name + "expand"), 1);
    EXPECT_TRUE(onScreen(item(name))) << "the map shows the newest house";
    const Vec2 burst = celebration(c.house)->gameObject()->position().xy();
    // The burst lives in world space and the house in screen space, so the house's centre goes
    // through the camera before the two are compared.
    const Vec2 houseAt = Camera::main()->screenToWorld(centreOf(item(name)));
    EXPECT_NEAR(burst.x, houseAt.x, 0.01);
    EXPECT_NEAR(burst.y, houseAt.y, 0.01);
    for (int n = 1; n < c.house; ++n)
      EXPECT_FALSE(celebration(n)->isPlaying()) << "older houses stay quiet";
    // Brackets the delay: for 2.5 s the highlight must be off at about 2.4 s and on at about 2.6
    // s.
    seconds(c.delay - 0.1);
    EXPECT_FALSE(animating(name));
    seconds(0.2);
    EXPECT_TRUE(animating(name));
    for (int n = 1; n < c.house; ++n) EXPECT_FALSE(animating("house" + std::to_string(n)));

    enter(1);
    EXPECT_FALSE(celebration(c.house)->isPlaying()) << "only once";
    EXPECT_TRUE(animating(name)) << "highlighted at once on the next visit";
    // Locks houses 2 to 8 again so the next row opens just the houses it names.
    for (int n = 2; n <= 8; ++n) engine.prefs().deleteKey("house" + std::to_string(n) + "unlocked");
  }
}

TEST_F(SelectionTest, MapIgnoresPicksAndSwipesInItsFirstSecond) {
  firstLaunch();
  // Opened and already celebrated, so house 2 can be picked and nothing but the settling time can
  // refuse the tap.
  Prefs::setInt("house2unlocked", 1);
  Prefs::setInt("house2expand", 1);
  enter(1);
  UIScrollView* bar = find("Bar")->getComponent<UIScrollView>();
  const float startX = bar->scrollX();
  const Vec2 mid{float(Screen::width()) * 0.6f, float(Screen::height()) * 0.85f};
  // The swipe's twelve frames and the tap's two follow this half second and must still end within
  // the first second. The 0.3 s further down carries the clock past it.
  seconds(0.5);
  swipe(mid, {mid.x - 300, mid.y});
  EXPECT_EQ(bar->scrollX(), startX) << "the map holds still while it settles";
  tap("house2");
  // House numbers are stored from zero, so 0 is also what a pick of house 1 would give. The BG
  // field, the "firsthouse" key and the missing tween confirm that no pick took place.
  EXPECT_EQ(gm()->HouseChoosed, 0);
  EXPECT_EQ(gm()->BG, 0);
  EXPECT_EQ(Prefs::getInt("firsthouse"), 0);
  EXPECT_FALSE(Tweens::isTweening(item("house2")));

  seconds(0.3);
  swipe(mid, {mid.x - 300, mid.y});
  EXPECT_LT(bar->scrollX(), startX) << "scrolls after the first second";
  // Brings the map back, as house 2 must be on screen for a tap at its centre to reach it.
  swipe({mid.x - 300, mid.y}, mid);
  ASSERT_TRUE(onScreen(item("house2")));
  tap("house2");
  EXPECT_EQ(gm()->HouseChoosed, 1);
  EXPECT_EQ(gm()->BG, 1);
  EXPECT_EQ(Prefs::getInt("firsthouse"), 1);
  EXPECT_TRUE(gm()->ForUI);
  // The picked house swells to about 1.35 at this moment and then settles at 1.3, which is checked
  // 0.2 s later.
  seconds(0.28);
  EXPECT_NEAR(item("house2")->localScale().x, 1.35f, 0.02f);
  // A second finger on house 1 during the pick changes nothing.
  tap("house1");
  // House 1 is open and could be picked at another time, so what holds it off is the pick already
  // under way.
  EXPECT_EQ(gm()->HouseChoosed, 1);
  EXPECT_EQ(gm()->BG, 1);
  seconds(0.2);
  EXPECT_NEAR(item("house2")->localScale().x, 1.3f, 0.02f);
  EXPECT_EQ(Scenes::activeIndex(), 1);
  seconds(0.2);
  EXPECT_EQ(Scenes::activeIndex(), 2) << "the map goes on without closing its curtain";
}

TEST_F(SelectionTest, LockedHouseOpensOnlyWithAWatchedAd) {
  firstLaunch();
  startAds();
  enter(1);
  seconds(1.2);
  GameObject* panel = find("VideoAdPanel");
  EXPECT_FALSE(shown(panel));
  ASSERT_TRUE(onScreen(item("house3")));
  // The tap goes to the lock overlay: the button of a locked house is not interactable, and the
  // overlay is what opens the ad panel.
  tap(item("house3")->child(0));
  EXPECT_TRUE(shown(panel));
  EXPECT_EQ(gm()->HouseChoosed, 0) << "a locked house is not picked";
  EXPECT_EQ(Scenes::activeIndex(), 1);

  // Closed before the end: nothing opens.
  tap(panel->findChild("WatchButton"));
  EXPECT_FALSE(shown(panel));
  watchAndClose(2.5);
  EXPECT_EQ(Prefs::getInt("house3unlocked"), 0);
  EXPECT_TRUE(shown(item("house3")->child(0)));
  EXPECT_FALSE(interactable("house3"));

  // The panel's close button leaves the house locked too.
  tap(item("house3")->child(0));
  tap(panel->findChild("CloseButton"));
  EXPECT_FALSE(shown(panel));
  EXPECT_FALSE(rewardedOpen());

  tap(item("house3")->child(0));
  tap(panel->findChild("WatchButton"));
  watchAndClose(6);
  EXPECT_EQ(Prefs::getInt("house3unlocked"), 1);
  // The ad opens the house but leaves its celebration mark unset, which is what makes the next
  // load of the map play the burst.
  EXPECT_EQ(Prefs::getInt("house3expand"), 0) << "celebrated on the next visit";
  EXPECT_FALSE(shown(item("house3")->child(0)));
  EXPECT_TRUE(interactable("house3"));

  enter(1);
  EXPECT_TRUE(celebration(3)->isPlaying());
  // Past both the 2.5 s highlight delay of house 3 and the first second in which picks are
  // ignored.
  seconds(2.6);
  EXPECT_TRUE(animating("house3"));
  EXPECT_FALSE(animating("house1"));
  tap("house3");
  EXPECT_EQ(gm()->HouseChoosed, 2);
  EXPECT_EQ(gm()->BG, 2);
}

// ---- truck selection ----

TEST_F(SelectionTest, FirstTruckInvitesATapAndAPickClosesTheCurtain) {
  firstLaunch();
  enter(1);
  seconds(1.1);
  // Comes in through a real pick on the map, so the truck selection gets its house the way a
  // player would give it.
  tap("house1");
  ASSERT_TRUE(loop.runUntil([] { return Scenes::activeIndex() == 2; }, 1));
  frames(1);
  EXPECT_EQ(gm()->loading, 3);
  EXPECT_TRUE(animating("Truck1"));
  // A truck card's first child is its open look and its second the locked one; exactly one of them
  // shows at a time.
  EXPECT_TRUE(shown(item("Truck1")->child(0)));
  EXPECT_FALSE(shown(item("Truck1")->child(1)));
  EXPECT_TRUE(interactable("Truck1"));
  EXPECT_EQ(Prefs::getInt("Truck1expand"), 1);
  for (int t = 2; t <= 6; ++t) {
    const std::string name = "Truck" + std::to_string(t);
    SCOPED_TRACE(name);
    EXPECT_FALSE(shown(item(name)->child(0)));
    EXPECT_TRUE(shown(item(name)->child(1)));
    EXPECT_FALSE(interactable(name));
    EXPECT_FALSE(animating(name));
  }
  EXPECT_EQ(find("Counter")->getComponent<UIText>()->text, "0/3 TIMES WATCHED");
  EXPECT_TRUE(shown(find("AdsButton")));

  seconds(0.8);
  tap("Truck1");
  // 5 is what the field holds before a pick. Truck1 would write 0, so a tap let through too early
  // shows here.
  EXPECT_EQ(gm()->TruckChoosed, 5) << "ignored in the first second";
  EXPECT_EQ(Prefs::getInt("firstruck0"), 0);
  seconds(0.2);
  tap("Truck1");
  EXPECT_EQ(gm()->TruckChoosed, 0);
  EXPECT_EQ(Prefs::getInt("firstruck0"), 1);
  EXPECT_TRUE(gm()->ForUI);
  seconds(0.28);
  EXPECT_NEAR(item("Truck1")->localScale().x, 1.38f, 0.02f);
  tap(item("Truck2"));
  EXPECT_EQ(gm()->TruckChoosed, 0);
  seconds(0.2);
  EXPECT_NEAR(item("Truck1")->localScale().x, 1.3f, 0.02f);
  EXPECT_FALSE(shown(find("AdsButton")));
  seconds(0.5);
  GameObject* curtain = find("Curtain");
  EXPECT_TRUE(curtain->child(0)->activeSelf()) << "the curtain closes";
  // Together with the waits above, the scene change falls between about 3.4 s and 3.7 s after the
  // pick, which leaves the curtain time to close first.
  seconds(2.4);
  EXPECT_EQ(Scenes::activeIndex(), 2);
  seconds(0.3);
  EXPECT_EQ(Scenes::activeIndex(), 3);

  // Set again so the second visit is to the same house, where "Truck1expand" is already stored.
  gm()->HouseChoosed = 0;
  enter(2);
  EXPECT_FALSE(animating("Truck1")) << "the invitation is for the first visit only";
}

TEST_F(SelectionTest, ThirdWatchedAdOpensEveryTruckOfTheHouse) {
  firstLaunch();
  startAds();
  // Counted from zero, so this is house 3. The preference keys count from one, hence
  // "House3AdCounter" and "unlockedhouse3" below.
  gm()->HouseChoosed = 2;
  enter(2);
  seconds(1.1);
  GameObject* popup = find("AdPopup");
  GameObject* button = find("AdsButton");
  UIText* counter = find("Counter")->getComponent<UIText>();
  EXPECT_EQ(counter->text, "0/3 TIMES WATCHED");
  tap(button);
  EXPECT_TRUE(shown(popup));
  EXPECT_FALSE(shown(button));

  tap(popup->findChild("WatchButton"));
  watchAndClose(2.5);
  EXPECT_EQ(counter->text, "0/3 TIMES WATCHED") << "closed early";
  EXPECT_EQ(Prefs::getInt("House3AdCounter"), 0);

  for (int watched = 1; watched <= 3; ++watched) {
    SCOPED_TRACE(watched);
    // The pop-up stays open after an ad that was closed early and after the first two rewards, so
    // the next watch needs no new tap on the offer. It closes after the third.
    ASSERT_EQ(shown(popup), true);
    tap(popup->findChild("WatchButton"));
    watchAndClose(6);
    EXPECT_EQ(Prefs::getInt("House3AdCounter"), watched);
    EXPECT_EQ(counter->text, std::to_string(watched) + "/3 TIMES WATCHED");
    // The trucks open together with the third ad, not one per ad.
    EXPECT_EQ(interactable("Truck4"), watched == 3);
  }
  EXPECT_FALSE(shown(popup));
  EXPECT_FALSE(shown(button));
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "Truck" + std::to_string(t);
    SCOPED_TRACE(name);
    EXPECT_EQ(Prefs::getInt(name + "unlockedhouse3"), 1);
    // firstLaunch() opened Truck1 in house 1, so that key is 1 and the other five are still 0.
    EXPECT_EQ(Prefs::getInt(name + "unlockedhouse1"), t == 1 ? 1 : 0) << "other houses keep theirs";
    EXPECT_TRUE(shown(item(name)->child(0)));
    EXPECT_FALSE(shown(item(name)->child(1)));
    EXPECT_TRUE(interactable(name));
  }
  tap("Truck5");
  EXPECT_EQ(gm()->TruckChoosed, 4);
}

TEST_F(SelectionTest, NoAdReadyChangesNothing) {
  struct Case {
    int scene;
    const char* offer;  // opens the panel
    const char* panel;
    const char* key;
  };
  const Case cases[] = {{1, "", "VideoAdPanel", "house2unlocked"},
                        {2, "AdsButton", "AdPopup", "House1AdCounter"}};
  firstLaunch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // The ad service is there but has loaded nothing yet.
    GameObject* services = createObject("AdServices");
    // InitializeAds() is not called, so no ad is ever requested and the watch button finds none
    // ready.
    services->addComponent<AdsManager>()->RewardedMediationAd_ID = "unit/rewarded";
    keepAlive(services);
    gm()->HouseChoosed = 0;
    enter(c.scene);
    seconds(1.1);
    tap(c.scene == 1 ? item("house2")->child(0) : find(c.offer));
    tap(find(c.panel)->findChild("WatchButton"));
    // Longer than loading an ad and earning its reward would take, so an ad or unlock arriving
    // late would still be noticed.
    seconds(10);
    EXPECT_FALSE(rewardedOpen());
    EXPECT_EQ(Prefs::getInt(c.key), 0);
    if (c.scene == 1) {
      EXPECT_TRUE(shown(item("house2")->child(0)));
    } else {
      EXPECT_EQ(find("Counter")->getComponent<UIText>()->text, "0/3 TIMES WATCHED");
      EXPECT_FALSE(interactable("Truck2"));
    }
    // Being kept alive, the object would survive into the next row and leave two services there.
    // The extra frame lets the destruction take effect.
    destroy(services);
    frames(1);
  }
}

TEST_F(SelectionTest, AdOfferFollowsTheStoredCounter) {
  struct Case {
    int stored;
    bool offered;
  };
  firstLaunch();
  // The offer ends when the count reaches 3. A larger stored count is displayed as it is, so 5
  // reads "5/3 TIMES WATCHED".
  for (Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{5, false}}) {
    SCOPED_TRACE(c.stored);
    Prefs::setInt("House2AdCounter", c.stored);
    gm()->HouseChoosed = 1;
    enter(2);
    EXPECT_EQ(shown(find("AdsButton")), c.offered);
    EXPECT_EQ(find("Counter")->getComponent<UIText>()->text,
              std::to_string(c.stored) + "/3 TIMES WATCHED");
  }
  // Closing the pop-up brings the offer back.
  Prefs::setInt("House2AdCounter", 1);
  enter(2);
  seconds(1.1);
  tap("AdsButton");
  tap(find("AdPopup")->findChild("CloseButton"));
  EXPECT_FALSE(shown(find("AdPopup")));
  EXPECT_TRUE(shown(find("AdsButton")));
}

// ---- truck colours ----

TEST_F(SelectionTest, WithExactlyThePriceOnlyThePopUpSellsAndItTakesTheCoins) {
  firstLaunch();
  const TruckPaintDef& cherry = truckPaints()[1];
  // The wallet holds exactly the price, the one balance at which direct buying and the pop-up give
  // different answers.
  Prefs::setInt("Coins", cherry.price);
  enter(2);
  seconds(1.2);
  // This local hides the fixture's item() helper, so the test uses find() from here on.
  GameObject* item = find(cherry.name);
  auto* cu = item->getComponent<CheckUnlock>();
  ASSERT_EQ(cu->key(), "TruckPaintSkinCherry");

  // Direct buying requires strictly more coins than the price, so it refuses here, while the
  // pop-up accepts an equal balance and leaves 0.
  cu->OnUnlock();
  EXPECT_EQ(Prefs::getInt(cu->key()), 0) << "direct buying needs more than the price";
  EXPECT_EQ(gm()->Coins, cherry.price);

  tap(item->findChild("Lock"));
  GameObject* popup = find("SkinPopup");
  ASSERT_TRUE(shown(popup));
  EXPECT_EQ(find("Price")->getComponent<UIText>()->text, std::to_string(cherry.price));
  tap("SkinBuyButton");
  EXPECT_EQ(Prefs::getInt(cu->key()), 1);
  EXPECT_EQ(gm()->Coins, 0);
  EXPECT_EQ(Prefs::getInt("Coins"), 0);
  EXPECT_FALSE(shown(popup));
  EXPECT_FALSE(shown(item->child(0)));
  EXPECT_FALSE(shown(item->child(1)));

  // Chosen, it paints the trucks on their cards and in play.
  tap(item);
  // The chosen colour is stored as its index in truckPaints(); Cherry is 1.
  EXPECT_EQ(Prefs::getInt(kTruckPaintChosenKey), 1);
  EXPECT_EQ(find("Truck1")->findChild("Open/Body")->getComponent<UIImage>()->tint, cherry.tint);

  // A short wallet: the pop-up stays and says so, and for a child who cannot read yet the coin
  // counter shakes with the "fail" sound, then rests where it was.
  auto clips = std::make_shared<std::vector<std::string>>();
  // The list is shared with the recording device, which the audio system now owns, so the test can
  // still read it. Sounds played before this point are not in it.
  AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(clips));
  auto* counter = find("CoinCounter")->getComponent<UIRect>();
  const Vec2 rest = counter->anchoredPosition;
  const TruckPaintDef& sky = truckPaints()[2];
  tap(find(sky.name)->findChild("Lock"));
  tap("SkinBuyButton");
  EXPECT_TRUE(shown(popup));
  EXPECT_TRUE(shown(find("NotEnough")));
  {
    // The words, their top-up and the ads' count each stand clear of the others.
    const Rect words = find("NotEnough")->getComponent<UIRect>()->screenRect();
    const Rect topUp = find("TopUpButton")->getComponent<UIRect>()->screenRect();
    const Rect count = find("Times")->getComponent<UIRect>()->screenRect();
    const Rect colour = find("SkinImage")->getComponent<UIRect>()->screenRect();
    EXPECT_FALSE(words.overlaps(topUp));
    EXPECT_FALSE(words.overlaps(colour));
    EXPECT_FALSE(topUp.overlaps(count));
  }
  EXPECT_EQ(Prefs::getInt("TruckPaintSkinSky"), 0);
  EXPECT_EQ(std::count(clips->begin(), clips->end(), "fail"), 1);
  float left = 0, right = 0;
  for (int f = 0; f < 40; ++f) {
    // The shake is sideways: the height must not change in any frame, while the furthest offsets
    // to the left and right are gathered and must each exceed 8.
    frames(1);
    EXPECT_FLOAT_EQ(counter->anchoredPosition.y, rest.y);
    left = std::min(left, counter->anchoredPosition.x - rest.x);
    right = std::max(right, counter->anchoredPosition.x - rest.x);
  }
  EXPECT_LT(left, -8) << "it swings both ways";
  EXPECT_GT(right, 8);
  // Compared exactly, so repeated failed purchases cannot make the counter creep away from its
  // place.
  EXPECT_EQ(counter->anchoredPosition, rest) << "and settles where it was";

  // The note's top-up button: 7500 coins, stored at once and counted up on the display; then the
  // pop-up sells.
  seconds(1.0);
  tap("TopUpButton");
  EXPECT_FALSE(shown(find("NotEnough")));
  EXPECT_TRUE(shown(popup));
  EXPECT_EQ(gm()->Coins, 7500);
  EXPECT_EQ(Prefs::getInt("Coins"), 7500);
  // 7500 coins in steps of 500 at about 0.05 s each take some 0.75 s, so the display has arrived.
  seconds(1.0);
  EXPECT_EQ(coinText(), "7500");
  tap("SkinBuyButton");
  EXPECT_EQ(Prefs::getInt("TruckPaintSkinSky"), 1);
  EXPECT_EQ(gm()->Coins, 7500 - sky.price);

  enter(4);
  // Sky was bought after Cherry was chosen, yet the truck is still cherry: buying a colour does
  // not select it.
  EXPECT_EQ(find("Truck1")->findChild("Park")->getComponent<SpriteRenderer>()->tint, cherry.tint);
  EXPECT_EQ(find("Truck1")->findChild("Wheel1")->getComponent<SpriteRenderer>()->tint,
            (Color{1, 1, 1, 1}))
      << "wheels keep their colour";
}

TEST_F(SelectionTest, ThreeWatchedAdsCountDownToUnlockedAndOnlyFinishedOnesCount) {
  firstLaunch();
  startAds();
  const TruckPaintDef& sky = truckPaints()[2];
  // The sentences expected below are written for three ads, so a change to Sky's number stops the
  // test here.
  ASSERT_EQ(sky.ads, 3);
  enter(2);
  seconds(1.2);
  GameObject* item = find(sky.name);
  tap(item->findChild("Lock"));
  // Looks the text up on each call. As find() also returns hidden objects, "Unlocked" can still be
  // read after the pop-up has closed.
  auto times = [&] { return find("Times")->getComponent<UIText>()->text; };
  EXPECT_EQ(times(), "Watch Ad 3 More Times To Unlock The Item");

  // An ad closed before its reward counts nothing.
  tap("SkinWatchButton");
  watchAndClose(2.5);
  EXPECT_EQ(times(), "Watch Ad 3 More Times To Unlock The Item");
  for (const char* expected : {"Watch Ad 2 More Times To Unlock The Item",
                               "Watch Ad 1 More Times To Unlock The Item", "Unlocked"}) {
    tap("SkinWatchButton");
    watchAndClose(6);
    EXPECT_EQ(times(), expected);
  }
  EXPECT_EQ(Prefs::getInt("TruckPaintSkinSky"), 1);
  // The stored count goes up while the sentence counts down: after two ads it holds 2 and the text
  // says 1 more.
  EXPECT_EQ(Prefs::getInt("TruckPaintSkinSkyadcount"), 3);
  EXPECT_FALSE(shown(find("SkinPopup")));
  EXPECT_TRUE(item->getComponent<UIButton>()->interactable);
}

TEST_F(SelectionTest, SkinsBoughtEarlierShowUnlockedAndAnOverfullAdCountUnlocks) {
  firstLaunch();
  Prefs::setInt("TruckPaintSkinCherry", 1);
  Prefs::setInt(kTruckPaintChosenKey, 1);
  // A stored count past the item's number has earned it.
  Prefs::setInt("TruckPaintSkinLeafadcount", 7);
  // A stored choice of a colour still locked reads as the free one.
  enter(2);
  seconds(1.2);
  GameObject* cherry = find("Cherry");
  EXPECT_FALSE(shown(cherry->child(0)));
  EXPECT_FALSE(shown(cherry->child(1)));
  EXPECT_TRUE(cherry->getComponent<UIButton>()->interactable);
  EXPECT_TRUE(shown(find("Sky")->child(0))) << "others stay locked";
  EXPECT_EQ(chosenTruckPaint(), 1);

  tap(find("Leaf")->findChild("Lock"));
  // With 7 stored, the remaining number is held at 0 instead of going negative.
  EXPECT_EQ(find("Times")->getComponent<UIText>()->text,
            "Watch Ad 0 More Times To Unlock The Item");
  // No ad service was started in this test, so the unlock comes from the stored count and not from
  // a reward.
  find("Main Camera")->getComponent<Controller>()->Watchad2();
  EXPECT_EQ(Prefs::getInt("TruckPaintSkinLeaf"), 1);

  // The stored index is checked against the colour's own unlock when it is read: 4 gives 0, the
  // free colour, until Berry is unlocked.
  Prefs::setInt(kTruckPaintChosenKey, 4);
  EXPECT_EQ(chosenTruckPaint(), 0) << "Berry is still locked";
}

}  // namespace
}  // namespace hh::test
