#include <string>
#include <vector>

#include "components/hint_gate.h"
#include "components/truck_control.h"
#include "core/loading.h"
#include "minigames/truck/fuel_drag.h"
#include "minigames/truck/grey_color.h"
#include "minigames/truck/rust_drag.h"
#include "minigames/truck/rust_main.h"
#include "minigames/truck/rust_remove.h"
#include "minigames/truck/temp_particol.h"
#include "minigames/truck/washcol.h"
#include "minigames/truck/washing.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// The bay floor; wheels stand on it.
constexpr float kFloorY = -1.6f;
// Fingertip of ui/hand_hint from its centre.
// Where the tools wait off screen before they slide in.
constexpr Vec3 kFoamerStart{16, 1.32f, 0};
constexpr Vec3 kBrushStart{-14, 0, 0};
constexpr Vec3 kSprayerStart{16, 0, 0};
constexpr Vec3 kGrinderStart{14, -3, 0};
constexpr Vec3 kPaintGunStart{16, -3, 0};
constexpr float kDriverStartX = -11;

struct TruckArt {
  float y;  // body centre above the floor that puts the wheels on it
  float wheel;
  int wheels;
  Vec2 at[3];
  Vec2 cab;
  // Rust and primer patches of the rust scene.
  int rust, grey;
};
constexpr TruckArt kTrucks[6] = {
    {1.26f, 1.18f, 3, {{-1.42f, -0.67f}, {-0.27f, -0.67f}, {1.63f, -0.67f}}, {1.59f, 0.27f}, 3, 2},
    {1.31f, 1.18f, 3, {{-1.37f, -0.72f}, {-0.22f, -0.72f}, {1.73f, -0.72f}}, {1.74f, 0.22f}, 2, 3},
    {1.41f, 1.18f, 3, {{-1.41f, -0.82f}, {-0.26f, -0.82f}, {1.69f, -0.82f}}, {1.72f, 0.1f}, 3, 2},
    {1.32f, 1.18f, 2, {{-1.22f, -0.73f}, {1.48f, -0.73f}, {0, 0}}, {1.4f, 0.24f}, 2, 3},
    {1.44f, 1.42f, 2, {{-1.24f, -0.73f}, {0.96f, -0.73f}, {0, 0}}, {0.435f, 0.33f}, 3, 2},
    {1.26f, 1.18f, 3, {{-1.41f, -0.67f}, {-0.26f, -0.67f}, {1.74f, -0.67f}}, {1.82f, 0.25f}, 3, 3},
};

// Wash areas: vertical strips across the body, so a brush or spray pass crosses them in turn.
constexpr float kAreaX[3] = {-1.45f, 0.05f, 1.55f};
constexpr Vec2 kAreaSize{1.45f, 1.9f};

// Patch spots on the body, kept apart so that one patch never touches another.
constexpr Vec2 kPatchSpots[6] = {{-1.65f, 0.3f},  {-0.35f, 0.3f}, {0.95f, 0.3f},
                                 {-1.3f, -0.85f}, {0.0f, -0.85f}, {1.6f, -0.85f}};
// A patch, from its spot: over 1.1 world units each way, a finger's width.
constexpr float kPatchScale = 1.4f;
constexpr Vec2 kPatchSize{0.9f, 0.8f};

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

BoxCollider2D* box(GameObject* o, Vec2 size, Vec2 offset, bool trigger, bool enabled = true) {
  auto* c = o->addComponent<BoxCollider2D>();
  c->size = size;
  c->offset = offset;
  c->isTrigger = trigger;
  c->setEnabled(enabled);
  return c;
}

