#include "minigames/site/for_house.h"

#include <algorithm>

#include "components/keep_in_view.h"
#include "core/game_manager.h"
#include "minigames/site/working_main.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

// Each press sends the next piece of the house onto its place in one hop, growing as it goes.
constexpr float kHopPower = 3;  // world units above the straight line, kept below the banner
constexpr float kGrowSeconds = 0.8f;
constexpr float kHopSeconds = 1;

}  // namespace

void ForHouse::start() {
  const int h = GameManager::Instance()->HouseChoosed;
  if (h >= 0 && h < int(Houses.size())) house = Houses[size_t(h)];
  if (h >= 0 && h < int(ShadowHouses.size())) shadow = ShadowHouses[size_t(h)];
  GameObject* hs = house.get();
  target = hs ? hs->childCount() : 0;
  if (hs) hs->setActive(true);
}

void ForHouse::HouseStart() {
  GameObject* hs = house.get();
  GameObject* sh = shadow.get();
  GameObject* piece = hs ? hs->child(counter) : nullptr;
  GameObject* spot = sh ? sh->child(counter) : nullptr;
  if (!piece || !spot) return;
  // The piece grows to its full size in flight; its arc keeps the grown piece below the banner.
  const float grow = piece->localScale().x > 0 ? 1 / piece->localScale().x : 1;
  const float power = jumpPowerBelowBanner(piece->position(), spot->position(), kHopPower,
                                           drawnReach(*piece) * std::max(1.0f, grow), kDefaultEase);
  Tweens::scale(piece, 1, kGrowSeconds);
  ObjectRef p(piece), s(spot);
  Tweens::jump(piece, spot->position(), power, 1, kHopSeconds).onComplete(this, [this, p, s] {
    if (GameObject* g = p.get()) g->setActive(false);
    if (GameObject* g = s.get())
      if (auto* r = g->getComponent<SpriteRenderer>()) r->tint = {1, 1, 1, 1};
    ++counter;
    if (counter < target) {
      if (GameObject* b = btn.get()) b->setActive(true);
      return;
    }
    if (ParticleSystem* c = clouds.get()) c->play();
    if (WorkingMain* w = WorkingMain::current()) w->OnHouse();
  });
}

}  // namespace hh
