#include "minigames/building/paintdrag.h"

#include "components/keep_in_view.h"
#include "components/pointer.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "minigames/building/mining_main.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

constexpr float kScaleSeconds = 0.3f;  // a tool grows when taken and shrinks back when let go
constexpr float kBackSeconds = 0.3f;   // let go, it goes back to its rest this fast

void setLayer(GameObject* o, const char* layer) {
  if (auto* r = o->getComponent<SpriteRenderer>()) r->sortingLayer = layer;
}

}  // namespace

void paintdrag::start() {
  scale = gameObject()->localScale().x;
  // A release whose press was ignored (tool placed or game paused) flies home, not to the origin.
  pos = gameObject()->localPosition();
}

void paintdrag::onPointerDown() {
  if (GameManager::Instance()->ForPause || IsPlaced) return;
  GameObject* o = gameObject();
  offset = o->position() - pointerWorld();
  pos = o->localPosition();
  setLayer(o, "drag");
  Tweens::scale(o, 1, kScaleSeconds);
  if (GameObject* h = indi.get()) h->setActive(false);
  if (isshovel)
    if (MiningMain* m = MiningMain::current()) m->OnShovelDown();
}

void paintdrag::onPointerDrag() {
  if (GameManager::Instance()->ForPause || IsPlaced) return;
  const Vec3 p = pointerWorld() + offset;
  gameObject()->setPosition(belowBanner(*gameObject(), {p.x, p.y, 0}));
}

void paintdrag::onPointerUp() {
  if (GameManager::Instance()->ForPause || IsPlaced) return;
  GameObject* o = gameObject();
  setLayer(o, "Default");
  auto* col = o->getComponent<Collider2D>();
  if (col) col->setEnabled(false);
  Tweens::scale(o, scale, kScaleSeconds);
  // The rest position was taken as a local position; the tools have no parent, so it is also
  // their world position.
  Ref<Collider2D> c(col);
  Tweens::move(o, pos, kBackSeconds).onComplete([c] {
    if (Collider2D* cc = c.get()) cc->setEnabled(true);
  });
  if (isshovel)
    if (MiningMain* m = MiningMain::current()) m->OnShovelUp();
}

void paintdrag::onContactBegin(Collider2D& other) {
  GameObject* o = gameObject();
  if (o->name() != "shovel2" || IsPlaced) return;
  GameObject* spot = other.gameObject();
  if (auto* r = spot->getComponent<SpriteRenderer>()) r->setEnabled(true);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect3(sm->digging);
  // Set before the controller is told, so touching a second spot cannot start another dig while
  // MiningMain is moving the shovel.
  IsPlaced = true;
  MiningMain* m = MiningMain::current();
  if (!m) return;
  if (spot->name() == "dig1")
    m->OnDigging(1);
  else if (spot->name() == "dig2")
    m->OnDigging(2);
}

}  // namespace hh
