#include <string>
#include <vector>

#include "core/loading.h"
#include "minigames/building/mining_main.h"
#include "minigames/building/paintdrag.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// The camera sits a little left and down, so both shovel homes and every rock and dig spot are in
// view and below the ad banner (world y above 2.95 here).
constexpr Vec3 kCamera{-0.4f, -0.55f, 0};
constexpr Vec3 kRockShovelHome{7, -4.47f, 0};
constexpr Vec3 kMudShovelHome{-8.5f, -2.25f, 0};
constexpr Vec3 kRockField{-0.4f, -0.4f, 0};
// The press area of each shovel covers the whole tool as drawn (at its resting scale).
constexpr Vec2 kRockShovelBox{1.7f, 2.4f};
constexpr Vec2 kRockShovelBoxOffset{0, 0};
constexpr float kRockShovelScale = 0.9f;
constexpr Vec2 kMudShovelBox{1.7f, 2.4f};
constexpr Vec2 kMudShovelBoxOffset{0, 0};
// Where the mud shovel's blade comes down at the end of each digging stroke.
constexpr Vec3 kDigSpot1{4.4f, -1.15f, 0};
constexpr Vec3 kDigSpot2{-4.9f, -2.95f, 0};
constexpr Vec3 kMudHeap1{6.6f, -0.9f, 0};
constexpr Vec3 kMudHeap2{-2.5f, -2.7f, 0};
constexpr float kSpotStartScale = 0.6f;
constexpr float kSpotRadius = 1.1f;
constexpr float kHeapStartScale = 0.15f;

struct RockDef {
  Vec2 at;  // from the group's centre
  float scale;
  int look;
};
struct GroupDef {
  Vec2 at;  // in the rock field
  std::vector<RockDef> rocks;
};
// A rock of scale 1 breaks on its second hit, one of 1.5 on its third; no scale can reach zero
// or below before it breaks, so every rock stays hittable.
const GroupDef kGroups[5] = {
    {{-5.6f, 1.0f}, {{{-0.7f, 0.3f}, 1, 1}, {{0.6f, 0.5f}, 1, 2}, {{0, -0.6f}, 1.5f, 3}}},
    {{-2.8f, -1.4f}, {{{-0.6f, 0}, 1, 2}, {{0.7f, 0.2f}, 1.5f, 1}}},
    {{0.2f, 1.2f}, {{{-0.7f, 0}, 1.5f, 3}, {{0.6f, 0.3f}, 1, 1}, {{0.1f, -0.8f}, 1, 2}}},
    {{3.0f, -1.3f}, {{{-0.6f, 0.1f}, 1, 3}, {{0.6f, -0.1f}, 1, 1}}},
    {{5.3f, 1.0f}, {{{-0.5f, 0}, 1.5f, 2}, {{0.6f, 0.4f}, 1, 3}}},
};
constexpr float kRockRadius = 0.5f;

struct Burst {
  std::string sprite;
  Color color{1, 1, 1, 1};
  int burst = 12;
  float rate = 0;
  bool looping = false;
  float speed = 1.5f, speedMax = 3;
  float lifetime = 1;
  float direction = 90, spread = 360;
  Vec2 gravity{0, 0};
  float startSize = 0.3f, endSize = 0.15f;
};

ParticleSystem* particles(GameObject* parent, std::string name, Vec3 at, const Burst& b) {
  GameObject* o = createObject(std::move(name), parent);
  o->setLocalPosition(at);
  auto* ps = o->addComponent<ParticleSystem>();
  ps->sprite = b.sprite;
  ps->playOnAwake = false;
  ps->looping = b.looping;
  ps->duration = 0.4f;
  ps->burst = b.burst;
  ps->rate = b.rate;
  ps->speed = b.speed;
  ps->speedMax = b.speedMax;
  ps->lifetime = b.lifetime;
  ps->direction = b.direction;
  ps->spread = b.spread;
  ps->gravity = b.gravity;
  ps->startSize = b.startSize;
  ps->endSize = b.endSize;
  ps->startColor = b.color;
  ps->sortingLayer = "drag";
  ps->sortingOrder = 70;
  return ps;
}

