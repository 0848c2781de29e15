#include <algorithm>
#include <string>
#include <vector>

#include "components/truck_control.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "minigames/truck/assemble.h"
#include "minigames/truck/dragassem.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/scenes.h"
#include "selection/truck_paint.h"

namespace hh {

namespace {

// Top of the ground the wheels stand on.
constexpr float kGroundY = -2.3f;
// Vehicles wait here while they are built; the finale backs them up to x = 0.
constexpr float kTruckX = 2.2f;
constexpr float kTrainX = 0.6f;
// The side bar along the left edge and its three slots, top to bottom.
constexpr float kBarX = -7.45f;
constexpr float kBarWidth = 2.9f;
constexpr float kSlotY[3] = {2.9f, 0, -2.9f};
constexpr float kSlotFit = 2.3f;
// A finger needs this much to hold a part, however small it is drawn.
constexpr float kMinTouch = 1.2f;
constexpr float kCharacterStartX = -5.3f;

// Draw orders: the vehicle's parts from 10 by their depth, above it the bar and the hints.
constexpr int kVehicleOrder = 10;
constexpr int kDriveWheelOrder = 30;
constexpr int kBarOrder = 40;
constexpr int kPreviewOrder = 45;
constexpr int kGhostOrder = 55;
constexpr int kBarPieceOrder = 60;
constexpr int kCharacterOrder = 70;
constexpr int kHandOrder = 80;

struct PieceDef {
  std::string name;
  std::string sprite;
  Vec2 at;                   // from the body centre
  int depth;                 // back to front
  std::string outline = {};  // empty: the sprite's own "_outline" twin
};

struct VehicleDef {
  std::string name;
  std::string driveLook;
  std::string wheel;
  float wheelRadius;
  std::vector<Vec2> wheels;
  // Extra pieces that only the finished look shows beside the body sprite.
  std::vector<PieceDef> extras;
  std::vector<PieceDef> parts;  // in placing order
};

const std::vector<const char*>& wheelNames(size_t count) {
  static const std::vector<const char*> two = {"rear", "front"};
  static const std::vector<const char*> three = {"rear", "middle", "front"};
  return count == 2 ? two : three;
}

// The wheels of a vehicle as loose parts, drawn over the body at `depth`.
std::vector<PieceDef> wheelPieces(const std::string& prefix, const std::string& sprite,
                                  const std::vector<Vec2>& at, int depth) {
  std::vector<PieceDef> out;
  const auto& names = wheelNames(at.size());
  for (size_t i = 0; i < at.size(); ++i)
    out.push_back({prefix + "_wheel_" + names[i], sprite, at[i], depth, "assembly/wheel_outline"});
  return out;
}

VehicleDef truckDef(int t) {
  const std::string k = "truck" + std::to_string(t + 1);
  const std::string p = "trucks/" + k;
  VehicleDef v;
  v.name = "Truck" + std::to_string(t + 1);
  v.driveLook = p + "_body_drive";
  v.wheel = p + "_wheel";
  v.wheelRadius = 0.55f;
  auto part = [&](const char* what, float x, float y, int depth) {
    return PieceDef{k + "_" + what, p + "_" + what, {x, y}, depth};
  };
  auto add = [&](std::vector<PieceDef> more) {
    v.parts.insert(v.parts.end(), more.begin(), more.end());
  };
  switch (t) {
    case 0:
      v.wheels = {{-1.42f, -0.67f}, {-0.27f, -0.67f}, {1.63f, -0.67f}};
      add({part("chassis", 0.31f, -0.38f, 0), part("fenders", 0.105f, -0.3f, 6)});
      add(wheelPieces(k, v.wheel, v.wheels, 7));
      add({part("bed", -0.53f, 0.3f, 2), part("cab", 1.59f, 0.27f, 4)});
      v.extras = {{k + "_star", "assembly/truck1_star", {-0.53f, 0.28f}, 8},
                  {k + "_mirror", "assembly/truck1_mirror", {2.36f, 0.52f}, 8}};
      add(v.extras);
      break;
    case 1:
      v.wheels = {{-1.37f, -0.72f}, {-0.22f, -0.72f}, {1.73f, -0.72f}};
      add({part("chassis", 0.31f, -0.43f, 0), part("fenders", 0.18f, -0.35f, 6)});
      add(wheelPieces(k, v.wheel, v.wheels, 7));
      add({part("drum", -0.58f, 0.35f, 2), part("cab", 1.74f, 0.22f, 4)});
      break;
    case 2:
      v.wheels = {{-1.41f, -0.82f}, {-0.26f, -0.82f}, {1.69f, -0.82f}};
      add({part("chassis", 0.31f, -0.53f, 0), part("fenders", 0.14f, -0.45f, 8)});
      add(wheelPieces(k, v.wheel, v.wheels, 9));
      add({part("turret", -0.6f, 0.14f, 2), part("boom", -0.21f, 0.58f, 4),
           part("cab", 1.72f, 0.1f, 6)});
      break;
    case 3:
      v.wheels = {{-1.22f, -0.73f}, {1.48f, -0.73f}};
      add({part("chassis", 0.31f, -0.44f, 0), part("fenders", 0.13f, -0.36f, 8)});
      add(wheelPieces(k, v.wheel, v.wheels, 9));
      add({part("deck", -0.82f, -0.02f, 2), part("arm", -0.745f, 0.565f, 4),
           part("cab", 1.4f, 0.24f, 6)});
      break;
    case 4:
      v.wheelRadius = 0.67f;
      v.wheels = {{-1.24f, -0.73f}, {0.96f, -0.73f}};
      add({part("fenders", -0.14f, -0.3f, 4)});
      add(wheelPieces(k, v.wheel, v.wheels, 5));
      add({part("engine", -1.19f, 0.25f, 0), part("cab", 0.435f, 0.33f, 2),
           part("arm", 1.28f, 0.02f, 6), part("bucket", 2.2f, -0.62f, 8)});
      break;
    default:
      v.wheels = {{-1.41f, -0.67f}, {-0.26f, -0.67f}, {1.74f, -0.67f}};
      add({part("chassis", 0.31f, -0.38f, 0), part("fenders", 0.165f, -0.3f, 8)});
      add(wheelPieces(k, v.wheel, v.wheels, 9));
      add({part("box", -0.54f, 0.1f, 2), part("ladder", -0.26f, 0.71f, 4),
           part("cab", 1.82f, 0.25f, 6)});
      break;
  }
  return v;
}

VehicleDef trainDef() {
  VehicleDef v;
  v.name = "Train";
  v.driveLook = "train/train_engine";
  v.wheel = "train/train_wheel";
  v.wheelRadius = 0.43f;
  v.wheels = {{-1.41f, -1.02f}, {-0.31f, -1.02f}, {0.99f, -1.02f}};
  auto part = [](const char* what, float x, float y, int depth) {
    return PieceDef{
        std::string("train_") + what, std::string("train/train_") + what, {x, y}, depth};
  };
  v.parts = {part("base", -0.01f, -0.69f, 0)};
  for (auto& w : wheelPieces("train", v.wheel, v.wheels, 8)) v.parts.push_back(w);
  v.parts.push_back(part("boiler", 0.51f, 0.14f, 2));
  v.parts.push_back(part("chimney", 1.16f, 0.91f, 4));
  v.parts.push_back(part("cab", -1.38f, 0.29f, 6));
  return v;
}

Vec2 spriteSize(const std::string& id) {
  const SpriteInfo* s = Sprites::find(id);
  return s ? Vec2{s->width, s->height} : Vec2{1, 1};
}

AnimState loopState(const char* name, float length, std::vector<AnimTrack> tracks) {
  AnimState s;
  s.name = name;
  s.length = length;
  s.loop = true;
  s.tracks = std::move(tracks);
  return s;
}

AnimTrack track(AnimProperty p, std::vector<std::pair<float, float>> keys, std::string path = {}) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = p;
  for (auto [time, value] : keys) t.keys.push_back({time, value, {}});
  return t;
}

// A wheel of the finished vehicle, turned by its TruckControl.
GameObject* driveWheel(GameObject* parent, const std::string& name, const VehicleDef& v, Vec2 at) {
  GameObject* w =
      makeSprite(parent, name, {v.wheel, {at.x, at.y, 0}, {}, {}, "Default", kDriveWheelOrder});
  auto* a = w->addComponent<Animator>();
  a->states = {
      loopState("tyreforward", 0.6f, {track(AnimProperty::Rotation, {{0, 0}, {0.6f, -360}})}),
      loopState("tyreback", 0.6f, {track(AnimProperty::Rotation, {{0, 0}, {0.6f, 360}})})};
  a->setEnabled(false);
  return w;
}

struct Built {
  GameObject* vehicle;
  GameObject* parts;
  float x;
};

Built buildVehicle(const VehicleDef& v, float x, const std::vector<Vec3>& slots) {
  const float y = kGroundY + v.wheelRadius - v.wheels.front().y;
  GameObject* vehicle = createObject(v.name);
  vehicle->setPosition({x, y, 0});
  auto* tc = vehicle->addComponent<TruckControl>();

  GameObject* drive = createObject("DriveLook", vehicle);
  makeSprite(drive, "Body", {v.driveLook, {0, 0, 0}, {}, {}, "Default", kVehicleOrder});
  for (const PieceDef& e : v.extras)
    makeSprite(drive, e.name,
               {e.sprite, {e.at.x, e.at.y, 0}, {}, {}, "Default", kVehicleOrder + e.depth});
  for (size_t i = 0; i < v.wheels.size(); ++i)
    tc->Tyres.push_back(driveWheel(drive, "Wheel" + std::to_string(i), v, v.wheels[i]));
  drive->setActive(false);

  GameObject* outlines = createObject("Outlines", vehicle);
  outlines->setActive(false);

  GameObject* parts = createObject("Pieces" + v.name.substr(v.name.size() - 1));
  if (v.name == "Train") parts->setName("TrainPieces");
  GameObject* ghosts = createObject("Ghosts" + v.name);

  for (size_t i = 0; i < v.parts.size(); ++i) {
    const PieceDef& d = v.parts[i];
    const Vec2 size = spriteSize(d.sprite);
    const int order = kVehicleOrder + d.depth;

    const std::string outlineSprite = d.outline.empty() ? d.sprite + "_outline" : d.outline;
    GameObject* shadow =
        makeSprite(outlines, d.name,
                   {outlineSprite, {d.at.x, d.at.y, 0}, size, {1, 1, 1, 0.35f}, "Default", order});
    auto* sc = shadow->addComponent<BoxCollider2D>();
    sc->isTrigger = true;
    sc->size = size;

    const float s = std::min({1.0f, kSlotFit / size.x, kSlotFit / size.y});
    // The first three wait in the slots, the rest below the bar, out of the mask.
    const Vec3 at = i < 3 ? slots[i] : Vec3{kBarX, kSlotY[2] - kSlotY[0] * float(i - 2), 0};
    SpriteDef sd{d.sprite, at, size, {1, 1, 1, 1}, "Default", kBarPieceOrder};
    sd.scale = s;
    GameObject* part = makeSprite(parts, d.name, sd);
    auto* r = part->getComponent<SpriteRenderer>();
    r->maskInteraction = i < 3 ? MaskInteraction::None : MaskInteraction::VisibleInsideMask;
    auto* pc = part->addComponent<BoxCollider2D>();
    pc->isTrigger = true;
    pc->size = {std::max(size.x, kMinTouch / s), std::max(size.y, kMinTouch / s)};
    pc->setEnabled(i == 0);

    SpriteDef gd{d.sprite, at, size, {1, 1, 1, 0.55f}, "Default", kGhostOrder};
    gd.scale = s;
    GameObject* ghost = makeSprite(ghosts, d.name + "_ghost", gd);
    ghost->setActive(false);

    auto* drag = part->addComponent<dragassem>();
    drag->Shadow = shadow;
    drag->indi2 = ghost;
  }
  if (v.name != "Train") {
    paintTruck(drive);
    paintTruck(parts);
  }
  vehicle->setActive(false);
  parts->setActive(false);
  return {vehicle, parts, x};
}

void buildParticles(assemble& a) {
  auto burst = [](const char* name, Vec3 at, float direction) {
    GameObject* o = createObject(name);
    o->setPosition(at);
    auto* p = o->addComponent<ParticleSystem>();
    p->sprite = "fx/particle_star";
    p->playOnAwake = false;
    p->looping = false;
    p->duration = 0.6f;
    p->rate = 30;
    p->burst = 30;
    p->speed = 4;
    p->speedMax = 8;
    p->lifetime = 1.6f;
    p->direction = direction;
    p->spread = 50;
    p->gravity = {0, -7};
    p->startSize = 0.45f;
    p->endSize = 0.25f;
    p->startColor = {1.0f, 0.79f, 0.2f, 1};
    p->sortingOrder = 90;
    return Ref<ParticleSystem>(p);
  };
  a.win1 = burst("Win1", {-4.5f, -1.5f, 0}, 70);
  a.win2 = burst("Win2", {6.5f, -1.5f, 0}, 110);
  a.placeparti = burst("PlaceParticles", {0, 0, 0}, 90);
}

}  // namespace

