#include "scenes/site_scene.h"

#include <algorithm>
#include <string>

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "minigames/site/for_bgs.h"
#include "minigames/site/for_house.h"
#include "minigames/site/machines.h"
#include "minigames/site/work_drag.h"
#include "minigames/site/working_main.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

using namespace site;

// The quarry's loads hang from this point, so that their landing spot, local (-1.9, 5), lies on
// the bed of truck 1 parked at x = 0.
constexpr Vec3 kLoadsOrigin{1.35f, -4.6f, 0};
constexpr Vec3 kSandAt{-5.4f, -1.0f, 0};
constexpr Vec3 kStonesAt{6.3f, -1.0f, 0};
// The cement lands at local (-5.5, 6.25): the drum's hopper of truck 5 parked at x = 0.
constexpr Vec3 kCementOrigin{3.5f, -5.0f, 0};
constexpr Vec3 kCementAt{5.6f, -1.0f, 0};
constexpr Vec3 kCementLanding = kCementOrigin + Vec3{-5.5f, 6.25f, 0};
constexpr Vec3 kMainBtn{-7.0f, -3.25f, 0};
constexpr float kMainBtnRadius = 1.0f;
constexpr Vec3 kSoil{-2.4f, -0.45f, 0};
// The foot of the house, just behind the road.
constexpr Vec3 kHouseFoot{3.6f, -1.55f, 0};
constexpr float kRoadY = -1.85f;
// The backgrounds of the site and the quarry; the quarry's cliffs draw just above them.
constexpr int kBackgroundOrder = -50;
constexpr float kOffLeft = -20;

struct Pieces {
  const char* sprite;
  float x, y;
};
constexpr Pieces kHousePieces[8][9] = {
#include "scenes/site_houses.inc"
};

int pieceCount(int h) {
  int n = 0;
  while (n < 9 && kHousePieces[h][n].sprite) ++n;
  return n;
}

// The main work button: a press runs the next phase.
class WorkButton : public Component {
 public:
  Ref<WorkingMain> main;
  void onPointerDown() override {
    if (GameManager::Instance()->ForPause) return;
    if (WorkingMain* w = main.get()) w->MainWorkingBtn();
  }
};

// A mask that trails behind the dump truck while its road layer is poured: everything left of
// the truck's tail is revealed, so the sand or the stones appear where the truck has passed.
class PourTrail : public Component {
 public:
  ObjectRef truck;
  float tail = -2.2f;
  void lateUpdate() override {
    GameObject* t = truck.get();
    auto* mask = gameObject()->getComponent<SpriteMask>();
    if (!mask) return;
    const bool on = t && t->activeInHierarchy();
    mask->setEnabled(on);
    if (!on) return;
    const float half = mask->size.x * 0.5f;
    const Vec3 p = gameObject()->position();
    gameObject()->setPosition({t->position().x + tail - half, p.y, 0});
  }
};

// The mask that takes the soil away as truck 0 pushes into it: its right edge keeps to the
// truck's blade, up to where it rests, so the heap loses only what the truck has reached.
class BladeMask : public Component {
 public:
  ObjectRef truck;
  // The blade's reach in front of the truck's position, and the mask's right edge at its rest.
  float blade = 2.6f;
  float restRight = 0;
  // Shown in the middle of a frame, it takes its place at once.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override {
    GameObject* t = truck.get();
    auto* mask = gameObject()->getComponent<SpriteMask>();
    if (!t || !mask) return;
    const float right = std::min(restRight, t->position().x + blade);
    const Vec3 p = gameObject()->position();
    gameObject()->setPosition({right - mask->size.x * 0.5f, p.y, p.z});
  }
};

// Dirt, sand or stones thrown out while a truck works.
ParticleDef dirtLike(Vec3 at, Color c, float direction, int order) {
  return {.sprite = "fx/particle_dot",
          .position = at,
          .color = c,
          .rate = 30,
          .looping = true,
          .duration = 1,
          .speed = {1.5f, 3.5f},
          .lifetime = 0.8f,
          .direction = direction,
          .spread = 60,
          .gravity = {0, -6},
          .size = {0.3f, 0.12f},
          .order = order};
}

