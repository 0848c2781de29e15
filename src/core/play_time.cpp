#include "core/play_time.h"

#include <algorithm>
#include <cmath>

#include "core/ad_breaks.h"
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
  refresh();
  Prefs::setInt(keys::kLimit, minutes);
  // A grown-up who turns the limit off, or raises it past today's play, ends the break.
  if (!timeUp()) resting_ = false;
  store();
}

double PlayTime::usedSeconds() const {
  return used_;
}

double PlayTime::allowedSeconds() const {
  const int limit = limitMinutes();
  if (limit <= 0 || free_) return -1;
  return std::max(double(limit) * 60, double(allowed_));
}

bool PlayTime::timeUp() const {
  const double allowed = allowedSeconds();
  return allowed >= 0 && used_ >= allowed;
}

bool PlayTime::graceOver() const {
  const double allowed = allowedSeconds();
  return allowed >= 0 && used_ >= allowed + kGraceSeconds;
}

// The count lives here and reaches the store only while a limit is set, so a game without one
// writes nothing new.
void PlayTime::store() const {
  if (limitMinutes() <= 0) return;
  Prefs::setInt(keys::kDay, day_);
  Prefs::setInt(keys::kUsed, int(std::floor(used_)));
  Prefs::setInt(keys::kAllowed, allowed_);
  Prefs::setInt(keys::kFree, free_ ? 1 : 0);
}

void PlayTime::refresh() {
  const int today = LocalClock::today();
  if (!seen_) {
    seen_ = true;
    day_ = Prefs::hasKey(keys::kDay) ? Prefs::getInt(keys::kDay) : today;
    used_ = Prefs::getInt(keys::kUsed);
    allowed_ = Prefs::getInt(keys::kAllowed);
    free_ = Prefs::getInt(keys::kFree) == 1;
    if (today <= day_ && timeUp()) resting_ = true;
  }
  // A calendar set back keeps the later day, and its count.
  if (today > day_) {
    Log::info("play time: a new day begins");
    day_ = today;
    used_ = 0;
    allowed_ = 0;
    free_ = false;
    resting_ = false;
  }
  store();
}

void PlayTime::count(double seconds) {
  refresh();
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  used_ += seconds;
  store();
}

void PlayTime::moreTime() {
  refresh();
  allowed_ = int(std::ceil(used_ + kMoreSeconds));
  resting_ = false;
  store();
  Log::info("play time: 10 more minutes today");
}

void PlayTime::noLimitToday() {
  refresh();
  free_ = true;
  resting_ = false;
  store();
  Log::info("play time: no limit today");
}

bool PlayTime::noLimitTodayChosen() const {
  return free_;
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
  const AdBreaks* ads = AdBreaks::current();
  if (paused && ads && ads->showingFullScreen()) return;
  // The time in the background is not counted: the count starts again from now.
  if (paused || paused_) last_ = Time::realtimeSinceStartup();
  paused_ = paused;
}

void PlayTimeKeeper::onDestroy() {
  Scenes::setRedirect({});
  if (keeper().get() == this) keeper() = nullptr;
}

}  // namespace hh
