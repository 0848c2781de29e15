#include "minigames/site/for_bgs.h"

#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "platform/random.h"

namespace hh {

namespace {

constexpr int kRainEvery = 3;  // rain falls on every third set-up of the site
constexpr int kVariants = 2;   // each background has this many variants, one picked at random

}  // namespace

void ForBgs::ForBackgrounds() {
  GameManager* gm = GameManager::Instance();
  const int bg = gm->BG;
  GameObject* chosen = bg >= 0 && bg < int(Bgs.size()) ? Bgs[size_t(bg)].get() : nullptr;
  if (chosen) chosen->setActive(true);
  SoundManager* sm = SoundManager::instance.get();
  if (sm) sm->PlayLoopbg(bg);
  ++gm->ForRain;
  if (gm->ForRain % kRainEvery == 0) {
    if (sm) sm->PlayLoopRain();
    if (GameObject* r = Rain.get()) r->setActive(true);
  }
  if (chosen) game(chosen);
}

void ForBgs::game(GameObject* bg) {
  const int i = Random::range(0, kVariants);
  if (GameObject* v = bg ? bg->child(i) : nullptr) v->setActive(true);
}

}  // namespace hh
