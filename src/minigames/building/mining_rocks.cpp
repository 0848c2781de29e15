/*
 * Turns the shovel's contacts into broken rocks. MineCol::onContactBegin accepts colliders tagged
 * "cross" and passes the object to size, which shrinks or breaks it; a broken rock reports through
 * turnoff2 to its OnRocks group. The group counts these reports and tells MiningMain when the
 * count reaches its number of rocks.
 */
#include "core/sound_manager.h"
#include "minigames/building/mining_main.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/tween.h"

namespace hh {

void OnRocks::OnIndi() {
  for (const ObjectRef& r : rocks)
    if (r && r->activeSelf()) {
      if (GameObject* h = indi.get()) h->setActive(true);
      return;
    }
}

void OnRocks::OnOff() {
  if (GameObject* h = indi.get()) h->setActive(false);
}

void OnRocks::turnoff() {
  ++counter;
  if (ParticleSystem* p = parti.get()) p->play();
  // Equality makes the group report once: with 4 rocks the fourth call completes it, and a fifth
  // would not.
  if (counter != int(rocks.size())) return;
  OnOff();
  if (MiningMain* m = MiningMain::current()) m->OnCompletion();
}

void rock::turnoff2() {
  if (OnRocks* g = ro.get()) g->turnoff();
  GameObject* o = gameObject();
  Tweens::kill(o);
  o->setActive(false);
}

namespace {

constexpr float kRockShrink = 0.6f;     // each hit takes this much off a rock's scale
constexpr float kRockGoneBelow = 0.5f;  // a rock hit at or below this scale is broken
constexpr float kRockShrinkSeconds = 0.2f;

}  // namespace

void MineCol::size(GameObject* t) {
  if (!t) return;
  const float s = t->localScale().x;
  // From scale 1 the first hit leads to 0.4; the next finds 0.4, not above 0.5, and breaks the
  // rock.
  if (s > kRockGoneBelow) {
    Tweens::scale(t, s - kRockShrink, kRockShrinkSeconds);
    return;
  }
  Tweens::scale(t, s, kRockShrinkSeconds);
  if (auto* c = t->getComponent<Collider2D>()) c->setEnabled(false);
  if (auto* r = t->getComponent<rock>()) r->turnoff2();
}

void MineCol::onContactBegin(Collider2D& other) {
  GameObject* t = other.gameObject();
  if (!t || !t->compareTag("cross")) return;
  size(t);
  if (ParticleSystem* p = parti.get()) {
    p->gameObject()->setPosition(t->position());
    p->play();
  }
  if (MiningMain* m = MiningMain::current()) m->upsize();
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect3(sm->mine);
}

}  // namespace hh
