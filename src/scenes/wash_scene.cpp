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
// Where the tools wait off screen before they slide in.
constexpr Vec3 kFoamerStart{16, 1.32f, 0};
constexpr Vec3 kBrushStart{-14, 0, 0};
constexpr Vec3 kSprayerStart{16, 0, 0};
constexpr Vec3 kGrinderStart{14, -3, 0};
constexpr Vec3 kPaintGunStart{16, -3, 0};
// Beyond the left edge of the widest view (21:9, 11.7 from the middle) with the driver's width.
constexpr float kDriverStartX = -12.8f;
// Where the tool hints' fingertips rest before they glide onto the tools, and where the target
// rings pulse over the truck.
constexpr Vec3 kFoamerHintRest{7.4f, 0.2f, 0};
constexpr Vec3 kBrushHintRest{-7.6f, -1.1f, 0};
constexpr Vec3 kSprayerHintRest{7.6f, -1.2f, 0};
// The hand hangs 2 units below its fingertip: at y -2.95 it ends just above the view's bottom.
constexpr Vec3 kGrinderHintRest{5.6f, -2.95f, 0};
constexpr Vec3 kPaintGunHintRest{6.4f, -2.95f, 0};
constexpr Vec3 kOverTruck{0.2f, -0.2f, 0};

// Rust and primer patches of each truck in the rust scene.
struct Patches {
  int rust, grey;
};
constexpr Patches kPatches[6] = {{3, 2}, {2, 3}, {3, 2}, {2, 3}, {3, 2}, {3, 3}};

// Wash areas: vertical strips across the body, so a brush or spray pass crosses them in turn.
constexpr float kAreaX[3] = {-1.45f, 0.05f, 1.55f};
constexpr Vec2 kAreaSize{1.45f, 1.9f};

// Patch spots on the body, kept apart so that one patch never touches another.
constexpr Vec2 kPatchSpots[6] = {{-1.65f, 0.3f},  {-0.35f, 0.3f}, {0.95f, 0.3f},
                                 {-1.3f, -0.85f}, {0.0f, -0.85f}, {1.6f, -0.85f}};
// A patch, from its spot: over 1.1 world units each way, a finger's width.
constexpr float kPatchScale = 1.4f;
constexpr Vec2 kPatchSize{0.9f, 0.8f};

// The wash's effects draw over the tools, at `at` on their parent.
ParticleSystem* effect(GameObject* parent, std::string name, ParticleDef d, Vec3 at = {}) {
  d.position = at;
  d.layer = "drag";
  d.order = 70;
  return makeParticles(parent, std::move(name), d);
}

BoxCollider2D* box(GameObject* o, Vec2 size, Vec2 offset, bool trigger, bool enabled = true) {
  auto* c = o->addComponent<BoxCollider2D>();
  c->size = size;
  c->offset = offset;
  c->isTrigger = trigger;
  c->setEnabled(enabled);
  return c;
}

// A tool the child drags: it waits off screen at `start`, its collider (around where a finger
// holds it) off until it has slid in.
struct ToolDef {
  std::string sprite{};
  Vec3 start{0, 0, 0};
  Vec2 size{1, 1};
  Vec2 grip{0, 0};
};
GameObject* tool(std::string name, const ToolDef& d) {
  GameObject* t =
      makeSprite(nullptr, std::move(name),
                 {.sprite = d.sprite, .position = d.start, .layer = "brush", .order = 30});
  box(t, d.size, d.grip, false, false);
  return t;
}

