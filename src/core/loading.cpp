/*
 * Opens and closes the curtain between scenes by hiding or showing its items one at a time on a
 * repeating timer. Opening counts down from the last item and leaves the counter at 0, where
 * closing starts to count up. The flags set along the way hold the settings panel shut, and
 * finished closings and back steps are counted to space out the ads.
 */
#include "core/loading.h"

#include "core/ad_breaks.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace hh {

void loading::start() {
  GameManager* gm = GameManager::Instance();
  if (IsNot) {
    gm->ForUI = false;
    for (auto& i : items)
      if (i) i->setActive(false);
    return;
  }
  counter = int(items.size()) - 1;
  LoadEnabled();
  gm->ForUI = true;
}

void loading::LoadEnabled() {
  if (auto* sm = SoundManager::instance.get()) sm->PlayEffect(sm->loadingout);
  invokeRepeating(&loading::ToChange, 0.1f, 0.1f);
}

void loading::LoadDisable() {
  GameManager::Instance()->ForUI = true;
  // The closed curtain leads to the next scene: the settings panel stays shut until then.
  GameManager::Instance()->SceneChanging = true;
  invokeRepeating(&loading::ToChange2, 0.08f, 0.08f);
}

void loading::ToChange() {
  // The repeating call is not cancelled here, so later ticks must do nothing. Three items go on
  // ticks one to three, and the fourth ends the opening.
  if (stop1) return;
  if (counter < 0) {
    stop1 = true;
    counter = 0;
    started = true;
    GameManager::Instance()->ForUI = false;
    return;
  }
  if (counter < int(items.size()) && items[size_t(counter)])
    items[size_t(counter)]->setActive(false);
  --counter;
}

void loading::ToChange2() {
  if (stop2) return;
  if (counter < int(items.size())) {
    if (counter >= 0 && items[size_t(counter)]) items[size_t(counter)]->setActive(true);
    ++counter;
    return;
  }
  GameManager* gm = GameManager::Instance();
  // Tested before the count goes up: closings that find 2, 4 and so on offer an ad, so the third
  // is the first to do so. Scene 2 offers none but still counts.
  if (Scenes::activeIndex() != 2 && gm->ads >= 1 && gm->ads % 2 == 0) CheckScene();
  gm->ads++;
  stop2 = true;
  gm->ForUI = false;
}

void loading::CheckScene() {
  if (AdBreaks* ads = AdBreaks::current()) ads->ShowAd();
}

void loading::ForBack() {
  GameManager* gm = GameManager::Instance();
  gm->pause++;
  if (gm->pause >= 1 && gm->pause % 2 == 0) {
    if (AdBreaks* ads = AdBreaks::current()) ads->ShowAd();
  }
  Time::setTimeScale(1);
  Tweens::killAll();
  gm->ForPause = false;
  gm->ForUI = false;
  gm->ForEscape = false;
  gm->SceneChanging = true;
  invoke(&loading::waitingforSound2, 0.15f);
}

void loading::waitingforSound2() {
  Scenes::load(customloader);
}

}  // namespace hh
