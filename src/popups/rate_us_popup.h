#pragma once
// The star-rating panel: a tapped star and those left of it turn golden and the rate button
// shows; a low rating thanks the player, a high one opens the app's store page (behind the
// parents' gate) and remembers "IsRated". Every way out clears the pause flag.

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class rateUsPopUp : public Component {
 public:
  std::vector<Ref<UIImage>> rateBtns;
  std::string goldenStar;
  std::string greyStar;
  ObjectRef thankYouObj;
  ObjectRef rateUsBtnObj;

  void starsBtnClicked(int index);
  void onRateUsBtnClicked();
  void SetIt();
  void SetDisable();
  void SetDisable2();
  // The back key closes the panel, as its close button does.
  void update() override;

  int chosen() const { return publicIndex; }

 private:
  void closePanel();

  int publicIndex = 0;
};

}  // namespace hh