// Sparkles that twinkle over the truck once it is clean; still until switched on.
GameObject* cleanLook(GameObject* truck) {
  GameObject* clean = createObject("Clean", truck);
  const Vec2 spots[3] = {{-1.3f, 0.6f}, {0.4f, 0.9f}, {1.7f, 0.2f}};
  std::vector<AnimTrack> tracks;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Sparkle" + std::to_string(i + 1);
    makeSprite(clean, name,
               {"wash/sparkle", {spots[i].x, spots[i].y, 0}, {}, {1, 1, 1, 0}, "Default", 20});
    const float s = 0.2f * float(i);
    tracks.push_back(animTrack(name, AnimProperty::Alpha,
                               {{0, 0, {}}, {0.3f + s, 1, {}}, {0.7f + s, 0, {}}, {1.2f, 0, {}}}));
  }
  auto* a = clean->addComponent<Animator>();
  a->states = {animState("shine", 1.2f, true, std::move(tracks))};
  a->setEnabled(false);
  return clean;
}

struct TruckParts {
  GameObject* truck;
  GameObject* dirt;
  GameObject* clean;
  GameObject* moving;
};

// Child 0 holds the wash areas (empty in the rust scene); the drive look covers the parked one.
TruckParts buildTruck(int i, bool rust) {
  const TruckArt& a = kTrucks[i];
  const std::string id = "trucks/truck" + std::to_string(i + 1);
  GameObject* truck = createObject("Truck" + std::to_string(i + 1));
  truck->setPosition({0, kFloorY + a.y, 0});
  GameObject* areas = createObject("Areas", truck);
  makeSprite(truck, "Park", {id + "_body_park", {}, {}, {}, "Default", 10});
  GameObject* moving = makeSprite(truck, "Drive", {id + "_body_drive", {}, {}, {}, "Default", 11});
  moving->setActive(false);
  auto* tc = truck->addComponent<TruckControl>();
  for (int w = 0; w < a.wheels; ++w)
    tc->Tyres.push_back(makeWheel(truck, w + 1, a.at[w], id + "_wheel", a.wheel));
  GameObject* dirt = makeSprite(
      truck, "Dirt", {"wash/dirt_truck" + std::to_string(i + 1), {}, {}, {}, "Default", 13});
  GameObject* clean = cleanLook(truck);

  if (!rust) {
    for (int k = 0; k < 3; ++k) {
      GameObject* area = createObject("Area" + std::to_string(k + 1), areas);
      area->setLocalPosition({kAreaX[k], 0.05f, 0});
      area->setTag("bubble");
      box(area, kAreaSize, {0, 0}, false);
      makeSprite(area, "Foam1", {"wash/foam_blob", {0, 0.45f, 0}, {}, {}, "Default", 16, 0, 0.72f});
      makeSprite(area, "Foam2",
                 {"wash/foam_blob", {0.05f, -0.4f, 0}, {}, {}, "Default", 16, 0, 0.66f});
      area->addComponent<Washcol>();
    }
  } else {
    dirt->setActive(false);
  }
  truck->setActive(false);
  return {truck, dirt, clean, moving};
}

void buildPatches(GameObject* truck, int i, GameObject* grinder, GameObject* paintGun,
                  ParticleSystem* sparks, ParticleSystem* dust) {
  const TruckArt& a = kTrucks[i];
  GameObject* group = createObject("Patches", truck);
  for (int k = 0; k < a.rust + a.grey; ++k) {
    const Vec2 at = kPatchSpots[k];
    const bool isRust = k < a.rust;
    GameObject* p = makeSprite(group, (isRust ? "Rust" : "Grey") + std::to_string(k + 1),
                               {isRust ? "wash/rust_patch" : "wash/primer_patch",
                                {at.x, at.y, 0},
                                {},
                                {},
                                "Default",
                                15,
                                0,
                                kPatchScale});
    box(p, kPatchSize, {0, 0}, true);
    if (isRust) {
      auto* r = p->addComponent<RustRemove>();
      r->rustGun = grinder;
      r->rustItems = a.rust;
      r->rustParticals = sparks;
      r->rustParticals2 = dust;
    } else {
      auto* g = p->addComponent<GreyColor>();
      g->paintGun = paintGun;
      g->paintIteams = a.grey;
    }
  }
}