constexpr Color kMud{0.66f, 0.42f, 0.24f, 1};

void setMask(GameObject* o, MaskInteraction m) {
  if (auto* r = o->getComponent<SpriteRenderer>()) r->maskInteraction = m;
}

// Truck 0: the yellow dump truck that clears the soil heap.
GameObject* buildTruck0(WorkingMain& m) {
  GameObject* t = createObject("Truck1");
  t->setPosition({kOffLeft, kTruckY, 0});
  const Vehicle v = buildVehicle({.layout = "trucks/truck1",
                                  .name = "Look",
                                  .parent = t,
                                  .position = {0, -0.13f, 0},
                                  .looks = {{.name = "Body", .sprite = "trucks/truck1_body_park"}},
                                  .control = false});
  auto* tc = t->addComponent<TruckControl>();
  for (GameObject* w : v.wheels) tc->Tyres.push_back(w);
  m.mud1 = makeParticles(t, "Mud1", dirtLike({-2.2f, -1.2f, 0}, kMud, 150, 15));
  t->setActive(false);
  return t;
}

// One look of truck 1: chassis, cab and fenders of the green truck, with its own wheels.
GameObject* truck1Look(GameObject* t, const char* name, bool driving,
                       std::vector<ObjectRef>& wheels) {
  GameObject* look = createObject(name, t);
  look->setLocalPosition({0, -0.08f, 0});
  makeSprite(look, "Chassis",
             {.sprite = "trucks/truck2_chassis", .position = {0.31f, -0.43f, 0}, .order = 11});
  makeSprite(look, "Cab",
             {.sprite = "trucks/truck2_cab", .position = {1.74f, 0.22f, 0}, .order = 12});
  makeSprite(look, "Fenders",
             {.sprite = "trucks/truck2_fenders", .position = {0.18f, -0.35f, 0}, .order = 13});
  if (driving)
    makeSprite(look, "SpeedLines",
               {.sprite = "site/speed_lines", .position = {-2.85f, 0.1f, 0}, .order = 11});
  const Vehicle v =
      buildVehicle({.layout = "trucks/truck2", .into = look, .wheelOrder = 14, .control = false});
  for (GameObject* w : v.wheels) wheels.push_back(w);
  return look;
}

// Truck 1: the dump truck. The controller reads its children by index, so their order matters:
// 0 the standing look (Tyres), 1 the tipping body, 2 the ram, 3 the ladder, 4 the driving look
// (Tyres2).
GameObject* buildTruck1(WorkingMain& m) {
  GameObject* t = createObject("Truck2");
  t->setPosition({kOffLeft, kTruckY, 0});
  auto* tc = t->addComponent<TruckControl>();
  truck1Look(t, "Standing", false, tc->Tyres);

  // The body tips about its rear hinge.
  GameObject* body = createObject("TippingBody", t);
  body->setLocalPosition({-1.9f, -0.15f, 0});
  makeSprite(body, "Bed", {.sprite = "site/dump_body", .position = {1.35f, 0.5f, 0}, .order = 11});
  m.truck2back = body;

  GameObject* ram =
      makeSprite(t, "Ram", {.sprite = "site/ram", .position = {0.55f, 0.24f, 0}, .order = 9});
  m.jack2 = ram;

  GameObject* ladder = makeSprite(
      t, "Ladder", {.sprite = "site/ladder", .position = {0.82f, 0.45f, 0}, .order = 12});
  auto* la = ladder->addComponent<Animator>();
  la->states = {animState(
      "shake", 0.3f, true,
      {animTrack("", AnimProperty::Rotation, {{0, 0, {}}, {0.15f, 4, {}}, {0.3f, 0, {}}})})};
  la->setEnabled(false);
  m.ladder = ladder;

  truck1Look(t, "Driving", true, tc->Tyres2)->setActive(false);

  // The loads it carries sit in the bed, drawn behind its walls.
  GameObject* sandLoad = makeSprite(
      t, "SandLoad", {.sprite = "site/sand_load", .position = {-0.55f, 0.95f, 0}, .order = 10});
  sandLoad->setActive(false);
  m.sandtruck = sandLoad;
  GameObject* rockLoad = makeSprite(
      t, "StoneLoad", {.sprite = "site/stone_load", .position = {-0.55f, 0.95f, 0}, .order = 10});
  rockLoad->setLocalScale({0, 0, 1});
  m.rocktruck = rockLoad;

  m.sandparti =
      makeParticles(t, "SandPour", dirtLike({-2.1f, 0.3f, 0}, {0.95f, 0.77f, 0.42f, 1}, 250, 16));
  m.rockparti =
      makeParticles(t, "StonePour", dirtLike({-2.1f, 0.3f, 0}, {0.55f, 0.6f, 0.67f, 1}, 250, 16));
  m.mud2 = makeParticles(t, "Mud2", dirtLike({-2.3f, -1.25f, 0}, kMud, 150, 15));

  // What the loads touch when they are dragged onto the bed.
  auto* box = t->addComponent<BoxCollider2D>();
  box->size = {3.0f, 1.9f};
  box->offset = {-0.5f, 0.7f};
  box->isTrigger = true;
  t->setActive(false);
  return t;
}

