#include <string>
#include <vector>

#include "components/rope_bridge.h"
#include "components/truck_control.h"
#include "core/game_manager.h"
#include "minigames/site/machines.h"
#include "minigames/site/work_drag.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/site_scene.h"

namespace hh {

namespace {

// Draw orders on the site: the road's objects below 10, vehicles from 10 (wheels at 12), the
// machines' moving parts above their trucks.
constexpr int kBehindBody = 8;
constexpr int kBody = 10;
constexpr int kPart = 14;
constexpr int kCarried = 16;
constexpr int kGroundFx = 5;

// A vehicle standing on the road at `x`: child 0 the look it starts with, child 1 the other
// look (hidden), then its wheels, driven by its TruckControl. Its origin stays at the trucks'
// height, which the machines' parts are laid out from.
GameObject* makeVehicle(GameObject* group, const std::string& name, int artTruck, float x,
                        bool parkedFirst) {
  const std::string layout = "trucks/truck" + std::to_string(artTruck + 1);
  const LookDef standing{.name = "Standing", .sprite = vehicleLook(layout, false), .order = kBody};
  const LookDef driving{.name = "Driving", .sprite = vehicleLook(layout, true), .order = kBody};
  LookDef first = parkedFirst ? standing : driving;
  LookDef second = parkedFirst ? driving : standing;
  second.shown = false;
  return buildVehicle({.layout = layout,
                       .name = name,
                       .parent = group,
                       .position = {x, site::kTruckY, 0},
                       .body = {0, standingY(layout, site::kGroundY) - site::kTruckY},
                       .looks = {first, second}})
      .object;
}

// Dirt and dust the machines throw while they work, in front of their trucks.
ParticleDef workFx(ParticleDef d) {
  d.sprite = "fx/particle_dot";
  d.looping = true;
  d.duration = 1;
  return d;
}

constexpr Color kMudColor{0.66f, 0.42f, 0.24f, 1};
constexpr Color kCementColor{0.72f, 0.75f, 0.8f, 1};
constexpr Color kDustColor{0.9f, 0.86f, 0.78f, 0.8f};

ParticleSystem* wheelMud(GameObject* truck, Vec2 rearWheel) {
  return makeParticles(truck, "Mud",
                       workFx({.position = {rearWheel.x - 0.4f, rearWheel.y - 0.3f, 0},
                               .color = kMudColor,
                               .rate = 25,
                               .speed = {1.5f, 3},
                               .lifetime = 0.9f,
                               .direction = 150,
                               .spread = 50,
                               .gravity = {0, -4},
                               .size = {0.22f, 0.1f},
                               .order = kPart}));
}

Vec2 rearWheel(GameObject* truck) {
  GameObject* w = truck->findChild("Wheel1");
  return w ? w->localPosition().xy() : Vec2{-1.4f, -1};
}

// ---- truck 2: drives in and out over the site; its mask hides the site's loose bits ----

GameObject* buildTruck2(SiteRig& rig) {
  GameObject* t = makeVehicle(rig.machines, "Truck3", 2, -16, true);
  auto* m = t->addComponent<Truck6Working>();
  m->mainButton = rig.mainBtn;
  for (GameObject* item : rig.maskItems) m->items.push_back(item);
  m->mud = wheelMud(t, rearWheel(t));

  GameObject* mask = createObject("SiteMask", rig.machines);
  mask->setLocalPosition(site::kMaskArea.center());
  auto* sm = mask->addComponent<SpriteMask>();
  sm->sprite = "machines/mask_patch";
  sm->size = site::kMaskArea.size();
  mask->setActive(false);
  m->maskRef = mask;
  return t;
}

// ---- truck 3: the rail layer ----

// A rope between two end points, the rail layer's cables and the mixer's hose: `segments` links
// of `link` units rest between them, so a rope shorter than the gap hangs taut and a longer one
// sags.
struct CableDef {
  int segments = 8;
  float link = 0.15f;
  float width = 0.07f;
  int order = 0;
};

GameObject* makeCable(GameObject* parent, std::string name, GameObject* from, GameObject* to,
                      const CableDef& d) {
  GameObject* c = createObject(std::move(name), parent);
  auto* line = c->addComponent<LineRenderer>();
  line->startColor = line->endColor = {0.231f, 0.255f, 0.314f, 1};
  line->sortingOrder = d.order;
  auto* rope = c->addComponent<RopeBridge>();
  rope->StartPoint = from;
  rope->EndPoint = to;
  rope->segmentLength = d.segments;
  rope->ropeSegLen = d.link;
  rope->lineWidth = d.width;
  return c;
}

// The carried rails and the carriers are drawn at a smaller scale inside the machine: the
// rails' moves (lift to 0.95, out to 4.7, down to -4.2) then land each rail on the road.
constexpr float kRigScale = 0.535f;
constexpr Vec3 kRailRig{-0.61f, 0.2f, 0};
constexpr Vec3 kCarrierRig{-0.61f, 1.5f, 0};
// How far the rail lands in front of where the machine stands.
constexpr float kRailReach = kRailRig.x + 4.7f * kRigScale;
// Where the machine stops for each rail.
constexpr float kRailStops[3] = {-6.9f, -0.5f, 5.72f};
// The rope of a pulley at y scale 1, in the pulley's own units.
constexpr float kRopeLength = 3.9f;

GameObject* buildTruck3(SiteRig& rig) {
  GameObject* t = makeVehicle(rig.machines, "Truck4", 3, -16, true);
  auto* m = t->addComponent<Truck3Working>();
  m->Mainbtn = rig.mainBtn;
  const float wide = site::kRailLength / kRigScale;

  GameObject* railRig = createObject("RailRig", t);
  railRig->setLocalPosition(kRailRig);
  railRig->setLocalScale({kRigScale, kRigScale, 1});
  GameObject* carrierRig = createObject("CarrierRig", t);
  carrierRig->setLocalPosition(kCarrierRig);
  carrierRig->setLocalScale({kRigScale, kRigScale, 1});

  // The rails wait on the deck one on top of the other, the next to lay on top.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    GameObject* r = createObject("Rail" + n, railRig);
    r->setLocalPosition({0.6f, 0.1f, 0});
    m->Railsanim.push_back(makeSprite(
        r, "Look",
        {.sprite = "machines/rail", .size = {wide, 0.5f / kRigScale}, .order = kCarried - i}));
    m->Rails.push_back(r);
    GameObject* laid = makeSprite(rig.machines, "RoadRail" + n,
                                  {.sprite = "machines/rail",
                                   .position = {kRailStops[i] + kRailReach, site::kRailY, 0},
                                   .size = {site::kRailLength, 0.64f},
                                   .order = kGroundFx});
    laid->setActive(false);
    m->RoadRails.push_back(laid);
  }
  // The mast that holds the carriers' track over the deck.
  makeSprite(t, "Mast",
             {.sprite = "machines/carrier",
              .position = {kCarrierRig.x - 0.35f, 0.85f, 0},
              .size = {1.5f, 0.36f},
              .order = kBehindBody,
              .rotation = 90});
  makeSprite(t, "Track",
             {.sprite = "machines/carrier",
              .position = {kCarrierRig.x + 0.35f, kCarrierRig.y - 0.06f, 0},
              .size = {1.9f, 0.2f},
              .order = kPart - 1});

