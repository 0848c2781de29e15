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
// The top frame stays clear of the banner strip (its top at 3.4 of the view's 3.5).
constexpr float kSlotY[3] = {2.15f, -0.65f, -3.45f};
constexpr float kSlotStep = 2.8f;
// A part waiting in a slot fits inside its frame (2.5 units square, with its rim), so nothing of
// it reaches past the bar or the view's left edge.
constexpr float kSlotFit = 2.2f;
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

// The tyres sink into the grass to the middle of their outline.
constexpr float kTyreSink = 0.04f;

struct PieceDef {
  std::string name;
  std::string sprite;
  Vec2 at;                   // from the body centre
  int depth;                 // back to front
  std::string outline = {};  // empty: the sprite's own "_outline" twin
};

// Pieces that only the assembly has: the finished look shows them beside the body sprite, at the
// vehicle's anchor of the same name, drawn from "assembly/<vehicle>_<anchor>".
struct Extra {
  const char* layout;
  const char* anchor;
};
constexpr Extra kExtras[] = {{"trucks/truck1", "star"}, {"trucks/truck1", "mirror"}};

struct AssemblyDef {
  std::string layout;
  std::string name;
  std::string driveLook;
  std::vector<PieceDef> extras;
  std::vector<PieceDef> parts;  // in placing order
};

std::string_view after(std::string_view s, char c) {
  const size_t i = s.rfind(c);
  return i == std::string_view::npos ? s : s.substr(i + 1);
}

std::string wheelName(size_t i, size_t count) {
  static const char* const two[] = {"rear", "front"};
  static const char* const three[] = {"rear", "middle", "front"};
  if (count == 2) return two[i];
  if (count == 3) return three[i];
  return std::to_string(i + 1);
}

// The manifest's parts in placing order: the undercarriage (chassis or base, then fenders), the
// wheels, the rest back to front, then the assembly's extras. Parts draw in their manifest order;
// the wheels draw just above the fenders, or above everything on a vehicle without fenders.
AssemblyDef assemblyDef(const std::string& layout, std::string name) {
  AssemblyDef v{layout, std::move(name), vehicleLook(layout, true), {}, {}};
  const VehicleLayout* l = Sprites::vehicle(layout);
  if (!l || l->parts.empty()) return v;
  // "trucks/truck1_chassis" gives "truck1", which every piece of the vehicle is named after.
  const std::string_view first = after(l->parts.front().sprite, '/');
  const std::string prefix(first.substr(0, first.rfind('_')));
  std::vector<PieceDef> under, rest;
  int wheelDepth = 2 * l->parts.back().z + 2;
  for (const VehiclePart& p : l->parts) {
    PieceDef piece{std::string(after(p.sprite, '/')), p.sprite, p.at, 2 * p.z, p.outline};
    const std::string_view role = after(p.sprite, '_');
    if (role == "fenders") wheelDepth = piece.depth + 1;
    (role == "chassis" || role == "base" || role == "fenders" ? under : rest).push_back(piece);
  }
  v.parts = under;
  for (size_t i = 0; i < l->wheels.size(); ++i)
    v.parts.push_back({prefix + "_wheel_" + wheelName(i, l->wheels.size()), l->wheel, l->wheels[i],
                       wheelDepth, "assembly/wheel_outline"});
  v.parts.insert(v.parts.end(), rest.begin(), rest.end());
  for (const Extra& e : kExtras)
    if (layout == e.layout)
      v.extras.push_back({prefix + "_" + e.anchor, "assembly/" + prefix + "_" + e.anchor,
                          Sprites::anchor(layout, e.anchor), wheelDepth + 1});
  v.parts.insert(v.parts.end(), v.extras.begin(), v.extras.end());
  return v;
}

Vec2 spriteSize(const std::string& id) {
  const SpriteInfo* s = Sprites::find(id);
  return s ? Vec2{s->width, s->height} : Vec2{1, 1};
}