WorkDrag* load(GameObject* parent, const char* name, const char* sprite, Vec3 world, Vec2 box,
               Collider2D* target) {
  GameObject* o = makeSprite(
      parent, name, {.sprite = sprite, .position = world - parent->position(), .order = 20});
  auto* c = o->addComponent<BoxCollider2D>();
  c->size = box;
  c->setEnabled(false);
  auto* d = o->addComponent<WorkDrag>();
  d->ToCollide = target;
  return d;
}

void buildQuarry(WorkingMain& m, GameObject* truck1, SiteRig& rig) {
  GameObject* q = createObject("Quarry");
  makeSprite(q, "Cliffs",
             {.sprite = "site/quarry", .position = {0, 1.1f, 0}, .order = kBackgroundOrder + 5});
  q->setActive(false);
  m.BG2 = q;
  rig.quarry = q;
  m.planks = makeSprite(
      nullptr, "Planks",
      {.sprite = "site/planks", .position = {-7.4f, -0.95f, 0}, .order = -10, .scale = 0.7f});
  m.planks->setActive(false);

  auto* target = truck1->getComponent<Collider2D>();
  GameObject* loads = createObject("QuarryLoads", q);
  loads->setPosition(kLoadsOrigin);
  WorkDrag* sand = load(loads, "sand", "site/sand_heap", kSandAt, {2.3f, 1.3f}, target);
  WorkDrag* stones = load(loads, "stones", "site/stone_heap", kStonesAt, {2.1f, 1.2f}, target);
  sand->gameObject()->setActive(false);
  stones->gameObject()->setActive(false);
  m.sand = sand->gameObject();
  m.rocks = stones->gameObject();

  // While a load is held a hand bobs over the bed; while it rests, one pointer serves both loads,
  // gliding from the sand (then the stones) to the bed.
  GameObject* bed = makeHandHint(truck1, "BedHint", {});
  bed->setLocalPosition({-0.55f, 0.8f, 0});
  GameObject* hint = makeHint("LoadHint", {.at = kSandAt + Vec3{0, -0.3f, 0}, .target = bed});
  m.indisand = hint;
  sand->indi1 = hint;
  stones->indi1 = hint;
  sand->indi2 = bed;
  stones->indi2 = bed;

  GameObject* spot = createObject("CementSpot", q);
  spot->setPosition(kCementOrigin);
  WorkDrag* cement = load(spot, "Cement", "site/cement_sack", kCementAt, {1.3f, 1.5f}, nullptr);
  rig.cement = cement->gameObject();
  rig.cementHint =
      makeHint("CementHint", {.at = kCementAt + Vec3{0, -0.2f, 0}, .targetAt = kCementLanding});
  cement->indi1 = rig.cementHint;
  m.inditruck = makeHint("TruckHint", {.at = {-2.0f, 1.3f, 0}, .targetAt = kCementLanding});
  rig.inditruck = m.inditruck;
}