  GameObject* carriers[2];
  GameObject* pulleys[2];
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    GameObject* c = createObject("Carrier" + n, carrierRig);
    c->setLocalPosition({1.64f * float(i), 0, 0});
    makeSprite(c, "Look", {.sprite = "machines/carrier", .order = kPart + i});
    GameObject* p = createObject("Pulley" + n, c);
    p->setLocalPosition({i == 0 ? -0.4f : -1.2f, -0.1f, 0});
    makeSprite(p, "Block",
               {.sprite = "machines/pulley",
                .position = {0, -0.3f, 0},
                .size = {0.44f, 0.6f},
                .order = kPart + 2});
    GameObject* hook = createObject("Hook", p);
    hook->setLocalPosition({0, -kRopeLength, 0});
    carriers[i] = c;
    pulleys[i] = p;
    // About as long as the shortest drop (the pulley at 0.6 of its height), so the cable hangs
    // taut at every drop and swings only a little while the rail is carried.
    GameObject* cable =
        makeCable(t, "String" + n, p, hook, {.segments = 40, .link = 0.035f, .order = kPart + 1});
    cable->setActive(false);
    (i == 0 ? m->string1 : m->string2) = cable;
  }
  m->machine1 = carriers[0];
  m->machine2 = carriers[1];
  m->pully1 = pulleys[0];
  m->pully2 = pulleys[1];
  return t;
}

// ---- truck 4: the digger with its backhoe, the soil heap and the second truck with bars ----

// The backhoe's boom and stick angles (degrees) at rest, in the pit, over the heap.
AnimState backhoeState(const char* name, float length, bool loop,
                       std::vector<std::pair<float, std::pair<float, float>>> keys) {
  std::vector<AnimKey> boom, stick;
  for (auto& [time, pose] : keys) {
    boom.push_back({time, pose.first, {}});
    stick.push_back({time, pose.second, {}});
  }
  return animState(name, length, loop,
                   {animTrack("Boom", AnimProperty::Rotation, boom),
                    animTrack("Boom/Stick", AnimProperty::Rotation, stick)});
}

