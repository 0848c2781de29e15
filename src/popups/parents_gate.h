#pragma once
// A gate for grown-ups in front of every way out of the game: press and hold for three seconds,
// then type four digits written in words ("Type four, seven, two, nine") on a keypad. A guess
// passes one time in ten thousand; a wrong digit closes it. Three wrong answers within five
// minutes lock it for a minute, and each further wrong answer doubles the wait, up to ten
// minutes; the wait is kept in the preference store, so a relaunch keeps it. The speaker says
// only "This is for grown-ups", never a digit. While it shows it covers the whole view: the
// ad service's banners are held hidden until it closes. One gate per scene, made on first use.
//
// Callers open it through ensure()->Open(passed, refused) and learn the answer only through the
// callbacks.

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/callback.h"
#include "platform/debug_state.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace hh {

class ParentsGate : public Component {
 public:
  // Locked: the gate waits out a lock-out, showing a clock face, and moves on to Hold when the
  // wait ends.
  enum class Stage { Closed, Hold, Task, Locked };
  static constexpr float kHoldSeconds = 3;
  // Digits of the task, each drawn from 0 to 9.
  static constexpr int kDigits = 4;
  // This many wrong answers within kWrongWindowSeconds start a lock-out of kFirstLockSeconds;
  // a wrong answer within kWrongWindowSeconds of a lock-out's end doubles the last wait, up to
  // kLongestLockSeconds. Seconds of the game's running (unscaled) time.
  static constexpr int kWrongAnswersToLock = 3;
  static constexpr double kWrongWindowSeconds = 300;
  static constexpr double kFirstLockSeconds = 60;
  static constexpr double kLongestLockSeconds = 600;
  // Drawn above every pop-up and the splash.
  static constexpr int kCanvasOrder = 400;

  // The scene's gate, made on its own canvas the first time one is asked for.
  static ParentsGate* ensure();
  // Whether the scene's gate is asking: the pop-ups under it leave the back key to it.
  static bool anyOpen();
  // Seconds until the gate may be answered again; 0 when it is not locked. Read from the store,
  // so it holds with or without a gate in the scene.
  static double lockedForSeconds();
  // The length of the current lock-out (0 when none), which the clock face sweeps through.
  static double lockSeconds();

  // Opens the gate: at its hold step, or at the clock face while it is locked. `passed` runs
  // once a grown-up passes it; `refused` runs when it closes without passing. While the gate is
  // open, a second request is refused at once.
  void Open(Callback passed, Callback refused = {});
  // The close button: closes without passing (not a wrong answer).
  void Close();
  // A key of the keypad was tapped.
  void Key(int digit);
  // Says "This is for grown-ups", from the start again if it was already speaking. The gate
  // speaks when it opens; the speaker button calls this.
  void Speak();
  bool speaking() const;

  Stage stage() const { return stage_; }
  bool isOpen() const { return stage_ != Stage::Closed; }
  // The digits to type, in order.
  const std::string& answer() const { return answer_; }
  const std::string& question() const { return question_; }
  float held() const { return held_; }

  // Configured by ensure().
  ObjectRef panel, holdButton, holdFill, keypad, prompt, entry, speakButton;
  // The clock face of a lock-out, its hand (dots from the centre out) and the wait in minutes and
  // seconds.
  ObjectRef clock, wait;
  std::vector<ObjectRef> clockHand, clockTicks;
  float clockHandRadius = 0;
  float holdFillWidth = 0;
  // The gate's own voice, so closing it cuts only its own words.
  Ref<AudioSource> voice;
  std::string speechClip;

  void awake() override;
  void update() override;
  // A gate that goes with its scene while open counts as closed, so no caller waits forever.
  void onDestroy() override;

 private:
  void showStage(Stage s);
  void showClock(double left, double length);
  void finish(bool pass);
  void stopSpeaking();
  void holdAds(bool on);

  Stage stage_ = Stage::Closed;
  float held_ = 0;
  std::string answer_;
  std::string typed_;
  std::string question_;
  Callback passed_, refused_;
  Sequence speech_;
  DebugStateEntry debug_;
};

// A number from 0 to 20 in words, as the gate writes its digits.
std::string numberInWords(int n);

}  // namespace hh
