#include <algorithm>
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
constexpr Vec3 kRockShovelHome{7, -4.1f, 0};
constexpr Vec3 kMudShovelHome{-8.3f, -2.25f, 0};
// Group positions in kGroups are measured from this point.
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
// The holes and heaps start below full size, the heaps at 0.15 being far smaller than the holes.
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
    // Far enough from the settings button that the field grown to its largest keeps it clear.
    {{4.4f, 1.0f}, {{{-0.5f, 0}, 1.5f, 2}, {{0.6f, 0.4f}, 1, 3}}},
};
// One radius serves all the rocks; a rock's own scale is set on its object instead.
constexpr float kRockRadius = 0.5f;

// The mine's effects draw over the scenery and its tools.
ParticleDef overTools(ParticleDef d) {
  // The closing cover shares this layer at order 90, so it hides these effects when it is shown.
  d.layer = "drag";
  d.order = 70;
  return d;
}

// One spray that gravity pulls down. It sets a burst but neither a rate nor looping, unlike the
// clods of the digging phase.
ParticleDef chips() {
  return overTools({.sprite = "mining/chip",
                    .burst = 10,
                    .speed = {2.5f, 4.5f},
                    .lifetime = 0.6f,
                    .spread = 160,
                    .gravity = {0, -9},
                    .size = {0.22f, 0.12f}});
}

// The rocks use this as it is; the digging spots take a copy and turn it into a steady cloud.
ParticleDef dust(Color c) {
  return overTools({.sprite = "fx/smoke",
                    .color = c,
                    .burst = 8,
                    .speed = {0.6f, 1.4f},
                    .lifetime = 0.9f,
                    .spread = 360,
                    .size = {0.4f, 0.9f}});
}

// A tool that leans back and forth while it works and stands still at rest.
Animator* toolAnimator(GameObject* tool, const char* idle, const char* work, float degrees) {
  auto* a = tool->addComponent<Animator>();
  // The idle state keys the rotation to 0 instead of leaving it out, so a tool stopped in mid
  // swing is brought upright. The work state begins and ends at 0 and so repeats without a jump:
  // with 12 degrees it leans to 12 at 0.1 s, to -12 at 0.3 s and is back at 0.4 s.
  a->states = {
      animState(idle, 1, true, {animTrack("", AnimProperty::Rotation, {{0, 0, {}}, {1, 0, {}}})}),
      animState(
          work, 0.4f, true,
          {animTrack("", AnimProperty::Rotation,
                     {{0, 0, {}}, {0.1f, degrees, {}}, {0.3f, -degrees, {}}, {0.4f, 0, {}}})})};
  return a;
}

// The shovel is made without a parent, so it does not belong to the scenery of its phase and has
// to be shown or hidden on its own. Callers rely on the paintdrag added here when they attach the
// hint.
GameObject* buildShovel(std::string name, const std::string& sprite, Vec3 home, float scale,
                        Vec2 box, Vec2 offset) {
  GameObject* s = makeSprite(nullptr, std::move(name),
                             {.sprite = sprite, .position = home, .order = 40, .scale = scale});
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
  // The hints for rocks and digging spots are not switched on in this way; a shovel's hint is to
  // be seen from the start.
  hint->setActive(true);
  return hint;
}

void buildRockPhase(MiningMain& m) {
  GameObject* scenery = createObject("Quarry");
  makeSprite(scenery, "QuarryWall",
             {.sprite = "mining/quarry_bg", .position = kCamera, .order = -20});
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
                                 {.sprite = "mining/rock" + std::to_string(r.look),
                                  .position = {r.at.x, r.at.y, 0},
                                  .order = 10 + int(i),
                                  .scale = r.scale});
      o->setTag("cross");
      auto* c = o->addComponent<CircleCollider2D>();
      c->radius = kRockRadius;
      c->isTrigger = true;
      o->addComponent<rock>()->ro = ro;
      ro->rocks.push_back(o);
    }
    ro->parti = makeParticles(group, "Dust", dust({0.85f, 0.8f, 0.72f, 0.9f}));
    // The hand points up at the group from just below its lowest rock, so it hides none of
    // them; it grows and moves with the field.
    float bottom = 0;
    for (const RockDef& r : def.rocks) {
      const SpriteInfo* art = Sprites::find("mining/rock" + std::to_string(r.look));
      bottom = std::min(bottom, r.at.y - (art ? art->height : 1.0f) * 0.5f * r.scale);
    }
    // The hand's top lies this far above its fingertip.
    const SpriteInfo* hand = Sprites::find("ui/hand_hint");
    const float overTip = (hand ? hand->height * 0.5f : 1.0f) - handTip().y;
    ro->indi = makeHandHint(group, "RockHint" + gn, {});
    ro->indi->setLocalPosition({0, bottom - overTip - 0.05f, 0});
    m.indications.push_back(ro);
  }

  GameObject* shovel = buildShovel("Shovel", "mining/shovel", kRockShovelHome, kRockShovelScale,
                                   kRockShovelBox, kRockShovelBoxOffset);
  toolAnimator(shovel, "shovelidle", "shovelwork", 12);
  shovel->addComponent<MineCol>()->parti = makeParticles(nullptr, "Chips", chips());
  GameObject* hint = shovelHint(scenery, "ShovelHint", kRockShovelHome + Vec3{0, 1.05f, 0});
  shovel->getComponent<paintdrag>()->indi = hint;
  m.Shovel = shovel;
}

