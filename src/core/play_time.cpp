#include "core/play_time.h"

#include <algorithm>
#include <cmath>

#include "ads/ads_manager.h"
#include "core/scene_index.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace hh {

namespace keys = playtime_keys;

namespace {

PlayTime& instance() {
  static PlayTime pt;
  return pt;
}

Ref<PlayTimeKeeper>& keeper() {
  static Ref<PlayTimeKeeper> k;
  return k;
}

}  // namespace

PlayTime& PlayTime::get() {
  return instance();
}

void PlayTime::ResetForTests() {
  instance() = PlayTime{};
}

int PlayTime::limitMinutes() const {
  return Prefs::getInt(keys::kLimit);
}

void PlayTime::setLimitMinutes(int minutes) {
  if (std::find(std::begin(kLimitChoices), std::end(kLimitChoices), minutes) ==
      std::end(kLimitChoices))
    return;
  Prefs::setInt(keys::kLimit, minutes);
}

double PlayTime::usedSeconds() const {
  return double(Prefs::getInt(keys::kUsed)) + fraction_;
}

double PlayTime::allowedSeconds() const {
  const int limit = limitMinutes();
  if (limit <= 0 || Prefs::getInt(keys::kFree) == 1) return -1;
  return std::max(double(limit) * 60, double(Prefs::getInt(keys::kAllowed)));
}

bool PlayTime::timeUp() const {
  const double allowed = allowedSeconds();
  return allowed >= 0 && usedSeconds() >= allowed;
}

bool PlayTime::graceOver() const {
  const double allowed = allowedSeconds();
  return allowed >= 0 && usedSeconds() >= allowed + kGraceSeconds;
}

int PlayTime::day() const {
  return Prefs::getInt(keys::kDay);
}

void PlayTime::refresh() {
  const int today = LocalClock::today();
  if (!Prefs::hasKey(keys::kDay) || today > Prefs::getInt(keys::kDay)) {
    if (Prefs::hasKey(keys::kDay)) Log::info("play time: a new day begins");
    Prefs::setInt(keys::kDay, today);
    Prefs::setInt(keys::kUsed, 0);
    Prefs::setInt(keys::kAllowed, 0);
    Prefs::setInt(keys::kFree, 0);
    fraction_ = 0;
    resting_ = false;
  }
  if (!seen_) {
    seen_ = true;
    if (timeUp()) resting_ = true;
  }
}

void PlayTime::count(double seconds) {
  refresh();
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  fraction_ += seconds;
  if (fraction_ >= 1) {
    const double whole = std::floor(fraction_);
    fraction_ -= whole;
    Prefs::setInt(keys::kUsed, Prefs::getInt(keys::kUsed) + int(whole));
  }
}

void PlayTime::moreTime() {
  refresh();
  Prefs::setInt(keys::kAllowed, int(std::ceil(usedSeconds() + kMoreSeconds)));
  resting_ = false;
  Log::info("play time: 10 more minutes today");
}

void PlayTime::noLimitToday() {
  refresh();
  Prefs::setInt(keys::kFree, 1);
  resting_ = false;
  Log::info("play time: no limit today");
}

void PlayTime::startResting() {
  if (!resting_) Log::info("play time: the trucks are resting");
  resting_ = true;
}

int PlayTime::redirect(int asked) const {
  if (asked == kBreakScene) return asked;
  return resting_ || timeUp() ? kBreakScene : asked;
}

void PlayTimeKeeper::ensure() {
  if (keeper().get()) return;
  GameObject* o = createObject("PlayTime");
  keepAlive(o);
  keeper() = o->addComponent<PlayTimeKeeper>();
}

void PlayTimeKeeper::awake() {
  last_ = Time::realtimeSinceStartup();
  PlayTime::get().refresh();
  Scenes::setRedirect([](int asked) { return PlayTime::get().redirect(asked); });
  debug_ = DebugStateEntry("playTime", [] {
    const PlayTime& pt = PlayTime::get();
    return nlohmann::json{{"playTime",
                           {{"limitMinutes", pt.limitMinutes()},
                            {"usedSeconds", pt.usedSeconds()},
                            {"allowedSeconds", pt.allowedSeconds()},
                            {"timeUp", pt.timeUp()},
                            {"resting", pt.resting()},
                            {"day", pt.day()}}}};
  });
}

void PlayTimeKeeper::update() {
  // The time since the last frame that ran, so a full-screen ad's seconds count too.
  const double now = Time::realtimeSinceStartup();
  PlayTime& pt = PlayTime::get();
  if (paused_)
    pt.refresh();
  else
    pt.count(now - last_);
  last_ = now;
  const int scene = Scenes::activeIndex();
  if (scene == kBreakScene) {
    // A new day ends the break on its own.
    if (!pt.resting() && !pt.timeUp()) Scenes::load(kMainMenuScene);
    return;
  }
  if (pt.resting() || pt.graceOver()) Scenes::load(kBreakScene);
}

void PlayTimeKeeper::onAppPause(bool paused) {
  // A full-screen ad pauses the game as the phone's own pause does, but the child still plays.
  const AdsManager* ads = AdsManager::instance.get();
  if (paused && ads && ads->isShowing) return;
  // The time in the background is not counted: the count starts again from now.
  if (paused || paused_) last_ = Time::realtimeSinceStartup();
  paused_ = paused;
}

void PlayTimeKeeper::onDestroy() {
  Scenes::setRedirect({});
  if (keeper().get() == this) keeper() = nullptr;
}

}  // namespace hh