void buildDriver(Washing& w) {
  GameObject* driver =
      makeSprite(nullptr, "Driver",
                 {"characters/driver", {kDriverStartX, kFloorY + 0.85f, 0}, {}, {}, "Default", 25});
  w.character1 = driver;
  for (const TruckArt& a : kTrucks) {
    w.ForX.push_back(a.cab.x - 1.1f);
    w.JumPos.push_back({a.cab.x, kFloorY + a.y + a.cab.y, 0});
  }
}

void buildTrucks(Washing& w, bool rust, std::vector<GameObject*>* out) {
  for (int i = 0; i < 6; ++i) {
    TruckParts t = buildTruck(i, rust);
    w.Trucks.push_back(t.truck);
    w.DirtLAyers.push_back(t.dirt);
    w.CleanLayer.push_back(t.clean);
    w.MovingTrucks.push_back(t.moving);
    if (out) out->push_back(t.truck);
  }
  GameObject* rails = createObject("Rails");
  makeSprite(rails, "Rail", {"assembly/rails", {0, kFloorY - 0.25f, 0}, {}, {}, "Default", 1});
  rails->setActive(false);
  w.Rails = rails;
  buildDriver(w);
  Burst star{"fx/particle_star", {1, 0.79f, 0.2f, 1}, 30};
  star.speed = 3;
  star.speedMax = 6;
  star.lifetime = 1.4f;
  star.spread = 120;
  star.gravity = {0, -6};
  star.startSize = 0.35f;
  w.win1 = particles(nullptr, "Win1", {0, 3.5f, 0}, star);
}

GameObject* buildFoamer(Washing& w) {
  GameObject* gun =
      makeSprite(nullptr, "Foamer", {"wash/foam_gun", kFoamerStart, {}, {}, "brush", 30});
  box(gun, {2.2f, 1.5f}, {0, 0}, false, false);
  auto* drag = gun->addComponent<FuelDrag>();
  drag->isfoam = true;
  createObject("Tank", gun);
  GameObject* jet =
      makeSprite(gun, "Forcolfoam", {"wash/foam_jet", {-1.85f, 0, 0}, {}, {}, "brush", 29});
  // The foam flies on past the jet's contact box, so it lands on the areas beyond it.
  box(jet, {1.0f, 1.1f}, {0.3f, 0}, true);
  jet->setActive(false);
  createObject("Nozzle", gun)->setLocalPosition({-1, 0, 0});
  Burst mist{"fx/bubble", {1, 1, 1, 0.9f}, 0, 10, true};
  mist.direction = 180;
  mist.spread = 40;
  mist.speed = 2;
  mist.speedMax = 3.5f;
  mist.lifetime = 0.8f;
  mist.startSize = 0.25f;
  mist.endSize = 0.1f;
  particles(gun, "FoamMist", {-1, 0, 0}, mist);
  createObject("Gauge", gun);
  Burst foam{"wash/foam_puff", {1, 1, 1, 1}, 0, 14, true};
  foam.direction = 180;
  foam.spread = 25;
  foam.speed = 4;
  foam.speedMax = 5;
  foam.lifetime = 0.3f;
  foam.startSize = 0.35f;
  foam.endSize = 0.45f;
  ParticleSystem* emitter = particles(gun, "Foam", {-1, 0, 0}, foam);
  emitter->sendCollisions = true;
  auto* tp = emitter->gameObject()->addComponent<TempPartiCol>();
  Burst splash{"wash/foam_puff", {1, 1, 1, 1}, 8};
  splash.lifetime = 0.5f;
  splash.startSize = 0.3f;
  tp->OnCol = particles(nullptr, "FoamSplash", {0, 0, 0}, splash);
  w.foamer = gun;

  // The gun's own hint, and a short flash over the truck where the foam should go.
  w.inditrucks = makeHandHint(nullptr, "FoamerHint", {7.9f, 1.1f, 0});
  drag->indi1 = w.inditrucks;
  GameObject* intro = createObject("FoamHintGroup");
  w.indifoam = makeHandHint(intro, "FoamHint", {1.5f, 1.0f, 0});
  w.indifoam->setActive(true);
  return gun;
}