GameObject* buildTruck4(SiteRig& rig) {
  GameObject* t = makeVehicle(rig.machines, "Truck5", 4, -16, true);
  auto* m = t->addComponent<Truck4Working>();
  m->MainBtn = rig.mainBtn;
  m->mud = wheelMud(t, rearWheel(t));

  // The boom points back (-x) from its pivot at the rear; the stick hangs from the boom's end.
  GameObject* hoe = createObject("Backhoe", t);
  hoe->setLocalPosition({-1.8f, 0.5f, 0});
  GameObject* boom = createObject("Boom", hoe);
  boom->setLocalRotation(-30);
  makeSprite(boom, "Look",
             {.sprite = "machines/backhoe_boom",
              .position = {-1.2f, 0, 0},
              .size = {2.6f, 0.5f},
              .order = kBehindBody});
  GameObject* stick = createObject("Stick", boom);
  stick->setLocalPosition({-2.4f, 0, 0});
  stick->setLocalRotation(120);
  GameObject* stickLook = makeSprite(stick, "Look",
                                     {.sprite = "machines/backhoe_stick",
                                      .position = {-0.75f, -0.15f, 0},
                                      .size = {1.9f, 1.0f},
                                      .order = kBehindBody + 1});
  stickLook->getComponent<SpriteRenderer>()->flipX = true;
  auto* anim = hoe->addComponent<Animator>();
  const std::pair<float, float> rest{-30, 120}, pit{60, 30}, heap{-10, 40}, dump{-10, 10};
  anim->states = {
      backhoeState("idle", 1, true, {{0, rest}}),
      backhoeState("worki", 3, false,
                   {{0, rest}, {0.9f, pit}, {1.3f, pit}, {1.8f, heap}, {2.3f, dump}, {3, rest}})};
  anim->states[1].next = "idle";
  m->truck = anim;

  // The heap grows from its foot.
  GameObject* soil = createObject("SoilHeap", rig.machines);
  soil->setLocalPosition(site::kSoilHeap);
  soil->setLocalScale({0, 0, 1});
  makeSprite(soil, "Look",
             {.sprite = "machines/soil_heap",
              .position = {0, 0.75f, 0},
              .size = {3.2f, 1.5f},
              .order = kGroundFx + 1});
  makeSprite(soil, "Flag",
             {.sprite = "machines/flag", .position = {0.3f, 1.9f, 0}, .order = kGroundFx + 2})
      ->setActive(false);
  m->soil = soil;
  GameObject* side = createObject("SideDirt", rig.machines);
  side->setLocalPosition({site::kPit.x - 1.9f, site::kPit.y + 0.2f, 0});
  side->setLocalScale({0, 0, 1});
  makeSprite(side, "Look",
             {.sprite = "machines/side_dirt",
              .position = {0, 0.3f, 0},
              .size = {1.8f, 0.65f},
              .order = kGroundFx + 1});
  m->sidedirt = side;
  m->parti = makeParticles(rig.machines, "DigDirt",
                           workFx({.position = site::kPit,
                                   .color = kMudColor,
                                   .rate = 35,
                                   .speed = {2, 4},
                                   .spread = 80,
                                   .gravity = {0, -7},
                                   .size = {0.3f, 0.1f},
                                   .order = kPart}));

  // The second truck backs in from the right with the bars lying on its bed.
  GameObject* second = makeVehicle(rig.machines, "BarsTruck", 0, 20, false);
  GameObject* bundle = createObject("Structure", second);
  bundle->setLocalPosition({-0.6f, 1.15f, 0});
  for (int i = 0; i < site::kBarCount; ++i) {
    const std::string n = std::to_string(i + 1);
    GameObject* bar = makeSprite(bundle, "Bar" + n,
                                 {.sprite = "machines/bar",
                                  .position = {0, 0.16f * float(i), 0},
                                  .size = {0.26f, 1.7f},
                                  .order = kCarried,
                                  .rotation = 90});
    m->barstruck.push_back(bar);
    GameObject* place = createObject("BarPlace" + n, rig.machines);
    place->setLocalPosition({site::kPit.x - 1.05f + 0.7f * float(i), site::kPit.y + 0.3f, 0});
    m->barscement.push_back(place);
  }
  m->structure = bundle;
  second->setActive(false);
  m->truck2 = second;
  return t;
}

// ---- truck 5: the cement mixer ----

