#pragma once
// Gathers the user's advertising consent in the first scene and starts the ad service once ad
// requests are allowed. While the consent service works, the game runs at a ten-thousandth of
// its speed so that the splash and the scheduled ad steps wait for it.

#include <functional>
#include <optional>

#include "platform/callback.h"
#include "platform/consent.h"
#include "platform/object.h"

namespace hh {

class ConsentManager : public Component {
 public:
  void start() override;

  // The steps keep no state, so they run even if this component has gone meanwhile; either way
  // the time scale ends at 1.
  static void OnConsentInfoUpdated(std::optional<FormError> error);
  static void OnConsentFormDismissed(std::optional<FormError> error);

  static constexpr float kConsentTimeScale = 0.0001f;

  // What stands between the child and the form: runs `passed` once a grown-up has passed it and
  // `closed` otherwise. Whoever builds the service object sets it (the parents' gate, which builds
  // on the ads); while it is unset the form stays closed, as behind a gate never passed.
  using GrownUpCheck = std::function<void(Callback passed, Callback closed)>;
  static inline GrownUpCheck askGrownUp;
};

}  // namespace hh
