/*
 * Runs the bird house in two counted stages, assembling and painting. A HouseAssembleDtag follows
 * the pointer and, on touching its slot, slides in and calls OnAssemble(); forpaintcol calls
 * OnPaint() for each spot the gun touches. Both find the HouseAssemble on the main camera and
 * raise the same counter, which is set back to 0 between the stages. The last spot starts the
 * exit: ForPartiPlay(), OnMined() and Toload(), each scheduling the next.
 */
#include "minigames/building/house_assemble.h"

#include <string>

#include "components/indication.h"
#include "components/keep_in_view.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "minigames/building/paintdrag.h"
#include "minigames/rules.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

constexpr int kBirdHouses = 4;
// Where the paint gun goes to rest once the house is painted.
constexpr Vec3 kGunDone{0, -4.35f, 0};
constexpr float kGunDoneSeconds = 0.5f;
constexpr float kGunDoneScale = 0.6f;  // the gun shrinks to this as it goes
constexpr float kGunShrinkSeconds = 0.6f;
constexpr float kWinSeconds = 2;           // seconds the win particles play before the curtain
constexpr float kPartScaleSeconds = 0.3f;  // a part grows when taken, shrinks back when let go
constexpr float kPartBackSeconds = 0.3f;   // let go elsewhere, it goes back this fast
constexpr float kPartSnapSeconds = 0.5f;   // dropped on its slot, it slides in this long

void setActive(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

GameObject* at(const std::vector<ObjectRef>& list, int i) {
  return i >= 0 && i < int(list.size()) ? list[size_t(i)].get() : nullptr;
}

HouseAssemble* controller() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->getComponent<HouseAssemble>() : nullptr;
}

bool paused() {
  return GameManager::Instance()->ForPause;
}

}  // namespace

// ---- HouseAssemble ----

void HouseAssemble::start() {
  const int want = GameManager::Instance()->BirdHouseChoosed;
  chosen_ = want;
  // Only House and Parts decide whether the choice is usable; the painting lists are read through
  // at(), which gives null for a missing entry. The fallback changes chosen_ alone and leaves the
  // stored choice as it is.
  if (want < 0 || want >= int(House.size()) || want >= int(Parts.size())) {
    Log::error("HouseAssemble: no bird house " + std::to_string(want) + ", building bird house 0");
    chosen_ = 0;
  }
  if (GameObject* h = at(House, chosen_)) h->setActive(true);

  state_ = DebugStateEntry("birdhouse", [this] {
    return nlohmann::json{{"houseChosen", chosen_},
                          {"houseCounter", counter},
                          {"houseTarget", target},
                          {"housePainting", painting_},
                          {"housePainted", painted_}};
  });
}

void HouseAssemble::OnAssemble() {
  ++counter;
  // With 6 in Parts, five calls only count and the sixth opens the painting. painting_ keeps this
  // switch from happening twice.
  if (painting_ || chosen_ >= int(Parts.size()) || counter != Parts[size_t(chosen_)]) return;
  PlayRandomCheer();
  painting_ = true;
  // From here the counter means painted spots, so it must start again from 0 to be compared with
  // target.
  counter = 0;
  GameObject* spots = at(PartsPaint, chosen_);
  target = spots ? spots->childCount() : 0;
  setActive(House[size_t(chosen_)], false);
  if (GameObject* p = at(HousePaint, chosen_)) p->setActive(true);
  if (GameObject* gun = paintgun.get()) {
    gun->setActive(true);
    if (auto* d = gun->getComponent<paintdrag>()) setActive(d->indi, true);
  }
}

void HouseAssemble::OnPaint() {
  ++counter;
  if (painted_ || counter != target) return;
  painted_ = true;
  Log::info("HousePainter");
  GameObject* gun = paintgun.get();
  if (auto* d = gun ? gun->getComponent<paintdrag>() : nullptr) d->IsPlaced = true;
  PlayRandomCheer();
  if (gun) {
    // The press's own grow tween must not fight the shrink.
    Tweens::kill(gun);
    Tweens::move(gun, kGunDone, kGunDoneSeconds);
    Tweens::scale(gun, kGunDoneScale, kGunShrinkSeconds);
  }
  ForPartiPlay();
}

void HouseAssemble::ForPartiPlay() {
  invoke(&HouseAssemble::OnMined, kWinSeconds);
  for (auto& p : parti)
    if (ParticleSystem* ps = p.get()) ps->play();
  GameManager* gm = GameManager::Instance();
  // The stored choice moves on while chosen_ stays, so the finished house remains on screen. House
  // 2 is followed by 3, and 3 becomes 4 and wraps to 0.
  gm->BirdHouseChoosed += 1;
  if (gm->BirdHouseChoosed >= kBirdHouses) gm->BirdHouseChoosed = 0;
  gm->loading = 5;
}

void HouseAssemble::OnMined() {
  invoke(&HouseAssemble::Toload, kCurtainSeconds);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->loading);
  if (hh::loading* l = load.get()) l->LoadDisable();
}

