#pragma once
// The moments the game leaves for a full-screen ad. Core code asks here (the curtain between
// scenes offers an interstitial; the play-time count asks whether an ad covers the game); the ads
// folder, which builds on core, answers: its AdsManager provides itself while it lives. With no
// provider, there are no ads and nothing shows.

#include "platform/object.h"

namespace hh {

class AdBreaks {
 public:
  // An interstitial may show now; the ad rules decide whether one does.
  virtual void ShowAd() = 0;
  // A full-screen ad covers the game.
  virtual bool showingFullScreen() const = 0;

  // The provider, or null once it has died.
  static AdBreaks* current() { return dynamic_cast<AdBreaks*>(provider_.get()); }
  static void provide(Component* c) { provider_ = c; }

 protected:
  ~AdBreaks() = default;

 private:
  static inline Ref<Component> provider_;
};

}  // namespace hh