GameObject* buildBrush(Washing& w) {
  GameObject* brush =
      makeSprite(nullptr, "Brush", {"wash/brush", kBrushStart, {}, {}, "brush", 30});
  box(brush, {2.4f, 2.5f}, {0, 0}, false, false);
  brush->addComponent<FuelDrag>();
  GameObject* suds =
      makeSprite(brush, "Brushcol", {"wash/brush_suds", {1.0f, 0, 0}, {}, {}, "brush", 31});
  box(suds, {0.9f, 2.2f}, {0, 0}, true);
  suds->setActive(false);
  auto* a = brush->addComponent<Animator>();
  a->states = {animState(
      "scrub", 0.3f, true,
      {animTrack("", AnimProperty::Rotation, {{0, -4, {}}, {0.15f, 4, {}}, {0.3f, -4, {}}})})};
  a->setEnabled(false);
  w.Brusher = brush;
  w.indibrush = makeHandHint(nullptr, "BrushHint", {-8.4f, -0.1f, 0});
  brush->getComponent<FuelDrag>()->indi1 = w.indibrush;
  return brush;
}

GameObject* buildSprayer(Washing& w) {
  GameObject* spray =
      makeSprite(nullptr, "Sprayer", {"wash/sprayer", kSprayerStart, {}, {}, "brush", 30});
  box(spray, {2.0f, 1.6f}, {0, 0}, false, false);
  spray->addComponent<FuelDrag>();
  GameObject* jet =
      makeSprite(spray, "Spraycol", {"wash/water_jet", {-2.0f, 0.1f, 0}, {}, {}, "brush", 29});
  box(jet, {1.4f, 2.2f}, {-0.2f, 0}, true);
  jet->setActive(false);
  w.sprayer = spray;
  w.indispray = makeHandHint(nullptr, "SprayerHint", {8.5f, -0.2f, 0});
  spray->getComponent<FuelDrag>()->indi1 = w.indispray;
  return spray;
}

void buildWashHints(Washing& w) {
  const Vec3 overTruck{0.2f, 1.4f, 0};
  w.indirt = makeHandHint(nullptr, "DirtHint", overTruck);
  w.indilt = makeHandHint(nullptr, "BrushTargetHint", overTruck);
  w.inditrucks2 = makeHandHint(nullptr, "SprayTargetHint", overTruck);
  if (auto* d = w.foamer->getComponent<FuelDrag>()) d->indi2 = w.indirt;
  if (auto* d = w.Brusher->getComponent<FuelDrag>()) d->indi2 = w.indilt;
  if (auto* d = w.sprayer->getComponent<FuelDrag>()) d->indi2 = w.inditrucks2;
  Burst b{"fx/bubble", {1, 1, 1, 0.9f}, 10};
  b.speed = 1;
  b.speedMax = 2.5f;
  b.lifetime = 1.4f;
  b.gravity = {0, 1.5f};
  w.bubbles = particles(nullptr, "Bubbles", {0, 0, 0}, b);
  b.sprite = "wash/water_drop";
  b.gravity = {0, -5};
  b.burst = 8;
  w.bubbles2 = particles(nullptr, "Bubbles2", {0, 0, 0}, b);
}