void buildGround() {
  makeSprite(nullptr, "Ground", {.sprite = "site/ground", .position = {0, -3.3f, 0}, .order = -30});
}

// Clouds over the backgrounds at the site and at the quarry, low enough that the tallest stays
// clear of the banner; on the site, traffic on a far road across the grass behind the road works,
// drawn behind everything but the backgrounds.
void buildAmbience(GameObject* site) {
  addClouds({.position = {0, -1.9f, 0}, .order = kBackgroundOrder + 6});
  addTraffic(
      {.parent = site, .position = {0, -1.3f, 0}, .scale = 0.5f, .order = kBackgroundOrder + 1});
}

void buildBackgrounds(WorkingMain& m, GameObject* site) {
  GameObject* o = createObject("Backgrounds", site);
  auto* b = o->addComponent<ForBgs>();
  // One background per map value of GameManager.BG, each with its two variants as children.
  static const char* kBgs[3] = {"Meadow", "Town", "Mountains"};
  for (int i = 0; i < 3; ++i) {
    GameObject* bg = createObject(kBgs[i], o);
    for (int v = 0; v < 2; ++v) {
      const std::string id = "site/bg" + std::to_string(i) + (v ? "_b" : "_a");
      makeSprite(bg, std::string(kBgs[i]) + (v ? "B" : "A"),
                 {.sprite = id, .position = {0, 1.1f, 0}, .order = kBackgroundOrder})
          ->setActive(false);
    }
    bg->setActive(false);
    b->Bgs.push_back(bg);
  }
  GameObject* rain = createObject("Rain");
  ParticleDef drops{.sprite = "site/rain_drop",
                    .color = {0.75f, 0.88f, 1, 0.8f},
                    .rate = 14,
                    .looping = true,
                    .playOnAwake = true,
                    .duration = 1,
                    .speed = {9, 11},
                    .lifetime = 1.1f,
                    .direction = -100,
                    .size = {0.3f, 0.3f},
                    .layer = "drag",
                    .order = 40};
  // Drops fall from a row of emitters across the top of the view.
  for (int i = 0; i < 7; ++i) {
    drops.position = {-9 + 3 * float(i), 5.5f, 0};
    makeParticles(rain, "Drops" + std::to_string(i), drops);
  }
  rain->setActive(false);
  b->Rain = rain;
  m.backgrounds = b;
}

void buildRoad(WorkingMain& m, GameObject* site, SiteRig& rig, GameObject* dumpTruck) {
  // Children 0 and 1 are the layer's two halves (unmasked once the load is tipped); child 2 the
  // trail that shows it while it is poured.
  auto lane = [&](const char* name, const char* sprite, int order) {
    GameObject* g = createObject(name, site);
    for (int i = 0; i < 2; ++i) {
      GameObject* c = makeSprite(
          g, std::string(name) + std::to_string(i),
          {.sprite = sprite, .position = {-5 + 10 * float(i), kRoadY, 0}, .order = order});
      setMask(c, MaskInteraction::VisibleInsideMask);
    }
    GameObject* trail = createObject(std::string(name) + "Trail", g);
    trail->setPosition({-40, kRoadY, 0});
    auto* mask = trail->addComponent<SpriteMask>();
    mask->sprite = "ui/white";
    mask->size = {40, 1};
    trail->addComponent<PourTrail>()->truck = dumpTruck;
    g->setActive(false);
    return g;
  };
  m.sandroad = lane("SandRoad", "site/sand_layer", -22);
  m.rocksroad = lane("StoneRoad", "site/gravel_layer", -21);
  GameObject* road = makeSprite(site, "MainRoad",
                                {.sprite = "site/road", .position = {0, kRoadY, 0}, .order = -19});
  setMask(road, MaskInteraction::VisibleInsideMask);
  road->setActive(false);
  m.mainRoad = road;
  rig.road = road;
}