void buildAssemblyScene(bool train) {
  SceneSetup s;
  s.index = train ? 7 : 3;
  s.title = train ? "Build the train" : "Build the truck";
  s.background = train ? Color{0.80f, 0.90f, 0.75f, 1} : Color{0.72f, 0.88f, 0.98f, 1};
  SceneParts p = buildCommon(s);
  auto* a = p.camera->addComponent<assemble>();
  a->IsTrain = train;
  a->loading = p.curtain;

  makeSprite(
      nullptr, "Ground",
      {"ui/white", {0, kGroundY - 2.5f, 0}, {60, 5}, {0.56f, 0.79f, 0.42f, 1}, "Default", -900});
  GameObject* rails = makeSprite(
      nullptr, "Rails", {"assembly/rails", {0, kGroundY - 0.15f, 0}, {}, {}, "Default", 5});
  rails->setActive(false);
  a->rails = rails;

  // The bar rides on the camera in the scene data; the controller sets it free at the start.
  GameObject* bar = createObject("SideBar", p.camera);
  bar->setLocalPosition({kBarX, 0, 0});
  GameObject* panel = makeSprite(
      bar, "BackPanel", {"assembly/sidebar_panel", {0, 0, 0}, {}, {}, "Default", kBarOrder});
  std::vector<Vec3> slots;
  for (int i = 0; i < 3; ++i) {
    makeSprite(panel, "Frame" + std::to_string(i),
               {"assembly/slot_frame", {0, kSlotY[i], 0}, {}, {}, "Default", kBarOrder + 1});
    GameObject* slot = createObject("Slot" + std::to_string(i), bar);
    slot->setLocalPosition({0, kSlotY[i], 0});
    a->positions.emplace_back(slot);
    slots.push_back({kBarX, kSlotY[i], 0});
  }
  GameObject* maskObj = createObject("Mask", bar);
  auto* mask = maskObj->addComponent<SpriteMask>();
  mask->sprite = "ui/white";
  mask->size = {kBarWidth, 8.6f};
  a->backpanel = panel;
  a->SideBar = bar;

  // Behind the top slot, a larger glow of the part to place; it goes with the panel at the end.
  GameObject* preview = createObject("Preview", panel);
  preview->setLocalPosition({0, kSlotY[0], 0});
  preview->setLocalScale({1.15f, 1.15f, 1});
  a->indi = makeSprite(preview, "indi",
                       {"", {0, 0, 0}, {}, {1, 0.95f, 0.6f, 0.6f}, "Default", kPreviewOrder});

  // The hand presses on the top slot and pulls toward the vehicle.
  GameObject* hint = createObject("HandHint");
  hint->setPosition(slots[0]);
  const Vec2 tip{-0.45f, 0.7f};
  GameObject* hand = makeSprite(
      hint, "Hand", {"ui/hand_hint", {-tip.x, -tip.y, 0}, {}, {}, "Default", kHandOrder});
  auto* ha = hand->addComponent<Animator>();
  ha->states = {loopState(
      "drag", 1.8f,
      {track(AnimProperty::PosX,
             {{0, -tip.x}, {0.3f, -tip.x}, {1.4f, 4.2f - tip.x}, {1.8f, 4.2f - tip.x}}),
       track(AnimProperty::Alpha, {{0, 0}, {0.15f, 1}, {1.4f, 1}, {1.7f, 0}, {1.8f, 0}})})};
  hint->setActive(false);
  a->indihand = hint;

  GameObject* who = createObject("Character");
  who->setPosition({kCharacterStartX, kGroundY + 0.85f, 0});
  GameObject* body =
      makeSprite(who, "Body", {"characters/driver", {0, 0, 0}, {}, {}, "Default", kCharacterOrder});
  auto* run = body->addComponent<Animator>();
  run->states = {loopState("run", 0.32f,
                           {track(AnimProperty::PosY, {{0, 0}, {0.16f, 0.18f}, {0.32f, 0}}),
                            track(AnimProperty::Rotation, {{0, -6}, {0.16f, 6}, {0.32f, -6}})})};
  who->setActive(false);
  a->character = who;

  buildParticles(*a);

  std::vector<VehicleDef> defs;
  if (train)
    defs.push_back(trainDef());
  else
    for (int t = 0; t < 6; ++t) defs.push_back(truckDef(t));
  for (const VehicleDef& v : defs) {
    Built b = buildVehicle(v, train ? kTrainX : kTruckX, slots);
    for (GameObject* part : b.parts->children()) part->getComponent<dragassem>()->indi1 = hint;
    a->Trucks.emplace_back(b.vehicle);
    a->ListItems.emplace_back(b.parts);
    Vec2 cabAt{};
    for (const PieceDef& d : v.parts)
      if (d.name.ends_with("_cab")) cabAt = d.at;
    const Vec3 origin = b.vehicle->position();
    a->CharPos.push_back(b.x - 3.1f);
    a->JumpPos.push_back({origin.x + cabAt.x, origin.y + cabAt.y + 0.2f, 0});
  }

  if (train) {
    // Leaving or restarting from the panel must give the truck back first.
    Ref<assemble> ref(a);
    for (const char* name : {"HomeButton", "SelectionButton", "ReplayButton", "PanelNextButton"})
      if (GameObject* b = p.settings->SettingPanelPopup->findChild(name))
        if (auto* button = b->getComponent<UIButton>())
          button->addListener([ref] {
            if (assemble* c = ref.get()) c->ForReload();
          });
  }
}

}  // namespace hh