Burst chips() {
  Burst b{"mining/chip", {1, 1, 1, 1}, 10};
  b.speed = 2.5f;
  b.speedMax = 4.5f;
  b.lifetime = 0.6f;
  b.spread = 160;
  b.gravity = {0, -9};
  b.startSize = 0.22f;
  b.endSize = 0.12f;
  return b;
}

Burst dust(Color c) {
  Burst b{"fx/smoke", c, 8};
  b.speed = 0.6f;
  b.speedMax = 1.4f;
  b.lifetime = 0.9f;
  b.startSize = 0.4f;
  b.endSize = 0.9f;
  return b;
}

// A tool that leans back and forth while it works and stands still at rest.
Animator* toolAnimator(GameObject* tool, const char* idle, const char* work, float degrees) {
  auto* a = tool->addComponent<Animator>();
  a->states = {
      animState(idle, 1, true, {animTrack("", AnimProperty::Rotation, {{0, 0, {}}, {1, 0, {}}})}),
      animState(
          work, 0.4f, true,
          {animTrack("", AnimProperty::Rotation,
                     {{0, 0, {}}, {0.1f, degrees, {}}, {0.3f, -degrees, {}}, {0.4f, 0, {}}})})};
  return a;
}

GameObject* buildShovel(std::string name, const std::string& sprite, Vec3 home, float scale,
                        Vec2 box, Vec2 offset) {
  GameObject* s =
      makeSprite(nullptr, std::move(name), {sprite, home, {}, {}, "Default", 40, 0, scale});
  auto* c = s->addComponent<BoxCollider2D>();
  c->size = box;
  c->offset = offset;
  s->addComponent<paintdrag>()->isshovel = true;
  return s;
}

// Points down at a shovel from above, so the hand does not cover it, until it is first picked up.
GameObject* shovelHint(GameObject* parent, std::string name, Vec3 tip) {
  GameObject* hint = makeHandHint(parent, std::move(name), tip);
  hint->setLocalRotation(180);
  hint->setActive(true);
  return hint;
}

void buildRockPhase(MiningMain& m) {
  GameObject* scenery = createObject("Quarry");
  makeSprite(scenery, "QuarryWall", {"mining/quarry_bg", kCamera, {}, {}, "Default", -20});
  m.minining = scenery;

  GameObject* field = createObject("Rocks", scenery);
  field->setLocalPosition(kRockField);
  m.Rocks = field;
  for (int g = 0; g < 5; ++g) {
    const GroupDef& def = kGroups[g];
    const std::string gn = std::to_string(g + 1);
    GameObject* group = createObject("Group" + gn, field);
    group->setLocalPosition({def.at.x, def.at.y, 0});
    auto* ro = group->addComponent<OnRocks>();
    for (size_t i = 0; i < def.rocks.size(); ++i) {
      const RockDef& r = def.rocks[i];
      GameObject* o = makeSprite(group, "Rock" + gn + "_" + std::to_string(i + 1),
                                 {"mining/rock" + std::to_string(r.look),
                                  {r.at.x, r.at.y, 0},
                                  {},
                                  {},
                                  "Default",
                                  10 + int(i),
                                  0,
                                  r.scale});
      o->setTag("cross");
      auto* c = o->addComponent<CircleCollider2D>();
      c->radius = kRockRadius;
      c->isTrigger = true;
      o->addComponent<rock>()->ro = ro;
      ro->rocks.push_back(o);
    }
    ro->parti = particles(group, "Dust", {0, 0, 0}, dust({0.85f, 0.8f, 0.72f, 0.9f}));
    const Vec3 centre = kRockField + Vec3{def.at.x, def.at.y, 0};
    ro->indi = makeHandHint(scenery, "RockHint" + gn, centre);
    m.indications.push_back(ro);
  }

  GameObject* shovel = buildShovel("Shovel", "mining/shovel", kRockShovelHome, kRockShovelScale,
                                   kRockShovelBox, kRockShovelBoxOffset);
  toolAnimator(shovel, "shovelidle", "shovelwork", 12);
  shovel->addComponent<MineCol>()->parti = particles(nullptr, "Chips", {0, 0, 0}, chips());
  GameObject* hint = shovelHint(scenery, "ShovelHint", kRockShovelHome + Vec3{0, 1.05f, 0});
  shovel->getComponent<paintdrag>()->indi = hint;
  m.Shovel = shovel;
}