GameObject* buildSpot(GameObject* parent, const char* name, Vec3 at) {
  makeSprite(parent, std::string(name) + "Mark",
             {.sprite = "mining/dig_mark", .position = at, .order = 1});
  GameObject* spot = makeSprite(
      parent, name,
      {.sprite = "mining/dig_hole", .position = at, .order = 2, .scale = kSpotStartScale});
  // Just the picture is switched off. The object stays active, and its collider with it, while the
  // mark below shows where to dig.
  spot->getComponent<SpriteRenderer>()->setEnabled(false);
  auto* c = spot->addComponent<CircleCollider2D>();
  c->radius = kSpotRadius;
  c->isTrigger = true;
  return spot;
}

// Names ending in 1 or 11 belong to the first spot and those ending in 2 or 22 to the second;
// mixing them would play effects at the wrong hole.
void buildMudPhase(MiningMain& m) {
  GameObject* scenery = createObject("DigField");
  makeSprite(scenery, "Field", {.sprite = "mining/dig_bg", .position = kCamera, .order = -20});
  m.Digging = scenery;
  m.dig1 = buildSpot(scenery, "dig1", kDigSpot1);
  m.dig2 = buildSpot(scenery, "dig2", kDigSpot2);
  m.mud1 = makeSprite(
      scenery, "Mud1",
      {.sprite = "mining/mud_heap", .position = kMudHeap1, .order = 3, .scale = kHeapStartScale});
  m.mud2 = makeSprite(
      scenery, "Mud2",
      {.sprite = "mining/mud_heap", .position = kMudHeap2, .order = 3, .scale = kHeapStartScale});
  m.mudindi1 = makeHandHint(scenery, "DigHint1", kDigSpot1);
  m.mudindi2 = makeHandHint(scenery, "DigHint2", kDigSpot2);

  // Clods fly out of each spot toward the other side while it is dug, in a cloud of dust.
  auto clods = [](Vec3 at, float direction) {
    return overTools({.sprite = "mining/clod",
                      .position = at,
                      .burst = 4,
                      .rate = 14,
                      .looping = true,
                      .speed = {2.5f, 4},
                      .lifetime = 0.6f,
                      .direction = direction,
                      .spread = 60,
                      .gravity = {0, -9},
                      .size = {0.22f, 0.16f}});
  };
  // One definition serves both spots, so its position has to be set before each makeParticles call
  // that uses it.
  ParticleDef puff = dust({0.9f, 0.75f, 0.6f, 0.8f});
  puff.looping = true;
  puff.rate = 6;
  m.parti1 = makeParticles(scenery, "DigClods1", clods(kDigSpot1, 70));
  puff.position = kDigSpot1;
  m.parti11 = makeParticles(scenery, "DigDust1", puff);
  m.parti2 = makeParticles(scenery, "DigClods2", clods(kDigSpot2, 110));
  puff.position = kDigSpot2;
  m.parti22 = makeParticles(scenery, "DigDust2", puff);

  GameObject* shovel = buildShovel("shovel2", "mining/shovel2", kMudShovelHome, 1, kMudShovelBox,
                                   kMudShovelBoxOffset);
  toolAnimator(shovel, "shovelidle2", "shovelwork2", 8);
  // The offset puts the hint at -7.9, -1.3, up and to the right of the shovel's home.
  GameObject* hint = shovelHint(scenery, "Shovel2Hint", kMudShovelHome + Vec3{0.6f, 0.95f, 0});
  shovel->getComponent<paintdrag>()->indi = hint;
  m.Shovel2 = shovel;
}

void buildFinale(MiningMain& m) {
  m.backimg =
      makeSprite(nullptr, "Cover",
                 {.sprite = "mining/cover", .position = kCamera, .layer = "drag", .order = 90});
  m.backimg->setActive(false);
  const Color colours[3] = {kGold, {0.36f, 0.79f, 0.32f, 1}, {0.3f, 0.71f, 0.96f, 1}};
  // Spaced 4.6 apart around the camera's x of -0.4, so the three bursts are spread evenly over the
  // view.
  const float xs[3] = {-5, -0.4f, 4.2f};
  for (int i = 0; i < 3; ++i)
    m.parti.push_back(makeParticles(nullptr, "Win" + std::to_string(i + 1),
                                    confetti({xs[i], 1.5f, 0}, colours[i])));
}

}  // namespace

void buildMiningScene(const SceneSetup& setup) {
  SceneParts parts = buildCommon(setup);
  // The backgrounds and the cover are placed at this same point, which keeps them centred in the
  // view.
  parts.camera->setPosition(kCamera);

  auto* m = parts.camera->addComponent<MiningMain>();
  m->load = parts.curtain;
  buildRockPhase(*m);
  buildMudPhase(*m);
  buildFinale(*m);
}

}  // namespace hh