GameObject* buildTruck5(SiteRig& rig) {
  GameObject* t = makeVehicle(rig.machines, "Truck6", 5, -16, true);
  auto* m = t->addComponent<Truck5Working>();
  m->cement = rig.cement;
  // The cement's own resting hint, which the load hides while it is held and once it lands.
  auto* drag = rig.cement ? rig.cement->getComponent<WorkDrag>() : nullptr;
  if (drag && drag->indi1) {
    m->indi = drag->indi1;
  } else {
    const Vec3 cementAt = rig.cement ? rig.cement->position() : Vec3{6, -1, 0};
    m->indi = makeHint("CementHint", {.at = cementAt, .target = t, .parent = rig.machines});
    if (drag) drag->indi1 = m->indi;
  }

  GameObject* mount = createObject("MixerMount", t);
  mount->setLocalPosition({2.45f, 0.05f, 0});
  GameObject* stand = createObject("Stand", mount);
  stand->setLocalPosition({-4.2f, 0, 0});
  makeSprite(stand, "Look",
             {.sprite = "machines/mixer_stand",
              .position = {0, -0.3f, 0},
              .size = {0.5f, 1.6f},
              .order = kBehindBody});
  m->stand = stand;
  GameObject* mixer = createObject("Mixer", mount);
  mixer->setLocalPosition({-2.95f, 0.5f, 0});
  makeSprite(mixer, "Drum",
             {.sprite = "machines/mixer_drum_a", .size = {2.6f, 1.5f}, .order = kPart});
  auto* turn = mixer->addComponent<Animator>();
  turn->states = {animState(
      "turn", 0.5f, true,
      {animTrack("Drum", AnimProperty::Sprite,
                 {{0, 0, "machines/mixer_drum_a"}, {0.25f, 0, "machines/mixer_drum_b"}})})};
  turn->setEnabled(false);
  m->mixer = mixer;
  // The water hose from the tank behind the cab to the drum's mouth follows the drum as it tips.
  GameObject* tap = createObject("HoseTap", t);
  tap->setLocalPosition({0.9f, 0.35f, 0});
  GameObject* mouth = createObject("HoseEnd", mixer);
  mouth->setLocalPosition({1.2f, 0.25f, 0});
  // Longer than the gap, so the hose sags between the tank and the drum.
  makeCable(t, "Hose", tap, mouth,
            {.segments = 8, .link = 0.1f, .width = 0.1f, .order = kPart + 1});
  m->cementparti = makeParticles(mixer, "CementPour",
                                 workFx({.position = {1.35f, -0.1f, 0},
                                         .color = kCementColor,
                                         .rate = 60,
                                         .speed = {1, 2},
                                         .lifetime = 0.8f,
                                         .direction = 270,
                                         .spread = 20,
                                         .gravity = {0, -9},
                                         .size = {0.3f, 0.25f},
                                         .order = kPart}));

  // The slab is poured into the pit: its object sits at the slab's final height and its look
  // higher up, so it grows from the bottom of the pit.
  GameObject* slab = createObject("CementSlab", rig.machines);
  slab->setLocalPosition({site::kPit.x - 0.6f, -2.4f, 0});
  slab->setLocalScale({0, 0, 1});
  makeSprite(slab, "Look",
             {.sprite = "machines/slab",
              .position = {0, site::kPit.y - site::kSlabY, 0},
              .size = {3.8f, 0.8f},
              .order = kGroundFx + 2});
  m->cementslab = slab;
  // The bars lie in the pit, so they belong to the site and hide with it at the quarry.
  GameObject* bars = makeSprite(rig.site ? rig.site : rig.machines, "PitBars",
                                {.sprite = "machines/pit_bars",
                                 .position = site::kPit,
                                 .size = {3.2f, 1.4f},
                                 .order = kGroundFx + 1});
  bars->setActive(GameManager::Instance()->TruckChoosed == 5);
  m->bars = bars;
  m->clouds = makeParticles(rig.machines, "PourClouds",
                            workFx({.position = site::kPit,
                                    .color = kDustColor,
                                    .rate = 12,
                                    .speed = {0.5f, 1.2f},
                                    .lifetime = 1.4f,
                                    .spread = 140,
                                    .gravity = {0, 0.5f},
                                    .size = {0.6f, 1.1f},
                                    .order = kPart}));
  return t;
}

}  // namespace

std::array<GameObject*, 4> buildSiteMachines(SiteRig& rig) {
  rig.machines = createObject("Machines", rig.trucksParent);
  std::array<GameObject*, 4> out = {buildTruck2(rig), buildTruck3(rig), buildTruck4(rig),
                                    buildTruck5(rig)};
  for (GameObject* t : out) t->setActive(false);
  return out;
}

}  // namespace hh