void buildWorkArea(WorkingMain& m, GameObject* site, SiteRig& rig, GameObject* truck0) {
  GameObject* area = createObject("WorkArea", site);
  m.working = area;
  // Cleared ground that shows where the site's masks have passed, and whole from truck 2 on.
  const float xs[6] = {-7.5f, -5.0f, -2.2f, 0.6f, 3.4f, 6.2f};
  for (int i = 0; i < 6; ++i) {
    GameObject* p =
        makeSprite(area, "Cleared" + std::to_string(i),
                   {.sprite = "site/cleared_patch", .position = {xs[i], -1.7f, 0}, .order = -23});
    setMask(p, MaskInteraction::VisibleInsideMask);
    m.items.push_back(p);
    rig.maskItems.push_back(p);
  }
  GameObject* pit = createObject("Digged", area);
  pit->setPosition(kPit);
  pit->setLocalScale({1, 0, 1});
  GameObject* hole = makeSprite(pit, "Hole", {.sprite = "site/pit", .order = -24});
  hole->getComponent<SpriteRenderer>()->setEnabled(false);
  m.Digged = pit;
  rig.digged = pit;

  GameObject* rails = createObject("Rails", site);
  for (int i = 0; i < 4; ++i)
    makeSprite(rails, "Rail" + std::to_string(i),
               {.sprite = "site/rail", .position = {kRailX[size_t(i)], kRailY, 0}, .order = -18})
        ->setActive(false);
  rails->setActive(false);
  m.Rails = rails;
  rig.rails = rails;

  GameObject* props = createObject("SiteProps", site);
  makeSprite(
      props, "Planks",
      {.sprite = "site/planks", .position = {-8.2f, -0.75f, 0}, .order = -26, .scale = 0.7f});
  m.Trucks2 = props;

  GameObject* soil =
      makeSprite(site, "Soil", {.sprite = "site/soil_heap", .position = kSoil, .order = -12});
  setMask(soil, MaskInteraction::VisibleOutsideMask);
  m.Soil = soil;
  GameObject* mask = createObject("MaskSoil", site);
  mask->setPosition({-6.4f, -0.6f, 0});
  auto* sm = mask->addComponent<SpriteMask>();
  sm->sprite = "ui/white";
  sm->size = {5.6f, 2.6f};
  auto* blade = mask->addComponent<BladeMask>();
  blade->truck = truck0;
  blade->restRight = -6.4f + 5.6f * 0.5f;
  mask->setActive(false);
  m.MaskSoil = mask;
  m.dirtparti =
      makeParticles(site, "Dirt", dirtLike(kSoil + Vec3{-1.2f, -0.4f, 0}, kMud, 110, -11));
}