// Sparkles that twinkle over the truck once it is clean; still until switched on.
GameObject* cleanLook(GameObject* truck) {
  GameObject* clean = createObject("Clean", truck);
  const Vec2 spots[3] = {{-1.3f, 0.6f}, {0.4f, 0.9f}, {1.7f, 0.2f}};
  std::vector<AnimTrack> tracks;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Sparkle" + std::to_string(i + 1);
    makeSprite(clean, name,
               {.sprite = "wash/sparkle", .position = spots[i], .tint = {1, 1, 1, 0}, .order = 20});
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

// A fine spray from a nozzle: bubbles from the foam gun, paint from the paint gun.
ParticleDef mist(std::string sprite, float rate) {
  ParticleDef d = stream(std::move(sprite), rate);
  d.color.a = 0.9f;
  d.spread = 35;
  return d;
}

// Where a finger holds a tool: the middle of its collider, which its hint glides to.
GameObject* grip(GameObject* tool) {
  GameObject* g = createObject("Grip", tool);
  if (auto* c = tool->getComponent<BoxCollider2D>()) g->setLocalPosition(Vec3(c->offset));
  return g;
}

// Child 0 holds the wash areas (empty in the rust scene); the drive look covers the parked one.
TruckParts buildTruck(int i, bool rust) {
  const std::string id = "trucks/truck" + std::to_string(i + 1);
  GameObject* truck = createObject("Truck" + std::to_string(i + 1));
  truck->setPosition({0, standingY(id, kFloorY), 0});
  GameObject* areas = createObject("Areas", truck);
  Vehicle v = buildVehicle(
      {.layout = id,
       .into = truck,
       .looks = {{.name = "Park", .sprite = vehicleLook(id, false)},
                 {.name = "Drive", .sprite = vehicleLook(id, true), .order = 11, .shown = false}}});
  GameObject* dirt =
      makeSprite(truck, "Dirt", {.sprite = "wash/dirt_truck" + std::to_string(i + 1), .order = 13});
  GameObject* clean = cleanLook(truck);

  if (!rust) {
    for (int k = 0; k < 3; ++k) {
      GameObject* area = createObject("Area" + std::to_string(k + 1), areas);
      area->setLocalPosition({kAreaX[k], 0.05f, 0});
      area->setTag("bubble");
      box(area, kAreaSize, {0, 0}, false);
      makeSprite(
          area, "Foam1",
          {.sprite = "wash/foam_blob", .position = {0, 0.45f, 0}, .order = 16, .scale = 0.72f});
      makeSprite(
          area, "Foam2",
          {.sprite = "wash/foam_blob", .position = {0.05f, -0.4f, 0}, .order = 16, .scale = 0.66f});
      area->addComponent<Washcol>();
    }
  } else {
    dirt->setActive(false);
  }
  truck->setActive(false);
  return {truck, dirt, clean, v.looks[1]};
}

void buildPatches(GameObject* truck, int i, GameObject* grinder, GameObject* paintGun,
                  ParticleSystem* sparks, ParticleSystem* dust) {
  const Patches& a = kPatches[i];
  GameObject* group = createObject("Patches", truck);
  for (int k = 0; k < a.rust + a.grey; ++k) {
    const bool isRust = k < a.rust;
    GameObject* p = makeSprite(group, (isRust ? "Rust" : "Grey") + std::to_string(k + 1),
                               {.sprite = isRust ? "wash/rust_patch" : "wash/primer_patch",
                                .position = kPatchSpots[k],
                                .order = 15,
                                .scale = kPatchScale});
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
  GameObject* driver = makeSprite(nullptr, "Driver",
                                  {.sprite = "characters/driver",
                                   .position = {kDriverStartX, kFloorY + 0.85f, 0},
                                   .order = 25});
  w.character1 = driver;
  for (int i = 0; i < 6; ++i) {
    const std::string id = "trucks/truck" + std::to_string(i + 1);
    const VehicleLayout* v = Sprites::vehicle(id);
    const VehiclePart* cab = v ? v->part("cab") : nullptr;
    const Vec2 at = cab ? cab->at : Vec2{};
    w.ForX.push_back(at.x - 1.1f);
    w.JumPos.push_back({at.x, standingY(id, kFloorY) + at.y, 0});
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
  makeSprite(rails, "Rail",
             {.sprite = "assembly/rails", .position = {0, kFloorY - 0.25f, 0}, .order = 1});
  rails->setActive(false);
  w.Rails = rails;
  buildDriver(w);
  w.win1 = makeParticles(nullptr, "Win1", confetti({0, 3.5f, 0}));
}

GameObject* buildFoamer(Washing& w) {
  GameObject* gun = tool(
      "Foamer",
      {.sprite = "wash/foam_gun", .start = kFoamerStart, .size = {2.2f, 1.5f}, .grip = {0, 0}});
  auto* drag = gun->addComponent<FuelDrag>();
  drag->isfoam = true;
  // Child order matters: FuelDrag shows child 1 (the jet) and plays children 3 and 5 (mist and
  // foam); Washing stops child 5 when the foaming is done.
  createObject("Tank", gun);
  GameObject* jet = makeSprite(
      gun, "Forcolfoam",
      {.sprite = "wash/foam_jet", .position = {-1.85f, 0, 0}, .layer = "brush", .order = 29});
  // The foam flies on past the jet's contact box, so it lands on the areas beyond it.
  box(jet, {1.0f, 1.1f}, {0.3f, 0}, true);
  jet->setActive(false);
  constexpr Vec3 kNozzle{-1, 0, 0};
  createObject("Nozzle", gun)->setLocalPosition(kNozzle);
  ParticleDef bubbles = mist("fx/bubble", 10);
  bubbles.speed = {2, 3.5f};
  bubbles.lifetime = 0.8f;
  bubbles.size = {0.25f, 0.1f};
  effect(gun, "FoamMist", bubbles, kNozzle);
  createObject("Gauge", gun);
  ParticleDef foam = stream("wash/foam_puff", 14);
  foam.speed = {4, 5};
  foam.lifetime = 0.3f;
  foam.spread = 25;
  foam.size = {0.35f, 0.45f};
  foam.sendCollisions = true;
  ParticleSystem* emitter = effect(gun, "Foam", foam, kNozzle);
  auto* tp = emitter->gameObject()->addComponent<TempPartiCol>();
  tp->OnCol = effect(nullptr, "FoamSplash", puff("wash/foam_puff", 8));
  w.foamer = gun;

  // The gun's own hint, and a short pulse over the truck where the foam should go.
  w.inditrucks = makeHint("FoamerHint", {.at = kFoamerHintRest, .target = grip(gun)});
  drag->indi1 = w.inditrucks;
  GameObject* intro = createObject("FoamHintGroup");
  w.indifoam = makePulseHint(
      intro, "FoamHint",
      {.sprite = "ui/target_ring", .position = kOverTruck, .layer = "drag", .order = 55});
  w.indifoam->setActive(true);
  return gun;
}

GameObject* buildBrush(Washing& w) {
  GameObject* brush =
      tool("Brush",
           {.sprite = "wash/brush", .start = kBrushStart, .size = {2.4f, 2.5f}, .grip = {0, 0}});
  brush->addComponent<FuelDrag>();
  // Child 0: FuelDrag and Washing show and hide the suds by their place.
  GameObject* suds = makeSprite(
      brush, "Brushcol",
      {.sprite = "wash/brush_suds", .position = {1.0f, 0, 0}, .layer = "brush", .order = 31});
  box(suds, {0.9f, 2.2f}, {0, 0}, true);
  suds->setActive(false);
  auto* a = brush->addComponent<Animator>();
  a->states = {animState(
      "scrub", 0.3f, true,
      {animTrack("", AnimProperty::Rotation, {{0, -4, {}}, {0.15f, 4, {}}, {0.3f, -4, {}}})})};
  a->setEnabled(false);
  w.Brusher = brush;
  w.indibrush = makeHint("BrushHint", {.at = kBrushHintRest, .target = grip(brush)});
  brush->getComponent<FuelDrag>()->indi1 = w.indibrush;
  return brush;
}

GameObject* buildSprayer(Washing& w) {
  GameObject* spray = tool(
      "Sprayer",
      {.sprite = "wash/sprayer", .start = kSprayerStart, .size = {2.0f, 1.6f}, .grip = {0, 0}});
  spray->addComponent<FuelDrag>();
  // Child 0: FuelDrag and Washing show and hide the jet by its place.
  GameObject* jet = makeSprite(
      spray, "Spraycol",
      {.sprite = "wash/water_jet", .position = {-2.0f, 0.1f, 0}, .layer = "brush", .order = 29});
  box(jet, {1.4f, 2.2f}, {-0.2f, 0}, true);
  jet->setActive(false);
  w.sprayer = spray;
  w.indispray = makeHint("SprayerHint", {.at = kSprayerHintRest, .target = grip(spray)});
  spray->getComponent<FuelDrag>()->indi1 = w.indispray;
  return spray;
}

void buildWashHints(Washing& w) {
  auto ring = [](const char* name) {
    return makePulseHint(
        nullptr, name,
        {.sprite = "ui/target_ring", .position = kOverTruck, .layer = "drag", .order = 55});
  };
  w.indirt = ring("DirtHint");
  w.indilt = ring("BrushTargetHint");
  w.inditrucks2 = ring("SprayTargetHint");
  if (auto* d = w.foamer->getComponent<FuelDrag>()) d->indi2 = w.indirt;
  if (auto* d = w.Brusher->getComponent<FuelDrag>()) d->indi2 = w.indilt;
  if (auto* d = w.sprayer->getComponent<FuelDrag>()) d->indi2 = w.inditrucks2;
  // Bubbles rise from the foam; drops fall from the rinse.
  ParticleDef b = puff("fx/bubble", 10);
  b.color.a = 0.9f;
  b.speed = {1, 2.5f};
  b.lifetime = 1.4f;
  b.gravity = {0, 1.5f};
  w.bubbles = effect(nullptr, "Bubbles", b);
  b.sprite = "wash/water_drop";
  b.gravity = {0, -5};
  b.burst = 8;
  w.bubbles2 = effect(nullptr, "Bubbles2", b);
}

void buildRustTools(RustMain& r, const std::vector<GameObject*>& trucks) {
  GameObject* grinder = tool(
      "Grinder",
      {.sprite = "wash/grinder", .start = kGrinderStart, .size = {2.4f, 1.3f}, .grip = {0, 0}});
  auto* gd = grinder->addComponent<RustDrag>();
  const Vec3 wheelAt{-0.63f, 0.25f, 0};
  // Child order matters: RustRemove stops the wheel as child 1.
  GameObject* contact = createObject("RustMachine", grinder);
  contact->setLocalPosition(wheelAt);
  contact->addComponent<CircleCollider2D>()->radius = 0.38f;
  GameObject* w = makeSprite(grinder, "Wheel",
                             {.sprite = "wash/grinder_wheel",
                              .position = wheelAt,
                              .layer = "brush",
                              .order = 31,
                              .scale = 0.8f});
  auto* wa = w->addComponent<Animator>();
  wa->states = {animState("wheelidle", 1, true, {}), spinState("wheelturn", -360, 0.2f)};
  gd->grinderwheel = w;
  ParticleSystem* sparks = effect(grinder, "Sparks",
                                  {.sprite = "wash/spark",
                                   .burst = 6,
                                   .rate = 30,
                                   .looping = true,
                                   .speed = {3, 6},
                                   .lifetime = 0.4f,
                                   .direction = 250,
                                   .spread = 70,
                                   .gravity = {0, -8},
                                   .size = {0.25f, 0.05f}},
                                  wheelAt);
  ParticleDef dustDef = puff("wash/dust", 3);
  dustDef.color.a = 0.8f;
  dustDef.rate = 8;
  dustDef.looping = true;
  dustDef.speed = {0.5f, 1.2f};
  dustDef.lifetime = 0.9f;
  dustDef.size = {0.3f, 0.7f};
  ParticleSystem* dust = effect(nullptr, "Dust", dustDef);
  r.rustGun = grinder;
  r.rustGunIndi = makeHint("GrinderHint", {.at = kGrinderHintRest, .target = grip(grinder)});
  gd->indi1 = r.rustGunIndi;

  GameObject* gun = tool(
      "PaintGun",
      {.sprite = "wash/paint_gun", .start = kPaintGunStart, .size = {1.8f, 1.7f}, .grip = {0, 0}});
  auto* pd = gun->addComponent<RustDrag>();
  pd->isSprayGun = true;
  GameObject* nozzle = createObject("PaintMachine", gun);
  nozzle->setLocalPosition({-1.3f, 0, 0});
  nozzle->addComponent<BoxCollider2D>()->size = {0.9f, 0.9f};
  ParticleDef paint = mist("wash/paint_mist", 30);
  paint.speed = {2.5f, 4};
  paint.lifetime = 0.35f;
  paint.size = {0.2f, 0.45f};
  pd->parti = effect(gun, "Spray", paint, {-0.75f, 0, 0});
  r.paintGun = gun;
  r.paintGunIndi = makeHint("PaintGunHint", {.at = kPaintGunHintRest, .target = grip(gun)});
  pd->indi1 = r.paintGunIndi;

  for (int i = 0; i < int(trucks.size()); ++i)
    buildPatches(trucks[size_t(i)], i, grinder, gun, sparks, dust);
}

}  // namespace

void buildWashScene(const SceneSetup& s, bool rust) {
  SceneParts parts = buildCommon(s);
  makeSprite(nullptr, "WashBay", {.sprite = "wash/wash_bay", .order = -20});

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
