#include "components/indication.h"

#include "core/game_manager.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace hh {

void indication::start() {
  GameObject* o = gameObject();
  // The parent (a part, a tool) may move or hide; the pointer keeps its own place.
  o->setParent(nullptr, true);
  initialpos = o->position();
}

void indication::onEnable() {
  IsUp = false;
  time2 = 0;
}

void indication::onDisable() {
  GameObject* o = gameObject();
  Tweens::kill(o);
  o->setPosition(kAway);
}

void indication::update() {
  if (!gameObject()->activeInHierarchy() || GameManager::Instance()->ForPause || IsUp) return;
  time2 += Time::deltaTime();
  if (time2 < kWait) return;
  IsUp = true;
  glide();
}

void indication::glide() {
  GameObject* o = gameObject();
  GameObject* target = indipos.get();
  if (!target) {
    // Nothing to point at: wait again rather than glide nowhere.
    IsUp = false;
    time2 = 0;
    return;
  }
  o->setPosition(initialpos);
  Tweens::scale(o, 1.0f, kGlide);
  Tweens::move(o, target->position(), kGlide).ease(Ease::Linear).onComplete(this, [this] {
    GameObject* p = gameObject();
    p->setPosition(kAway);
    Tweens::kill(p);
    time2 = 0;
    IsUp = false;
  });
}

}  // namespace hh