AnimTrack track(AnimProperty p, std::vector<std::pair<float, float>> keys, std::string path = {}) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = p;
  for (auto [time, value] : keys) t.keys.push_back({time, value, {}});
  return t;
}

struct Built {
  GameObject* vehicle;
  GameObject* parts;
  float x;
};

Built buildAssembly(const AssemblyDef& v, float x, const std::vector<Vec3>& slots) {
  GameObject* vehicle = createObject(v.name);
  vehicle->setPosition({x, standingY(v.layout, kGroundY - kTyreSink), 0});
  auto* tc = vehicle->addComponent<TruckControl>();

  // Child order matters: assemble shows child 0 (the driving look) as the vehicle backs up and
  // child 1 (the outlines) as the assembly starts.
  GameObject* drive = createObject("DriveLook", vehicle);
  Vehicle look =
      buildVehicle({.layout = v.layout,
                    .into = drive,
                    .looks = {{.name = "Body", .sprite = v.driveLook, .order = kVehicleOrder}},
                    .wheelOrder = kDriveWheelOrder,
                    .control = false});
  for (GameObject* w : look.wheels) tc->Tyres.push_back(w);
  for (const PieceDef& e : v.extras)
    makeSprite(drive, e.name,
               {.sprite = e.sprite, .position = e.at, .order = kVehicleOrder + e.depth});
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
    GameObject* shadow = makeSprite(outlines, d.name,
                                    {.sprite = outlineSprite,
                                     .position = d.at,
                                     .size = size,
                                     .tint = {1, 1, 1, 0.35f},
                                     .order = order});
    auto* sc = shadow->addComponent<BoxCollider2D>();
    sc->isTrigger = true;
    sc->size = size;

    const float s = std::min({1.0f, kSlotFit / size.x, kSlotFit / size.y});
    // The first three wait in the slots, the rest below the bar, out of the mask.
    const Vec3 at = i < 3 ? slots[i] : Vec3{kBarX, kSlotY[2] - kSlotStep * float(i - 2), 0};
    GameObject* part = makeSprite(
        parts, d.name,
        {.sprite = d.sprite, .position = at, .size = size, .order = kBarPieceOrder, .scale = s});
    auto* r = part->getComponent<SpriteRenderer>();
    r->maskInteraction = i < 3 ? MaskInteraction::None : MaskInteraction::VisibleInsideMask;
    auto* pc = part->addComponent<BoxCollider2D>();
    pc->isTrigger = true;
    pc->size = {std::max(size.x, kMinTouch / s), std::max(size.y, kMinTouch / s)};
    pc->setEnabled(i == 0);

    GameObject* ghost = makeSprite(ghosts, d.name + "_ghost",
                                   {.sprite = d.sprite,
                                    .position = at,
                                    .size = size,
                                    .tint = {1, 1, 1, 0.55f},
                                    .order = kGhostOrder,
                                    .scale = s});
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
  // Confetti fountains from both sides of the ground, thrown higher than usual.
  auto fountain = [](Vec3 at, float direction) {
    ParticleDef d = confetti(at);
    d.direction = direction;
    d.speed = {4, 8};
    d.spread = 50;
    return d;
  };
  a.win1 = makeParticles(nullptr, "Win1", fountain({-4.5f, -1.5f, 0}, 70));
  a.win2 = makeParticles(nullptr, "Win2", fountain({6.5f, -1.5f, 0}, 110));
  a.placeparti = makeParticles(nullptr, "PlaceParticles", fountain({0, 0, 0}, 90));
}

}  // namespace