void HouseAssemble::Toload() {
  if (auto* sp = gameObject()->getComponent<SettingPopup>()) sp->nextforload();
}

// ---- HouseAssembleDtag ----

void HouseAssembleDtag::start() {
  GameObject* o = gameObject();
  // Only x is kept, as the tweens scale by a single number; onPointerUp() shrinks the part back to
  // this value.
  scale = o->localScale().x;
  GameObject* h = indi.get();
  if (!h) return;
  // A ghost hint takes the part's look and glides from where the part rests.
  if (auto* ghost = h->getComponent<SpriteRenderer>())
    if (auto* mine = o->getComponent<SpriteRenderer>()) {
      ghost->sprite = mine->sprite;
      h->setLocalScale(o->localScale());
    }
  if (auto* pointer = h->getComponent<indication>()) pointer->initialpos = o->position();
}

void HouseAssembleDtag::setLayer(const char* layer) {
  if (auto* r = gameObject()->getComponent<SpriteRenderer>()) r->sortingLayer = layer;
}

void HouseAssembleDtag::setCollider(bool on) {
  if (auto* c = gameObject()->getComponent<Collider2D>()) c->setEnabled(on);
}

void HouseAssembleDtag::onPointerDown() {
  if (paused() || IsPlaced) return;
  GameObject* o = gameObject();
  const Vec2 p = Input::pointerWorld();
  // Keeps the grabbed point under the finger: a part at (3, 2) pressed at (2.5, 1.5) stores (0.5,
  // 0.5), and each drag adds it back, so the part does not jump to the pointer.
  offset = o->position() - Vec3{p.x, p.y, 0};
  // The place to return to, in local coordinates because onPointerUp() goes back with localMove.
  pos = o->localPosition();
  if (Collider2D* slot = ToCollide.get())
    if (auto* a = slot->gameObject()->getComponent<Animator>()) a->setEnabled(true);
  setLayer("drag");
  Tweens::scale(o, 1, kPartScaleSeconds);
  if (GameObject* h = indi.get()) {
    Tweens::kill(h);
    h->setActive(false);
  }
}

void HouseAssembleDtag::onPointerDrag() {
  if (paused() || IsPlaced) return;
  const Vec2 p = Input::pointerWorld();
  const Vec3 to = Vec3{p.x, p.y, 0} + offset;
  gameObject()->setPosition(belowBanner(*gameObject(), {to.x, to.y, 0}));
}

void HouseAssembleDtag::onPointerUp() {
  // A part that met its slot while still held is already placed, so letting go must not send it
  // back.
  if (paused() || IsPlaced) return;
  if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
  if (Collider2D* slot = ToCollide.get())
    if (auto* a = slot->gameObject()->getComponent<Animator>()) {
      // Reset while still enabled, so the slot does not stay frozen in the middle of its
      // animation.
      a->reset();
      a->setEnabled(false);
    }
  GameObject* o = gameObject();
  setLayer("Default");
  // Off until the part is home. A press on the way would record a halfway point as the resting
  // place, and the part could touch its slot without being held.
  setCollider(false);
  Tweens::scale(o, scale, kPartScaleSeconds);
  Tweens::localMove(o, pos, kPartBackSeconds).onComplete(this, [this] { setCollider(true); });
}

void HouseAssembleDtag::onContactBegin(Collider2D& other) {
  // Compares the collider itself, so touching another part's slot does nothing.
  if (IsPlaced || &other != ToCollide.get()) return;
  other.setEnabled(false);
  IsPlaced = true;
  setCollider(false);
  GameObject* o = gameObject();
  // Must come before the new tweens: it ends the grow tween from the press, and placed later it
  // would end the slide into the slot too.
  Tweens::kill(o);
  Tweens::scale(o, 1, kPartScaleSeconds);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->assemble);
  // Held as a reference because the callback runs half a second later and has to check that the
  // slot still exists.
  ObjectRef slot(other.gameObject());
  Tweens::move(o, other.gameObject()->position(), kPartSnapSeconds).onComplete(this, [this, slot] {
    setLayer("Default");
    if (auto* r = gameObject()->getComponent<SpriteRenderer>()) r->sortingOrder += 2;
    if (GameObject* s = slot.get()) s->setActive(false);
    // Last, once the part is settled and its slot hidden, because the call for the final part
    // swaps the whole house for its painting look.
    if (HouseAssemble* h = controller()) h->OnAssemble();
  });
}

// ---- forpaintcol ----

void forpaintcol::onContactBegin(Collider2D& other) {
  GameObject* spot = other.gameObject();
  if (!spot->compareTag("cross")) return;
  // Switched off before the spot is counted, so sweeping over it again cannot raise the counter
  // past the number of spots.
  other.setEnabled(false);
  if (auto* m = spot->getComponent<SpriteMask>()) m->setEnabled(true);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect3(sm->paint);
  if (HouseAssemble* h = controller()) h->OnPaint();
}

}  // namespace hh
