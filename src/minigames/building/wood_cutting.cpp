/*
 * Runs the sawing, from the dragged saw to the finished bird house. SawDrag::onContactBegin hands
 * control to the touched SawCol, which measures its line, starts the saw through
 * CuttingAnim::startCut and widens its trace in update. On arrival startCut's callback sends the
 * draggable saw home through OnEnabled, while SawCol::AddTime reports the cut to its mainpart. Cut
 * lines add up to a part, finished parts to a house, and CutMain then plays the win and leaves the
 * scene.
 */
#include "minigames/building/wood_cutting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "components/keep_in_view.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "minigames/rules.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace hh {

namespace {

// Each growth step of a trace widens it this much.
constexpr float kTraceStep = 0.25f;
// A cut line's growth steps come this many times in the cut's duration.
constexpr float kTraceSteps = 15;
constexpr float kCutPause = 0.2f;  // seconds after a cut's end before the saw comes back
constexpr float kWinSeconds = 3;   // seconds the win particles play before the curtain
// A finished part leaps to the side of the board, growing by a tenth (local units, seconds).
constexpr Vec3 kPartAside{-7, 0, 0};
constexpr float kPartLeapPower = 2;  // world units above the straight line, below the banner
constexpr float kPartLeapGrow = 1.1f;
constexpr float kPartGrowSeconds = 0.4f;
constexpr float kPartLeapSeconds = 1;
// The saw: taken, it grows to full size; let go or done, it goes back.
constexpr float kSawTakeSeconds = 0.3f;
constexpr float kSawBackSeconds = 0.1f;
constexpr float kSawHomeSeconds = 1;  // after a cut, it returns to its rest

void setActive(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void setCollider(GameObject* o, bool on) {
  if (!o) return;
  if (auto* c = o->getComponent<Collider2D>()) c->setEnabled(on);
}

bool paused() {
  return GameManager::Instance()->ForPause;
}

}  // namespace

// ---- CutMain ----

void CutMain::start() {
  const int want = GameManager::Instance()->BirdHouseChoosed;
  chosen_ = want;
  // An index outside the list falls back to house 0, so chosen_ is valid whenever the list is not
  // empty; the debug lambda below relies on that and returns early for an empty list.
  if (want < 0 || want >= int(BirdHouse.size())) {
    Log::error("CutMain: no bird house " + std::to_string(want) + ", showing bird house 0");
    chosen_ = 0;
  }
  for (size_t i = 0; i < BirdHouse.size(); ++i) setActive(BirdHouse[i], int(i) == chosen_);

  state_ = DebugStateEntry("cutting", [this] {
    nlohmann::json j = nlohmann::json::object();
    if (BirdHouse.empty()) return j;
    j["cutHouse"] = chosen_;
    j["cutComplete"] = complete_;
    GameObject* h = BirdHouse[size_t(chosen_)].get();
    if (!h) return j;
    if (auto* a = h->getComponent<CuttingAnim>()) {
      j["cutParts"] = a->Parts;
      j["cutPartsDone"] = a->cuttingCounter;
    }
    // Each line's trace width, by its marker's name.
    nlohmann::json traces = nlohmann::json::object();
    for (SawCol* l : h->getComponentsInChildren<SawCol>(true))
      if (SpriteRenderer* r = l->line.get()) traces[l->gameObject()->name()] = r->size.x;
    j["cutTraces"] = traces;
    return j;
  });
}

void CutMain::OnHouseComplete() {
  complete_ = true;
  invoke(&CutMain::ForPartiPlay, kWinSeconds);
  Log::info("HouseCompleted");
  for (auto& p : parti)
    if (ParticleSystem* ps = p.get()) ps->play();
}

void CutMain::ForPartiPlay() {
  invoke(&CutMain::Toload, kCurtainSeconds);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->loading);
  if (hh::loading* l = load.get()) l->LoadDisable();
  GameManager::Instance()->loading = 10;
}

void CutMain::Toload() {
  if (auto* sp = gameObject()->getComponent<SettingPopup>()) sp->nextforload();
}

// ---- CuttingAnim ----

void CuttingAnim::startCut(GameObject* startnode, GameObject* endnode, float time) {
  GameObject* s = saw.get();
  if (!s || !startnode || !endnode) return;
  s->setPosition(startnode->position());
  s->setRotation(startnode->rotation());
  s->setActive(true);
  setActive(sawdrag, false);
  if (auto* a = s->getComponent<Animator>()) a->setEnabled(true);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayLoop(sm->sawcutting);

  ObjectRef start(startnode), end(endnode);
  // The start was set in world space but the end is given in local space; both fit the line only
  // because the saw shares its parent with the nodes.
  Tweens::localMove(s, endnode->localPosition(), time)
      .ease(Ease::Linear)
      .onComplete(this, [this, start, end] {
        if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
        setActive(saw, false);
        setActive(start, false);
        GameObject* d = sawdrag.get();
        if (!d) return;
        d->setActive(true);
        if (GameObject* e = end.get()) d->setLocalPosition(e->localPosition());
        if (auto* drag = d->getComponent<SawDrag>()) drag->OnEnabled();
      });
}

void CuttingAnim::OnCompletion() {
  ++cuttingCounter;
  // An exact match, so the win fires once, on the report that brings the count to Parts.
  if (cuttingCounter != Parts) return;
  PlayRandomCheer();
  if (Camera* cam = Camera::main())
    if (auto* m = cam->gameObject()->getComponent<CutMain>()) m->OnHouseComplete();
  if (GameObject* first = gameObject()->child(0)) first->setActive(false);
}

// ---- mainpart ----

