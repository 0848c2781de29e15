#pragma once
// The menu's outward-facing buttons (rate, more games, privacy policy, exit) share one
// confirmation panel, the first child of this component's object; its yes and no buttons are
// rewired each time it opens. Every yes goes through the parents' gate first.

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class PopUpManager : public Component {
 public:
  static Ref<PopUpManager> instance;

  Ref<UIButton> rateButton, moreButton, exitButton, privacyButton;
  Ref<UIButton> yes, no;
  Ref<UIText> heading;
  Ref<UIText> description;
  std::string moreGamesLink;
  std::string privacyPolicyLink;

  void start() override;
  // The back key answers the open panel's no.
  void update() override;
  // Every command of the panel: opening one of the four pop-ups and their answers.
  void onMainButtonClicked(const std::string& val);

 private:
  void UpdatePopUpStatus(const std::string& val);
  void showPanel(bool on);
};

}  // namespace hh