// The house truck faces left (mirrored); its children by index: 0 the resting look, 1 the load
// of house pieces, 2 the driving look.
GameObject* buildHouseTruck(WorkingMain& m, GameObject* site, GameObject* btn) {
  GameObject* t = createObject("HouseTruck");
  t->setPosition({kOffLeft, kTruckY, 0});
  t->setLocalScale({-1, 1, 1});
  auto* tc = t->addComponent<TruckControl>();
  auto look = [&](const char* name, const char* sprite, bool withWheels) {
    const Vehicle v = buildVehicle({.layout = "trucks/truck4",
                                    .name = name,
                                    .parent = t,
                                    .position = {0, -0.07f, 0},
                                    .looks = {{.name = "Body", .sprite = sprite}},
                                    .control = false});
    if (withWheels)
      for (GameObject* w : v.wheels) tc->Tyres.push_back(w);
    return v.object;
  };
  look("Resting", "trucks/truck4_body_park", false);

  GameObject* loadObj = createObject("HouseLoad", t);
  // Undo the truck's mirror, so the pieces are not drawn back to front.
  loadObj->setLocalScale({-1, 1, 1});
  loadObj->setLocalPosition({-0.7f, 0.55f, 0});
  auto* fh = loadObj->addComponent<ForHouse>();
  fh->btn = btn;

  GameObject* outlines = createObject("ShadowHouses", site);
  outlines->setPosition(kHouseFoot);
  for (int h = 0; h < 8; ++h) {
    const std::string name = "house" + std::to_string(h + 1);
    GameObject* pieces = createObject(name, loadObj);
    GameObject* shadow = createObject(name, outlines);
    const int n = pieceCount(h);
    for (int k = 0; k < n; ++k) {
      const Pieces& p = kHousePieces[h][k];
      const std::string pn = std::string(p.sprite).substr(std::string(p.sprite).find('_') + 1);
      GameObject* piece =
          makeSprite(pieces, pn,
                     {.sprite = p.sprite,
                      .position = {-0.9f + 1.8f * float(k) / float(n), 0.15f * float(k % 2), 0},
                      .order = 14 + k});
      piece->setLocalScale({0.5f, 0.5f, 1});
      makeSprite(shadow, pn,
                 {.sprite = p.sprite,
                  .position = {p.x, p.y, 0},
                  .tint = {0.55f, 0.62f, 0.75f, 0.35f},
                  .order = -8 + k});
    }
    pieces->setActive(false);
    shadow->setActive(false);
    fh->Houses.push_back(pieces);
    fh->ShadowHouses.push_back(shadow);
  }
  m.ShadowHosues = outlines;
  fh->clouds = makeParticles(outlines, "HouseClouds",
                             {.sprite = "fx/smoke",
                              .position = {0, 1.5f, 0},
                              .burst = 16,
                              .duration = 0.3f,
                              .speed = {1, 2.5f},
                              .lifetime = 1.2f,
                              .spread = 360,
                              .size = {0.6f, 1.1f},
                              .order = 30});

  look("Driving", "trucks/truck4_body_drive", true)->setActive(false);
  t->setActive(false);
  m.truckhouse = t;
  return t;
}

// The train of the finale: child 0 running, child 1 halted.
void buildTrain(WorkingMain& m) {
  GameObject* t = createObject("Train");
  // The wheels run on the rails' top.
  t->setPosition({kOffLeft, standingY("train/train_engine", kRailY + 0.2f), 0});
  auto* tc = t->addComponent<TruckControl>();
  for (int v = 0; v < 2; ++v) {
    GameObject* look = createObject(v ? "Halted" : "Running", t);
    const Vehicle engine =
        buildVehicle({.layout = "train/train_engine",
                      .into = look,
                      .looks = {{.name = "Engine", .sprite = "train/train_engine", .order = 20}},
                      .wheelOrder = 21,
                      .control = false});
    const Vehicle wagon =
        buildVehicle({.layout = "train/train_wagon",
                      .name = "Wagon",
                      .parent = look,
                      .position = {-4.4f, -0.3f, 0},
                      .looks = {{.name = "Body", .sprite = "train/train_wagon", .order = 20}},
                      .wheelOrder = 21,
                      .control = false});
    if (!v)
      for (const Vehicle* part : {&engine, &wagon})
        for (GameObject* w : part->wheels) tc->Tyres.push_back(w);
    if (!v)
      makeParticles(look, "Smoke",
                    {.sprite = "fx/smoke",
                     .position = {1.1f, 1.7f, 0},
                     .rate = 6,
                     .looping = true,
                     .playOnAwake = true,
                     .duration = 1,
                     .speed = {1, 1.6f},
                     .lifetime = 1.5f,
                     .spread = 20,
                     .size = {0.4f, 0.9f},
                     .order = 22});
    look->setActive(v == 0);
  }
  t->setActive(false);
  m.train = t;
}

