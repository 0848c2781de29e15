#pragma once
// The daily play-time limit a grown-up sets on the parents' page. Play time counts while the game
// is in the foreground, full-screen ads included, and is kept per local day in the preference
// store. When today's time is up, the mini-game under way finishes (with at most kGraceSeconds
// more); the next scene the game asks for is then the break scene instead, and the break lasts
// until a grown-up lets the game go on or a new local day begins. A calendar set back to an
// earlier day restarts nothing: the later of the stored day and the calendar's counts.

#include <string_view>

#include "core/stored_keys.h"
#include "platform/debug_state.h"
#include "platform/object.h"

namespace hh {

// The stored keys of the limit, written only by PlayTime and only while a limit is set.
namespace playtime_keys {
// What each holds: core/stored_keys.h.
inline constexpr std::string_view kLimit = stored_keys::kPlayTimeLimit;
inline constexpr std::string_view kDay = stored_keys::kPlayTimeDay;
inline constexpr std::string_view kUsed = stored_keys::kPlayTimeUsed;
inline constexpr std::string_view kAllowed = stored_keys::kPlayTimeAllowed;
inline constexpr std::string_view kFree = stored_keys::kPlayTimeFree;
}  // namespace playtime_keys

class PlayTime {
 public:
  static constexpr int kLimitChoices[] = {0, 10, 15, 20, 30, 45, 60};
  // Longest the mini-game under way may run on once today's time is up.
  static constexpr double kGraceSeconds = 180;
  // What "10 more minutes today" gives, counted from the moment it is given.
  static constexpr double kMoreSeconds = 600;

  static PlayTime& get();
  // Forgets what this process knew (the store keeps the rest), for tests that play several runs.
  static void ResetForTests();

  int limitMinutes() const;
  // One of kLimitChoices; any other value is ignored. A limit that today's play has not reached
  // ends the break.
  void setLimitMinutes(int minutes);
  // Today's play, in seconds.
  double usedSeconds() const;
  // The seconds of play today allows, or a negative number when today has no limit.
  double allowedSeconds() const;
  // Today's allowance is used up: the mini-game under way is finishing, or the break is on.
  bool timeUp() const;
  // The grace after the allowance is over: the break must begin even mid-game.
  bool graceOver() const;
  // The break is on: the game shows the break scene and nothing else.
  bool resting() const { return resting_; }
  // Today's local day as the count sees it (never earlier than a day it has seen).
  int day() const { return day_; }
  // A grown-up chose "no limit today".
  bool noLimitTodayChosen() const;

  // Counts `seconds` of foreground play, first starting a new day if the calendar moved on.
  void count(double seconds);
  // Reads the calendar: a new day starts a fresh count and ends the break. The first call of a
  // process reads the stored count, and starts the break when today's time was already up (a
  // relaunch).
  void refresh();
  void moreTime();
  void noLimitToday();
  void startResting();

  // The scene to load instead of `asked`: the break scene once today's time is up.
  int redirect(int asked) const;

 private:
  void store() const;

  int day_ = 0;
  double used_ = 0;
  int allowed_ = 0;
  bool free_ = false;
  bool resting_ = false;
  bool seen_ = false;
};

// Counts play time in every game scene and sends the game to the break scene when it is due.
// One for the process, on an object kept across scene loads; it shows `playTime` to the driver.
class PlayTimeKeeper : public Component {
 public:
  // Makes the keeper the first time a game scene asks for it.
  static void ensure();

  void awake() override;
  void update() override;
  void onAppPause(bool paused) override;
  void onDestroy() override;

 private:
  double last_ = 0;
  bool paused_ = false;
  DebugStateEntry debug_;
};

}  // namespace hh
