#pragma once
// A gate for grown-ups in front of every way out of the game: press and hold for three seconds,
// then answer a sum written in words on a keypad; the sum is also read aloud. A young child
// tapping around cannot pass it; a wrong digit closes it. One gate per scene, made on first use.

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
  enum class Stage { Closed, Hold, Task };
  static constexpr float kHoldSeconds = 3;
  // Both terms of the sum lie in this range, and their sum is at least 10.
  static constexpr int kSmallestTerm = 3, kLargestTerm = 9;
  // Drawn above every pop-up and the splash.
  static constexpr int kCanvasOrder = 400;

  // The scene's gate, made on its own canvas the first time one is asked for.
  static ParentsGate* ensure();
  // Whether the scene's gate is asking: the pop-ups under it leave the back key to it.
  static bool anyOpen();

  // Opens the gate at its hold step. `passed` runs once a grown-up passes it; `refused` runs
  // when it closes without passing. While the gate is open, a second request is refused at once.
  void Open(Callback passed, Callback refused = {});
  // The close button and a wrong answer: closes without passing.
  void Close();
  // A key of the keypad was tapped.
  void Key(int digit);
  // Reads the task aloud as it is shown, one clip after another; from the start again if it was
  // already speaking. The task speaks itself when it appears; the speaker button calls this.
  void Speak();
  // The clips that read the current task, in order.
  std::vector<std::string> questionClips() const;
  // The clip of a term of the sum: termClipPrefix + the number in words.
  std::string termClip(int n) const;
  bool speaking() const;

  Stage stage() const { return stage_; }
  bool isOpen() const { return stage_ != Stage::Closed; }
  int answer() const { return a_ + b_; }
  const std::string& question() const { return question_; }
  float held() const { return held_; }

  // Configured by ensure().
  ObjectRef panel, holdButton, holdFill, keypad, prompt, entry, speakButton;
  float holdFillWidth = 0;
  // The gate's own voice, so closing it cuts only its own words.
  Ref<AudioSource> voice;
  std::string answerClip, plusClip, termClipPrefix;

  void awake() override;
  void update() override;
  // A gate that goes with its scene while open counts as closed, so no caller waits forever.
  void onDestroy() override;

 private:
  void showStage(Stage s);
  void finish(bool pass);
  void stopSpeaking();

  Stage stage_ = Stage::Closed;
  float held_ = 0;
  int a_ = 0, b_ = 0;
  std::string typed_;
  std::string question_;
  Callback passed_, refused_;
  Sequence speech_;
  DebugStateEntry debug_;
};

// A number from 0 to 20 in words, as the gate writes its sums.
std::string numberInWords(int n);

}  // namespace hh
