#pragma once
// The parents' page: a full-screen panel for grown-ups behind the parents' gate, in five
// sections: the daily play time, sound, ads, progress and about. Nothing on it is reachable
// until the gate is passed; the page is built hidden in every scene that can open it.

#include <string>
#include <vector>

#include "platform/debug_state.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class ParentsPage : public Component {
 public:
  enum class Section { PlayTime, Sound, Ads, Progress, About };
  static constexpr int kSections = 5;
  // The names of the sections, as the tabs and the driver's state call them.
  static const char* sectionName(Section s);

  // The scene's page (the latest built).
  static Ref<ParentsPage> instance;

  // Opens the parents' gate, and once a grown-up passes it the page at `s`.
  void OpenThroughGate(Section s);
  void Close();
  void Show(Section s);
  bool isOpen() const;
  Section section() const { return section_; }

  // The play-time section.
  void ChooseLimit(int minutes);
  void MoreTime();
  void NoLimitToday();
  // The sound section: the settings panel's own switches and volume steps (0 to 10).
  void ToggleSound();
  void ToggleMusic();
  void StepEffects(int delta);
  void StepMusic(int delta);
  // The ads section: forgets the consent answer and asks again.
  void ReopenConsent();
  // The progress section: the first ask, then the second; the answer no closes the question.
  void AskReset();
  void ConfirmReset();
  void CancelReset();
  // The about section.
  void OpenPrivacyPolicy();

  // Configured by the builder.
  ObjectRef panel, resetQuestion;
  std::vector<ObjectRef> sections, tabs;
  // One per PlayTime::kLimitChoices.
  std::vector<ObjectRef> limitButtons;
  ObjectRef soundSwitch, musicSwitch;
  Ref<UIText> playedText, effectsLevel, musicLevel, coinsText;
  std::string tabSprite, tabOnSprite, choiceSprite, choiceOnSprite;
  std::string soundOn, soundOff, musicOn, musicOff;
  std::string privacyPolicyLink;

  void awake() override;
  // The back key closes the open page (before the settings panel would see it).
  void update() override;
  void lateUpdate() override;

 private:
  void refresh();
  void applyVolumes();

  Section section_ = Section::PlayTime;
  DebugStateEntry debug_;
};

// Every stored key a progress reset keeps: the settings (sound, music, vibration, their volumes,
// the play-time limit and today's count). The consent answer is in the services' store, which
// the reset leaves alone.
bool keptByReset(std::string_view key);

}  // namespace hh
