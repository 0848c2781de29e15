#include "minigames/building/mining_main.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "minigames/building/paintdrag.h"
#include "minigames/rules.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

constexpr Vec3 kRockShovelPark{7, -4.1f, 0};
constexpr float kRockShovelGoneX = 13;
// Its whole blade in the view, which ends at x -9.29.
constexpr Vec3 kMudShovelHome{-8.3f, -2.25f, 0};
constexpr Vec3 kMudShovelPark{-7, -2.57f, 0};
constexpr float kMudShovelGoneX = -13;

struct DigSpot {
  Vec3 approach;
  Vec3 dig;
};
// Indexed by spot number minus one. The shovel first goes to approach, then swings between
// approach and dig while the hole grows.
constexpr DigSpot kSpots[2] = {{{3.8f, -0.4f, 0}, {4.3f, -0.65f, 0}},
                               {{-5.6f, -2.2f, 0}, {-4.8f, -2.42f, 0}}};

// Each hit swells the rock field a little; without a ceiling a long rock phase would push the
// outer rocks off the screen before the child can reach them.
constexpr float kMaxFieldScale = 1.2f;

constexpr int kGroupsToClear = 5;
constexpr int kSpotsToDig = 2;

constexpr float kFieldSwell = 0.05f;  // each hit swells the rock field by this much scale
constexpr float kFieldSwellSeconds = 0.2f;
constexpr float kFieldSwellDelay = 0.35f;
constexpr float kFieldBackSeconds = 0.3f;  // cleared, the field shrinks back to its size
constexpr float kFieldBackDelay = 0.3f;
constexpr float kShovelMoveSeconds = 1;      // a shovel parks, or leaves, in this long
constexpr float kCoverSeconds = 1.25f;       // the cover image shows this long between the phases
constexpr float kShovelStepSeconds = 0.25f;  // the mud shovel's short moves: home, to a spot
constexpr float kDigSeconds = 2;             // a spot's hole and heap grow this long
constexpr float kHeapDelay = 0.2f;
constexpr float kDigStrokeSeconds = 0.5f;  // one stroke of the shovel digging, there and back
constexpr float kWinSeconds = 3;           // the win particles play this long before the curtain

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

Collider2D* colliderOf(const ObjectRef& o) {
  GameObject* g = o.get();
  return g ? g->getComponent<Collider2D>() : nullptr;
}

void enableCollider(const ObjectRef& o, bool on) {
  if (Collider2D* c = colliderOf(o)) c->setEnabled(on);
}

// A missing object or collider counts as disabled, so OnShovelDown shows no hint for such a spot.
bool colliderEnabled(const ObjectRef& o) {
  Collider2D* c = colliderOf(o);
  return c && c->enabled();
}

Animator* animatorOf(const ObjectRef& o) {
  GameObject* g = o.get();
  return g ? g->getComponent<Animator>() : nullptr;
}

void playState(const ObjectRef& o, const char* state) {
  if (Animator* a = animatorOf(o)) a->play(state);
}

paintdrag* toolOf(const ObjectRef& o) {
  GameObject* g = o.get();
  return g ? g->getComponent<paintdrag>() : nullptr;
}

void setPlaced(const ObjectRef& o, bool on) {
  if (paintdrag* d = toolOf(o)) d->IsPlaced = on;
}

void play(const Ref<ParticleSystem>& p) {
  if (ParticleSystem* ps = p.get()) ps->play();
}

void stop(const Ref<ParticleSystem>& p) {
  if (ParticleSystem* ps = p.get()) ps->stop();
}

}  // namespace

MiningMain* MiningMain::current() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->getComponent<MiningMain>() : nullptr;
}

void MiningMain::start() {
  state_ = DebugStateEntry("mining", [this] {
    nlohmann::json j = nlohmann::json::object();
    j["miningPhase"] = GameManager::Instance()->miningrock ? "rock" : "mud";
    j["miningCounter"] = counter;
    j["miningCompleted"] = isCompleted;
    return j;
  });
  GameStart();
}

// Sets both phases' objects in one go, which lets the same call open the scene and later switch
// from rocks to mud. When miningrock is already false at start, the scene opens directly in the
// mud phase.
void MiningMain::GameStart() {
  const bool rocks = GameManager::Instance()->miningrock;
  show(Shovel, rocks);
  show(minining, rocks);
  show(Digging, !rocks);
  show(Shovel2, !rocks);
}

void MiningMain::OnShovelDown() {
  if (GameManager::Instance()->miningrock) {
    for (const Ref<OnRocks>& g : indications)
      if (OnRocks* r = g.get()) r->OnIndi();
    playState(Shovel, "shovelwork");
    return;
  }
  playState(Shovel2, "shovelwork2");
  // A dig spot's collider doubles as its "still to dig" mark: OnDigging switches it off, and from
  // then on the hint for that spot stays hidden.
  if (colliderEnabled(dig1)) show(mudindi1, true);
  if (colliderEnabled(dig2)) show(mudindi2, true);
}

void MiningMain::OnShovelUp() {
  if (GameManager::Instance()->miningrock) {
    for (const Ref<OnRocks>& g : indications)
      if (OnRocks* r = g.get()) r->OnOff();
    playState(Shovel, "shovelidle");
    return;
  }
  playState(Shovel2, "shovelidle2");
  show(mudindi1, false);
  show(mudindi2, false);
}