void mainpart::OnCompletion() {
  ++count;
  // counter is the number of cuts the part needs, count the cuts made: with 3 needed, the first
  // two calls stop here.
  if (count != counter) return;
  setActive(lines, false);
  setActive(main, true);
  setActive(mask, true);
  gameObject()->setActive(false);
  // The leap target is local to the part's parent, but the height limit is worked out from world
  // positions, so the target is converted for that and the jump itself gets the local one.
  if (GameObject* m = main.get()) {
    // The part grows by a tenth as it leaps; its arc keeps it below the banner.
    const Vec3 to =
        m->parent() ? Vec3(m->parent()->transformPoint({kPartAside.x, kPartAside.y})) : kPartAside;
    const float power = jumpPowerBelowBanner(m->position(), to, kPartLeapPower,
                                             drawnReach(*m) * kPartLeapGrow, kDefaultEase);
    Tweens::scale(m, kPartLeapGrow, kPartGrowSeconds);
    Tweens::localJump(m, kPartAside, power, 1, kPartLeapSeconds);
  }
  if (CuttingAnim* c = cut.get()) c->OnCompletion();
}

// ---- SawCol ----

void SawCol::OnColision() {
  GameObject* o = gameObject();
  GameObject* n = next.get();
  if (!n) return;
  const Vec3 d = n->position() - o->position();
  diff = std::sqrt(d.x * d.x + d.y * d.y);
  if (auto* r = o->getComponent<SpriteRenderer>()) r->setEnabled(false);
  IsUp = true;
  time = 0;
  if (CuttingAnim* c = cut.get()) c->startCut(o, n, diff);
  invoke(&SawCol::AddTime, diff + kCutPause);
  Log::info("cut line " + o->name() + " length " + std::to_string(diff));
}

void SawCol::update() {
  if (!IsUp || paused()) return;
  time += Time::deltaTime();
  // A length of 6 gives a step every 0.4 seconds, so about 15 steps of 0.25, or 3.75 units, fit in
  // the cut. Time beyond a step is dropped, so the trace may lag until AddTime sets the full
  // width.
  if (time < diff / kTraceSteps) return;
  time = 0;
  SpriteRenderer* r = line.get();
  if (r && r->size.x < LineLength)
    setTraceWidth(std::min(LineLength, r->size.x + kTraceStep));
  else
    IsUp = false;
}

// Ends the cut however far update has got: the part gets its report, the trace jumps to
// LineLength, and clearing IsUp prevents further steps.
void SawCol::AddTime() {
  if (mainpart* m = main.get()) m->OnCompletion();
  setTraceWidth(LineLength);
  IsUp = false;
}

// The trace's sprite is centred on its object, so it moves half its width along its line to keep
// its left end on the marker.
void SawCol::setTraceWidth(float w) {
  SpriteRenderer* r = line.get();
  if (!r) return;
  r->size.x = w;
  GameObject* t = r->gameObject();
  Vec3 p = t->localPosition();
  // At width 1 the centre sits at 0.5, which leaves the left end at 0.
  p.x = w / 2;
  t->setLocalPosition(p);
}

// ---- SawDrag ----

void SawDrag::start() {
  GameObject* o = gameObject();
  // Without a parent, local and world positions are the same, so pos can be saved as a local
  // position and used as a world target in OnEnabled.
  o->setParent(nullptr, true);
  scale = o->localScale().x;
  pos = o->localPosition();
}

void SawDrag::onPointerDown() {
  if (paused() || IsPlaced) return;
  GameObject* o = gameObject();
  const Vec2 p = Input::pointerWorld();
  offset = o->position() - Vec3{p.x, p.y, 0};
  Tweens::scale(o, 1, kSawTakeSeconds);
  if (GameObject* h = indi.get()) {
    Tweens::kill(h);
    h->setActive(false);
  }
  // The place of the latest press becomes the rest, both for a release without a cut and for
  // OnEnabled.
  pos = o->localPosition();
}

void SawDrag::onPointerDrag() {
  if (paused() || IsPlaced) return;
  const Vec2 p = Input::pointerWorld();
  const Vec3 to = Vec3{p.x, p.y, 0} + offset;
  gameObject()->setPosition(belowBanner(*gameObject(), {to.x, to.y, 0}));
}

void SawDrag::onPointerUp() {
  // Once a marker has been touched the release does nothing: the cut owns the saw and OnEnabled
  // brings it home.
  if (paused() || IsPlaced) return;
  if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
  GameObject* o = gameObject();
  Tweens::scale(o, scale, kSawBackSeconds);
  setActive(indi, true);
  o->setLocalPosition(pos);
}

void SawDrag::onContactBegin(Collider2D& other) {
  if (IsPlaced || !other.gameObject()->compareTag("cross")) return;
  auto* marker = other.gameObject()->getComponent<SawCol>();
  if (!marker) return;
  // Set before the cut starts, so a second marker met in the same drag is ignored and the finger
  // no longer moves the saw.
  IsPlaced = true;
  GameObject* o = gameObject();
  o->setActive(false);
  setCollider(o, false);
  // With its collider off the marker cannot be touched again, so one line does not count twice in
  // its mainpart.
  other.setEnabled(false);
  marker->OnColision();
}

void SawDrag::OnEnabled() {
  GameObject* o = gameObject();
  Tweens::rotate(o, 0, kSawBackSeconds);
  Tweens::scale(o, scale, kSawBackSeconds);
  // Collider and IsPlaced change only on arrival, so passing over another marker on the way home
  // cannot start a cut.
  Tweens::move(o, pos, kSawHomeSeconds).onComplete(this, [this] {
    setActive(indi, true);
    setCollider(gameObject(), true);
    IsPlaced = false;
  });
}

}  // namespace hh