void buildRustTools(RustMain& r, const std::vector<GameObject*>& trucks) {
  GameObject* grinder =
      makeSprite(nullptr, "Grinder", {"wash/grinder", kGrinderStart, {}, {}, "brush", 30});
  box(grinder, {2.4f, 1.3f}, {0, 0}, false, false);
  auto* gd = grinder->addComponent<RustDrag>();
  const Vec3 wheelAt{-0.63f, 0.25f, 0};
  GameObject* contact = createObject("RustMachine", grinder);
  contact->setLocalPosition(wheelAt);
  contact->addComponent<CircleCollider2D>()->radius = 0.38f;
  GameObject* w =
      makeSprite(grinder, "Wheel", {"wash/grinder_wheel", wheelAt, {}, {}, "brush", 31, 0, 0.8f});
  auto* wa = w->addComponent<Animator>();
  wa->states = {animState("wheelidle", 1, true, {}), spinState("wheelturn", -360, 0.2f)};
  gd->grinderwheel = w;
  Burst spark{"wash/spark", {1, 1, 1, 1}, 6, 30, true};
  spark.direction = 250;
  spark.spread = 70;
  spark.speed = 3;
  spark.speedMax = 6;
  spark.lifetime = 0.4f;
  spark.gravity = {0, -8};
  spark.startSize = 0.25f;
  spark.endSize = 0.05f;
  ParticleSystem* sparks = particles(grinder, "Sparks", wheelAt, spark);
  Burst dustDef{"wash/dust", {1, 1, 1, 0.8f}, 3, 8, true};
  dustDef.speed = 0.5f;
  dustDef.speedMax = 1.2f;
  dustDef.lifetime = 0.9f;
  dustDef.startSize = 0.3f;
  dustDef.endSize = 0.7f;
  ParticleSystem* dust = particles(nullptr, "Dust", {0, 0, 0}, dustDef);
  r.rustGun = grinder;
  r.rustGunIndi = makeHandHint(nullptr, "GrinderHint", {6.7f, -3.25f, 0});
  gd->indi1 = r.rustGunIndi;

  GameObject* gun =
      makeSprite(nullptr, "PaintGun", {"wash/paint_gun", kPaintGunStart, {}, {}, "brush", 30});
  box(gun, {1.8f, 1.7f}, {0, 0}, false, false);
  auto* pd = gun->addComponent<RustDrag>();
  pd->isSprayGun = true;
  GameObject* nozzle = createObject("PaintMachine", gun);
  nozzle->setLocalPosition({-1.3f, 0, 0});
  nozzle->addComponent<BoxCollider2D>()->size = {0.9f, 0.9f};
  Burst mist{"wash/paint_mist", {1, 1, 1, 0.9f}, 0, 30, true};
  mist.direction = 180;
  mist.spread = 35;
  mist.speed = 2.5f;
  mist.speedMax = 4;
  mist.lifetime = 0.35f;
  mist.startSize = 0.2f;
  mist.endSize = 0.45f;
  pd->parti = particles(gun, "Spray", {-0.75f, 0, 0}, mist);
  r.paintGun = gun;
  r.paintGunIndi = makeHandHint(nullptr, "PaintGunHint", {8.3f, -3.3f, 0});
  pd->indi1 = r.paintGunIndi;

  for (int i = 0; i < int(trucks.size()); ++i)
    buildPatches(trucks[size_t(i)], i, grinder, gun, sparks, dust);
}

}  // namespace

void buildWashScene(bool rust) {
  SceneSetup s;
  s.index = rust ? 12 : 6;
  s.background = rust ? Color{0.86f, 0.86f, 0.92f, 1} : Color{0.70f, 0.90f, 0.95f, 1};
  SceneParts parts = buildCommon(s);
  makeSprite(nullptr, "WashBay", {"wash/wash_bay", {0, 0, 0}, {}, {}, "Default", -20});

  auto* w = parts.camera->addComponent<Washing>();
  w->loading = parts.curtain;
  w->isrust = rust;
  std::vector<GameObject*> trucks;
  buildTrucks(*w, rust, &trucks);
  if (rust) {
    auto* r = parts.camera->addComponent<RustMain>();
    buildRustTools(*r, trucks);
    return;
  }
  buildFoamer(*w);
  buildBrush(*w);
  buildSprayer(*w);
  buildWashHints(*w);
  // One hand at a time: the tool to pick up first, then where it should go.
  GameObject* foamIntro = findObject("FoamHintGroup");
  parts.camera->addComponent<HintGate>()->hints = {w->inditrucks,        w->indibrush, w->indispray,
                                                   ObjectRef(foamIntro), w->indirt,    w->indilt,
                                                   w->inditrucks2};
}

}  // namespace hh