void buildAssemblyScene(const SceneSetup& s, bool train) {
  SceneParts p = buildCommon(s);
  auto* a = p.camera->addComponent<assemble>();
  a->IsTrain = train;
  a->loading = p.curtain;

  makeSprite(nullptr, "Ground",
             {.sprite = "ui/white",
              .position = {0, kGroundY - 2.5f, 0},
              .size = {60, 5},
              .tint = {0.56f, 0.79f, 0.42f, 1},
              .order = -900});
  GameObject* rails =
      makeSprite(nullptr, "Rails",
                 {.sprite = "assembly/rails", .position = {0, kGroundY - 0.15f, 0}, .order = 5});
  rails->setActive(false);
  a->rails = rails;

  // The bar rides on the camera in the scene data; the controller sets it free at the start.
  GameObject* bar = createObject("SideBar", p.camera);
  bar->setLocalPosition({kBarX, 0, 0});
  GameObject* panel =
      makeSprite(bar, "BackPanel", {.sprite = "assembly/sidebar_panel", .order = kBarOrder});
  std::vector<Vec3> slots;
  for (int i = 0; i < 3; ++i) {
    makeSprite(
        panel, "Frame" + std::to_string(i),
        {.sprite = "assembly/slot_frame", .position = {0, kSlotY[i], 0}, .order = kBarOrder + 1});
    GameObject* slot = createObject("Slot" + std::to_string(i), bar);
    slot->setLocalPosition({0, kSlotY[i], 0});
    a->positions.emplace_back(slot);
    slots.push_back({kBarX, kSlotY[i], 0});
  }
  GameObject* maskObj = createObject("Mask", bar);
  maskObj->setLocalPosition({0, kSlotY[1], 0});
  auto* mask = maskObj->addComponent<SpriteMask>();
  mask->sprite = "ui/white";
  mask->size = {kBarWidth, 8.6f};
  a->backpanel = panel;
  a->SideBar = bar;

  // Behind the top slot, a larger glow of the part to place; it goes with the panel at the end.
  GameObject* preview = createObject("Preview", panel);
  preview->setLocalPosition({0, kSlotY[0], 0});
  preview->setLocalScale({1.15f, 1.15f, 1});
  a->indi = makeSprite(preview, "indi", {.tint = {1, 0.95f, 0.6f, 0.6f}, .order = kPreviewOrder});

  // The hand rests on the top slot and glides to the vehicle.
  const float x = train ? kTrainX : kTruckX;
  GameObject* hint = makeHint("HandHint", {.at = slots[0],
                                           .targetAt = {x, kGroundY + 1.3f, 0},
                                           .layer = "Default",
                                           .order = kHandOrder});
  a->indihand = hint;

  GameObject* who = createObject("Character");
  who->setPosition({kCharacterStartX, kGroundY + 0.85f, 0});
  GameObject* body =
      makeSprite(who, "Body", {.sprite = "characters/driver", .order = kCharacterOrder});
  auto* run = body->addComponent<Animator>();
  run->states = {animState("run", 0.32f, true,
                           {track(AnimProperty::PosY, {{0, 0}, {0.16f, 0.18f}, {0.32f, 0}}),
                            track(AnimProperty::Rotation, {{0, -6}, {0.16f, 6}, {0.32f, -6}})})};
  who->setActive(false);
  a->character = who;

  buildParticles(*a);

  std::vector<AssemblyDef> defs;
  if (train)
    defs.push_back(assemblyDef("train/train_engine", "Train"));
  else
    for (int t = 1; t <= 6; ++t)
      defs.push_back(assemblyDef("trucks/truck" + std::to_string(t), "Truck" + std::to_string(t)));
  for (const AssemblyDef& v : defs) {
    Built b = buildAssembly(v, x, slots);
    for (GameObject* part : b.parts->children()) part->getComponent<dragassem>()->indi1 = hint;
    a->Trucks.emplace_back(b.vehicle);
    a->ListItems.emplace_back(b.parts);
    const VehicleLayout* layout = Sprites::vehicle(v.layout);
    const VehiclePart* cab = layout ? layout->part("cab") : nullptr;
    const Vec2 cabAt = cab ? cab->at : Vec2{};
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