GameObject* buildMainButton(WorkingMain& m) {
  GameObject* b = makeSprite(nullptr, "MainBtn",
                             {.sprite = "site/work_button", .position = kMainBtn, .order = 100});
  b->addComponent<CircleCollider2D>()->radius = kMainBtnRadius;
  b->addComponent<WorkButton>()->main = &m;
  auto* a = b->addComponent<Animator>();
  a->states = {animState(
      "pulse", 1.0f, true,
      {animTrack("", AnimProperty::ScaleX, {{0, 1, {}}, {0.5f, 1.08f, {}}, {1, 1, {}}}),
       animTrack("", AnimProperty::ScaleY, {{0, 1, {}}, {0.5f, 1.08f, {}}, {1, 1, {}}})})};
  GameObject* hint = makeHandHint(b, "MainBtnHint", {});
  hint->setLocalPosition({0.35f, -0.25f, 0});
  hint->setActive(true);
  b->setActive(false);
  m.MainBtn = b;
  return b;
}

void buildAdPopup(WorkingMain& m, GameObject* canvas) {
  GameObject* popup = createObject("Adpopup", canvas);
  auto* r = popup->addComponent<UIRect>();
  r->size = {0, 0};
  r->stretch = {1, 1};
  makeImage(popup, "Dim",
            {.size = {0, 0}, .sprite = "", .tint = {0, 0, 0, 0.45f}, .stretch = {1, 1}});
  makeImage(popup, "Panel", {.size = {900, 600}, .sprite = "ui/pause_panel"});
  Ref<WorkingMain> ref(&m);
  makeButton(popup, "AdCloseButton",
             {.position = {400, 260}, .size = {150, 150}, .sprite = "ui/btn_close"}, [ref] {
               if (WorkingMain* w = ref.get()) w->AdPopupClose();
             });
  popup->setActive(false);
  m.Adpopup = popup;
}

}  // namespace

void buildSiteScene(const SceneSetup& setup) {
  SceneParts parts = buildCommon(setup);
  parts.camera->setPosition(kSiteCamera);

  auto* m = parts.camera->addComponent<WorkingMain>();
  m->loading = parts.curtain;
  SiteRig rig;
  rig.main = m;

  buildGround();
  GameObject* site = createObject("Site");
  m->BG1 = site;
  rig.site = site;
  buildBackgrounds(*m, site);
  buildAmbience(site);
  GameObject* btn = buildMainButton(*m);
  rig.mainBtn = btn;
  GameObject* t0 = buildTruck0(*m);
  GameObject* t1 = buildTruck1(*m);

  buildRoad(*m, site, rig, t1);
  buildWorkArea(*m, site, rig, t0);

  buildQuarry(*m, t1, rig);
  buildHouseTruck(*m, site, btn);
  buildTrain(*m);

  // The machines stay at the root in every job: the mixer starts at the quarry while the site
  // group is hidden, and the rail layer drives on the road, so it lays its rails at the height
  // where the later jobs find the site's rails (kRailY), though the rail job lowers Trucks2.
  const std::array<GameObject*, 4> machines = buildSiteMachines(rig);
  m->trucks = {t0, t1};
  for (GameObject* t : machines) m->trucks.push_back(t);

  // The cement is dragged onto truck 5: its collider, or a trigger over its drum.
  if (GameObject* t5 = machines[3]) {
    auto* target = t5->getComponent<Collider2D>();
    if (!target) {
      auto* box = t5->addComponent<BoxCollider2D>();
      box->size = {3.0f, 2.0f};
      box->offset = {-0.5f, 0.8f};
      box->isTrigger = true;
      target = box;
    }
    if (auto* d = rig.cement->getComponent<WorkDrag>()) {
      d->ToCollide = target;
      GameObject* hint = makeHandHint(t5, "DrumHint", {});
      hint->setLocalPosition({-2.0f, 1.4f, 0});
      d->indi2 = hint;
    }
  }
  // The soil heap is job 0's and the cement sack job 5's; other visits find them gone.
  const int chosen = GameManager::Instance()->TruckChoosed;
  m->Soil->setActive(chosen == 0);
  rig.cement->setActive(chosen == 5);

  m->win1 = makeParticles(nullptr, "Win1", confetti({-3, 2.5f, 0}));
  m->win2 = makeParticles(nullptr, "Win2", confetti({3, 2.5f, 0}, {0.36f, 0.79f, 0.32f, 1}));
  buildAdPopup(*m, parts.ui);
}

}  // namespace hh
