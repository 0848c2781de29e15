/*
 * Counts popped balloons and, at the target, runs a fixed chain of delayed calls to the next
 * scene. Each forballoons tests the tap itself and reports to the CutScene on the main camera,
 * whose Onpop() colours and plays the burst, raises the count and schedules the win once.
 * LevelCompleted(), LoadNext() and LoadNext2() then schedule one another, so the scene is left
 * about 3 + 2 + 2 = 7 seconds after the deciding pop.
 */
#include "minigames/building/cut_scene.h"

#include <string>

#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace hh {

namespace {

constexpr int kBackgrounds = 2;          // one of the first two backgrounds, picked at random
constexpr int kRainyBackground = 1;      // the one with rain
constexpr float kLastPopSeconds = 3;     // seconds after the target is popped until the win
constexpr float kWinSeconds = 2;         // seconds the win shows before the curtain
constexpr float kCutCurtainSeconds = 2;  // seconds the curtain waits here before the next scene

SoundManager* sound() {
  return SoundManager::instance.get();
}

CutScene* sceneController() {
  Camera* c = Camera::main();
  GameObject* o = c ? c->gameObject() : nullptr;
  return o ? o->getComponent<CutScene>() : nullptr;
}
}  // namespace

void forballoons::update() {
  if (!Input::pointerWentDown()) return;
  GameObject* self = gameObject();
  auto* col = self ? self->getComponent<Collider2D>() : nullptr;
  if (!col) return;
  const Vec2 p = Input::pointerWorld();
  // The test uses the collider's bounds, not its exact outline, so a tap just beside a round
  // balloon can still pop it.
  if (!col->bounds().contains(p)) return;
  // The balloon's own movement has to end before it is hidden, or its tween would go on running on
  // an inactive object.
  Tweens::pause(self);
  Tweens::kill(self);
  if (SoundManager* sm = sound()) sm->PlayEffect(sm->pop);
  if (CutScene* cs = sceneController()) cs->Onpop(self, {p.x, p.y, 0}, index);
  self->setActive(false);
}

void CutScene::start() {
  ForBackgrounds();
}

int CutScene::targetCount() const {
  // With targets {10, 15}, mini 1 gives 15 and mini 2 gives 0; a target of 0 is met by the first
  // pop.
  const int mini = GameManager::Instance()->mini;
  return mini >= 0 && mini < int(targets.size()) ? targets[size_t(mini)] : 0;
}

void CutScene::SetSprite(SpriteRenderer* obj, forballoons* item) {
  if (balloons.empty()) return;
  const int i = Random::range(0, int(balloons.size()));
  if (obj) obj->sprite = balloons[size_t(i)];
  // The same index goes to the balloon, so that its burst later takes the matching entry of
  // particolor.
  if (item) item->index = i;
}

void CutScene::SetSprite(GameObject* balloon) {
  SetSprite(balloon->getComponent<SpriteRenderer>(), balloon->getComponent<forballoons>());
}

void CutScene::ForBackgrounds() {
  GameManager* gm = GameManager::Instance();
  SoundManager* sm = sound();
  if (sm) sm->PlayLoopbg(gm->BG);
  if (UIText* t = target.get()) t->text = "Target : " + std::to_string(targetCount());
  gm->ForRain++;
  const int a = Random::range(0, kBackgrounds);
  if (a < int(Bgs.size()))
    if (GameObject* bg = Bgs[size_t(a)].get()) bg->setActive(true);
  if (a == kRainyBackground) {
    if (sm) sm->PlayLoopRain();
    if (GameObject* r = Rain.get()) r->setActive(true);
  }
  if (sm) sm->PlayLoop(sm->truckgo);
}

void CutScene::Onpop(GameObject* /*obj*/, Vec3 pos, int index) {
  // Coloured before the burst plays, so its particles start in this balloon's colour.
  ChangeColor(index);
  if (ParticleSystem* p = popparti.get()) {
    p->gameObject()->setPosition(pos);
    // A burst plays with its parts.
    for (ParticleSystem* part : p->gameObject()->getComponentsInChildren<ParticleSystem>())
      part->play();
  }
  ++count;
  if (UIText* t = current.get()) t->text = "Popped : " + std::to_string(count);
  // Balloons can still be popped during the delay: with a target of 10, the eleventh pop raises
  // the label to 11, but IsDone keeps it from scheduling a second win.
  if (count >= targetCount() && !IsDone) {
    invoke(&CutScene::LevelCompleted, kLastPopSeconds);
    IsDone = true;
  }
}

void CutScene::ChangeColor(int temp) {
  if (temp < 0 || temp >= int(particolor.size())) return;
  for (auto& p : partichild)
    if (ParticleSystem* s = p.get()) s->startColor = particolor[size_t(temp)];
}

void CutScene::LevelCompleted() {
  if (SoundManager* sm = sound()) {
    sm->StopLoop();
    sm->PlayEffect2(sm->t1);
  }
  if (ParticleSystem* w = win.get()) w->play();
  if (GameObject* i = images.get()) i->setActive(true);
  invoke(&CutScene::LoadNext, kWinSeconds);
}

void CutScene::LoadNext() {
  invoke(&CutScene::LoadNext2, kCutCurtainSeconds);
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->loading);
  // Qualified because the member named loading hides the class of the same name here.
  if (hh::loading* l = loading.get()) l->LoadDisable();
}

void CutScene::LoadNext2() {
  Tweens::killAll();
  GameObject* self = gameObject();
  if (auto* sp = self ? self->getComponent<SettingPopup>() : nullptr) sp->nextforload();
}

}  // namespace hh
