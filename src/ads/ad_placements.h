#pragma once
// Components that tie an ad to the visibility of the scene object they sit on.

#include "platform/object.h"

namespace hh {

// Shows an interstitial 1.5 s after its object is enabled, unless the main menu's `noads` flag
// is set; the flag is cleared on every enabling.
class ShowInterAd : public Component {
 public:
  // Skips the interstitial of the next enabling. Named `mainemenu::noads` by the menu; it lives
  // here, with its reader, so the ad components need nothing of the menu.
  static inline bool noads = false;

  void onEnable() override;
  void ShowAd();
};

// Shows the medium rectangle while its object is enabled; the first enabling creates it.
class MRECHandler : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
};

// On the splash: when the splash goes, banner one is requested and the splash marked ended.
class ShowBannersAfterSplah : public Component {
 public:
  void onDisable() override;
};

// Hides `ToOff` when `Off` runs; scene events and animations call it.
class PanelOff : public Component {
 public:
  ObjectRef ToOff;
  void Off();
};

}  // namespace hh