void MiningMain::upsize() {
  GameObject* field = Rocks.get();
  if (!field) return;
  const float to = std::min(field->localScale().x + kFieldSwell, kMaxFieldScale);
  Tweens::scale(field, to, kFieldSwellSeconds).delay(kFieldSwellDelay);
}

void MiningMain::OnCompletion() {
  ++counter;
  PlayRandomCheer();
  if (isCompleted || counter < kGroupsToClear) return;

  Tweens::scale(Rocks.get(), 1, kFieldBackSeconds).delay(kFieldBackDelay);
  isCompleted = true;
  enableCollider(Shovel, false);
  playState(Shovel, "shovelidle");
  if (Animator* a = animatorOf(Shovel)) a->setEnabled(false);
  setPlaced(Shovel, true);
  GameObject* shovel = Shovel.get();
  if (!shovel) return;
  // Parks, leaves to the right, then stays there a while as the cover image shows. Completions,
  // not a sequence: a sequence holds all its steps as tweens from the start, and hands each step
  // the time the one before left over in its frame, so the world it leaves is not the same
  // (tests/determinism_test.cpp pins this one).
  Tweens::move(shovel, kRockShovelPark, kShovelMoveSeconds).onComplete(this, [this] {
    Tweens::moveX(Shovel.get(), kRockShovelGoneX, kShovelMoveSeconds).onComplete(this, [this] {
      GameObject* s2 = Shovel.get();
      if (!s2) return;
      GameManager::Instance()->miningrock = false;
      show(backimg, true);
      // Already there: a pause while the cover image shows.
      Tweens::moveX(s2, kRockShovelGoneX, kCoverSeconds).onComplete(this, [this] {
        GameStart();
        if (GameObject* s3 = Shovel.get()) Tweens::kill(s3);
        show(backimg, false);
        Tweens::move(Shovel2.get(), kMudShovelHome, kShovelStepSeconds).onComplete(this, [this] {
          enableCollider(Shovel2, true);
        });
        isCompleted = false;
        counter = 0;
      });
    });
  });
}

void MiningMain::OnDigging(int x) {
  if (x != 1 && x != 2) return;
  const bool first = x == 1;
  play(first ? parti1 : parti2);
  play(first ? parti11 : parti22);
  enableCollider(first ? dig1 : dig2, false);
  show(first ? mudindi1 : mudindi2, false);
  Tweens::move(Shovel2.get(), kSpots[x - 1].approach, kShovelStepSeconds)
      .onComplete(this, [this, x] {
        const bool one = x == 1;
        Tweens::scale((one ? dig1 : dig2).get(), 1, kDigSeconds);
        Tweens::scale((one ? mud1 : mud2).get(), 1, kDigSeconds)
            .delay(kHeapDelay)
            .onComplete(this, [this, x] { SpotDug(x); });
        Tweens::move(Shovel2.get(), kSpots[x - 1].dig, kDigStrokeSeconds).loops(-1, LoopType::Yoyo);
      });
}

void MiningMain::SpotDug(int x) {
  GameObject* shovel = Shovel2.get();
  const bool first = x == 1;
  // Spot 1 settles the shovel before it stops; spot 2 only once everything else is done.
  if (first) playState(Shovel2, "shovelidle2");
  if (shovel) {
    Tweens::kill(shovel);
    Tweens::move(shovel, kMudShovelHome, kShovelStepSeconds).onComplete(this, [this] {
      if (isCompleted) return;
      enableCollider(Shovel2, true);
      setPlaced(Shovel2, false);
    });
  }
  OnMudDigging();
  stop(first ? parti1 : parti2);
  stop(first ? parti11 : parti22);
  if (!first) playState(Shovel2, "shovelidle2");
}

void MiningMain::OnMudDigging() {
  PlayRandomCheer();
  ++counter;
  if (isCompleted || counter < kSpotsToDig) return;
  isCompleted = true;
  show(mudindi1, false);
  show(mudindi2, false);
  enableCollider(Shovel2, false);
  playState(Shovel2, "shovelidle2");
  if (Animator* a = animatorOf(Shovel2)) a->setEnabled(false);
  setPlaced(Shovel2, true);
  Tweens::move(Shovel2.get(), kMudShovelPark, kShovelMoveSeconds).onComplete(this, [this] {
    Tweens::moveX(Shovel2.get(), kMudShovelGoneX, kShovelMoveSeconds).onComplete(this, [this] {
      ForPartiPlay();
    });
  });
}

void MiningMain::ForPartiPlay() {
  invoke(&MiningMain::OnMined, kWinSeconds);
  for (const Ref<ParticleSystem>& p : parti) play(p);
}

void MiningMain::OnMined() {
  invoke(&MiningMain::Toload, kCurtainSeconds);
  if (loading* l = load.get()) l->LoadDisable();
  GameManager::Instance()->loading = 5;
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->loading);
}

void MiningMain::Toload() {
  Camera* cam = Camera::main();
  SettingPopup* sp = cam ? cam->gameObject()->getComponent<SettingPopup>() : nullptr;
  if (sp) sp->nextforload();
}

}  // namespace hh
