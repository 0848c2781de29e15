#include "minigames/truck/dragassem.h"

#include "components/keep_in_view.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "minigames/truck/assemble.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace hh {

namespace {

// How near the part must come to grow to its size on the vehicle: the side bar ends here.
constexpr float kBarEdge = -6;
constexpr Color kOutlineRest{1, 1, 1, 0.35f};
constexpr float kOutlineBlinkSeconds = 1;  // one blink of the outline while the part is held
constexpr float kHintIdleSeconds = 3;      // seconds a part lies untouched before the hand shows it
// The first part's hand hint starts its wait this far along, so it shows half a second in.
constexpr float kFirstHintHead = 2.5f;
constexpr float kHintSecondsPerUnit = 0.25f;  // the hand's glide to the place, seconds per unit
constexpr float kGrowSeconds = 1;             // held over the vehicle, the part grows this long
constexpr float kShrinkSeconds = 0.25f;       // held over the bar, it shrinks back this fast
constexpr float kReturnSeconds = 0.35f;       // let go elsewhere, it goes back to the bar
constexpr float kSnapGrowSeconds = 0.15f;     // dropped on its place, it takes its full size
constexpr float kSnapSeconds = 0.1f;          // and slides onto the outline

}  // namespace

// The size in the bar, which drags near the bar and releases return to; only x is read, so parts
// are taken to be scaled evenly.
void dragassem::start() {
  if (GameObject* o = gameObject()) scale = o->localScale().x;
}

bool dragassem::ignoring() const {
  return GameManager::Instance()->ForPause || placed;
}

void dragassem::setLayer(const char* layer) {
  if (auto* r = gameObject()->getComponent<SpriteRenderer>()) r->sortingLayer = layer;
}

void dragassem::setCollider(bool on) {
  if (auto* c = gameObject()->getComponent<Collider2D>()) c->setEnabled(on);
}

void dragassem::SetPosition() {
  pos = gameObject()->localPosition();
  time2 = kFirstHintHead;
  IsUp = true;
}

void dragassem::onPointerDown() {
  if (ignoring()) return;
  GameObject* o = gameObject();
  const Vec2 p = Input::pointerWorld();
  offset = o->position() - Vec3{p.x, p.y, 0};
  pos = o->localPosition();
  setLayer("drag");
  Tweens::color(Shadow.get(), {1, 1, 1, 1}, kOutlineBlinkSeconds).loops(-1);
  if (GameObject* h = indi1.get()) h->setActive(false);
  if (GameObject* g = indi2.get()) {
    g->setLocalScale({scale, scale, 0});
    g->setPosition(o->position());
    Tweens::kill(g);
    g->setActive(false);
  }
  time2 = 0;
  IsUp = false;
}

void dragassem::onPointerDrag() {
  if (ignoring()) return;
  GameObject* o = gameObject();
  const Vec2 p = Input::pointerWorld();
  const Vec3 to = Vec3{p.x, p.y, 0} + offset;
  o->setPosition(belowBanner(*o, {to.x, to.y, 0}));
  if (to.x > kBarEdge)
    Tweens::scale(o, 1, kGrowSeconds).ease(Ease::Linear);
  else
    Tweens::scale(o, scale, kShrinkSeconds).ease(Ease::Linear);
}

void dragassem::onPointerUp() {
  if (ignoring()) return;
  GameObject* o = gameObject();
  setCollider(false);
  Tweens::kill(o);
  if (GameObject* s = Shadow.get()) {
    Tweens::kill(s);
    if (auto* r = s->getComponent<SpriteRenderer>()) r->tint = kOutlineRest;
  }
  Tweens::scale(o, scale, kReturnSeconds).ease(Ease::Linear).onComplete(this, [this] {
    setCollider(true);
    setLayer("Default");
  });
  IsUp = true;
  Tweens::localMove(o, pos, kReturnSeconds).ease(Ease::Linear);
}

void dragassem::onContactBegin(Collider2D& other) {
  if (ignoring()) return;
  GameObject* o = gameObject();
  GameObject* hit = other.gameObject();
  if (!hit || hit->name() != o->name()) return;
  placed = true;
  Tweens::kill(o);
  Tweens::scale(o, 1, kSnapGrowSeconds);
  GameObject* s = Shadow.get();
  auto* mine = o->getComponent<SpriteRenderer>();
  if (auto* r = s ? s->getComponent<SpriteRenderer>() : nullptr; r && mine)
    mine->sortingOrder = r->sortingOrder;
  setCollider(false);
  other.setEnabled(false);
  if (GameObject* g = indi2.get()) g->setActive(false);
  if (GameObject* h = indi1.get()) h->setActive(false);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->assemble);
  ObjectRef outline(s);
  Tweens::move(o, s ? s->position() : o->position(), kSnapSeconds)
      .onComplete(this, [this, outline] {
        if (GameObject* sh = outline.get()) sh->setActive(false);
        if (Camera* cam = Camera::main())
          if (auto* a = cam->gameObject()->getComponent<assemble>()) a->placing();
        setLayer("Default");
      });
}

void dragassem::update() {
  if (placed || GameManager::Instance()->ForPause || !IsUp) return;
  time2 += Time::deltaTime();
  if (time2 < kHintIdleSeconds) return;
  GameObject* g = indi2.get();
  GameObject* s = Shadow.get();
  if (!g || !s) return;
  const Vec3 d = s->position() - gameObject()->position();
  diff = kHintSecondsPerUnit * d.length();
  g->setActive(true);
  IsUp = false;
  Tweens::move(g, s->position(), diff).ease(Ease::Linear).loops(-1);
  Tweens::scale(g, 1, diff).ease(Ease::Linear).loops(-1);
}

}  // namespace hh