GameObject* buildSpot(GameObject* parent, const char* name, Vec3 at) {
  makeSprite(parent, std::string(name) + "Mark", {"mining/dig_mark", at, {}, {}, "Default", 1});
  GameObject* spot =
      makeSprite(parent, name, {"mining/dig_hole", at, {}, {}, "Default", 2, 0, kSpotStartScale});
  spot->getComponent<SpriteRenderer>()->setEnabled(false);
  auto* c = spot->addComponent<CircleCollider2D>();
  c->radius = kSpotRadius;
  c->isTrigger = true;
  return spot;
}

void buildMudPhase(MiningMain& m) {
  GameObject* scenery = createObject("DigField");
  makeSprite(scenery, "Field", {"mining/dig_bg", kCamera, {}, {}, "Default", -20});
  m.Digging = scenery;
  m.dig1 = buildSpot(scenery, "dig1", kDigSpot1);
  m.dig2 = buildSpot(scenery, "dig2", kDigSpot2);
  m.mud1 = makeSprite(scenery, "Mud1",
                      {"mining/mud_heap", kMudHeap1, {}, {}, "Default", 3, 0, kHeapStartScale});
  m.mud2 = makeSprite(scenery, "Mud2",
                      {"mining/mud_heap", kMudHeap2, {}, {}, "Default", 3, 0, kHeapStartScale});
  m.mudindi1 = makeHandHint(scenery, "DigHint1", kDigSpot1);
  m.mudindi2 = makeHandHint(scenery, "DigHint2", kDigSpot2);

  Burst clods{"mining/clod", {1, 1, 1, 1}, 4, 14, true};
  clods.speed = 2.5f;
  clods.speedMax = 4;
  clods.lifetime = 0.6f;
  clods.direction = 70;
  clods.spread = 60;
  clods.gravity = {0, -9};
  clods.startSize = 0.22f;
  clods.endSize = 0.16f;
  Burst puff = dust({0.9f, 0.75f, 0.6f, 0.8f});
  puff.looping = true;
  puff.rate = 6;
  m.parti1 = particles(scenery, "DigClods1", kDigSpot1, clods);
  m.parti11 = particles(scenery, "DigDust1", kDigSpot1, puff);
  clods.direction = 110;
  m.parti2 = particles(scenery, "DigClods2", kDigSpot2, clods);
  m.parti22 = particles(scenery, "DigDust2", kDigSpot2, puff);

  GameObject* shovel = buildShovel("shovel2", "mining/shovel2", kMudShovelHome, 1, kMudShovelBox,
                                   kMudShovelBoxOffset);
  toolAnimator(shovel, "shovelidle2", "shovelwork2", 8);
  GameObject* hint = shovelHint(scenery, "Shovel2Hint", kMudShovelHome + Vec3{0.6f, 0.95f, 0});
  shovel->getComponent<paintdrag>()->indi = hint;
  m.Shovel2 = shovel;
}

void buildFinale(MiningMain& m) {
  m.backimg = makeSprite(nullptr, "Cover", {"mining/cover", kCamera, {}, {}, "drag", 90});
  m.backimg->setActive(false);
  Burst star{"fx/particle_star", {1, 0.79f, 0.2f, 1}, 26};
  star.speed = 3;
  star.speedMax = 6;
  star.lifetime = 1.4f;
  star.spread = 120;
  star.gravity = {0, -6};
  star.startSize = 0.35f;
  const Color colours[3] = {{1, 0.79f, 0.2f, 1}, {0.36f, 0.79f, 0.32f, 1}, {0.3f, 0.71f, 0.96f, 1}};
  const float xs[3] = {-5, -0.4f, 4.2f};
  for (int i = 0; i < 3; ++i) {
    star.color = colours[i];
    m.parti.push_back(particles(nullptr, "Win" + std::to_string(i + 1), {xs[i], 1.5f, 0}, star));
  }
}

}  // namespace

void buildMiningScene(const SceneSetup& setup) {
  SceneParts parts = buildCommon(setup);
  parts.camera->setPosition(kCamera);

  auto* m = parts.camera->addComponent<MiningMain>();
  m->load = parts.curtain;
  buildRockPhase(*m);
  buildMudPhase(*m);
  buildFinale(*m);
}

}  // namespace hh
