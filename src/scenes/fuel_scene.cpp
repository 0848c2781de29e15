#include <algorithm>
#include <cmath>
#include <string>

#include "components/hint_gate.h"
#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "minigames/truck/capcolission.h"
#include "minigames/truck/for_fuel.h"
#include "minigames/truck/fuel_drag.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/scenes.h"
#include "selection/truck_paint.h"

namespace hh {

namespace {

// The camera looks up at the forecourt, so the nozzle's reach (x -3..7, y 1..7) is in view.
constexpr Vec3 kCamera{2.5f, 3.5f, 0};
// Where the nozzle hangs on the pump; it jumps back there when the tank is full.
constexpr Vec3 kNozzleRest{7.4f, 5.26f, 0};
constexpr Vec3 kPump{9.1f, 3.1f, 0};
constexpr Vec3 kPumpButton{9.1f, 2.0f, 0};
constexpr Vec3 kGauge{9.1f, 4.35f, 0};
// Trucks wait out of view on the left until they drive in.
constexpr float kTruckStartX = -10.5f;
// The cap of every truck stops here, under the pump's hose.
constexpr float kCapX = 3.2f;
// The trucks' wheels stand on this line of the road.
constexpr float kRoadY = 0;
// Where the hints' fingertips rest before they glide onto the nozzle and the pump button.
constexpr Vec3 kNozzleHintRest{6.6f, 4.4f, 0};
constexpr Vec3 kButtonHintRest{9.8f, 1.2f, 0};
// The nozzle's spout tip from its centre once it has tilted into the tank; the hose leaves from
// its back end.
constexpr Vec3 kSettledTip{-0.75f, -0.25f, 0};
constexpr Vec2 kHoseEnd{0.72f, -0.3f};
constexpr Vec3 kHoseOutlet{8.05f, 1.4f, 0};
constexpr Color kLeaf{0.36f, 0.79f, 0.32f, 1};

// Draws the pump's hose from its outlet to the back of the nozzle, sagging between them.
class Hose : public Component {
 public:
  ObjectRef nozzle;
  void lateUpdate() override {
    GameObject* n = nozzle.get();
    auto* line = gameObject()->getComponent<LineRenderer>();
    if (!n || !line) return;
    const Vec2 a = kHoseOutlet.xy();
    const Vec2 b = n->transformPoint(kHoseEnd);
    const Vec2 c{(a.x + b.x) * 0.5f - 0.5f, std::min(a.y, b.y) - 0.15f * std::abs(a.x - b.x)};
    constexpr int kSegments = 10;
    line->points.clear();
    for (int i = 0; i <= kSegments; ++i) {
      const float t = float(i) / kSegments;
      const Vec2 p = a * ((1 - t) * (1 - t)) + c * (2 * (1 - t) * t) + b * (t * t);
      line->points.push_back(Vec3(p));
    }
  }
};

// The big round button on the pump: a tap runs one pump cycle.
class PumpButton : public Component {
 public:
  Ref<ForFuel> fuel;
  void onPointerDown() override {
    if (GameManager::Instance()->ForPause) return;
    if (ForFuel* f = fuel.get()) f->Pump_Press();
  }
};

void buildScenery(ForFuel& f) {
  makeSprite(nullptr, "Station",
             {.sprite = "fuel/station_bg", .position = {2.5f, 4.1f, 0}, .order = -20});
  makeSprite(nullptr, "Road", {.sprite = "fuel/road", .position = {2.5f, -0.75f, 0}, .order = -10});
  makeSprite(nullptr, "ParkingPlace",
             {.sprite = "fuel/parking_bay", .position = {kCapX - 0.6f, -0.2f, 0}, .order = -9});
  GameObject* rails = createObject("Rails");
  for (int i = 0; i < 4; ++i)
    makeSprite(
        rails, "Rail" + std::to_string(i + 1),
        {.sprite = "fuel/rails", .position = {-4.5f + 6.0f * float(i), 0.72f, 0}, .order = -12});
  rails->setActive(false);
  f.rails = rails;
}

void buildPump(ForFuel& f, Ref<ForFuel> self) {
  GameObject* pump =
      makeSprite(nullptr, "Pump", {.sprite = "fuel/pump", .position = kPump, .order = 2});
  auto* pa = pump->addComponent<Animator>();
  pa->states = {
      animState("idle", 1, true, {}),
      animState(
          "fuelpump", 1, false,
          {animTrack(
               "", AnimProperty::ScaleY,
               {{0, 1, {}}, {0.25f, 1.04f, {}}, {0.5f, 1, {}}, {0.75f, 1.04f, {}}, {1, 1, {}}}),
           animTrack(
               "", AnimProperty::ScaleX,
               {{0, 1, {}}, {0.25f, 0.98f, {}}, {0.5f, 1, {}}, {0.75f, 0.98f, {}}, {1, 1, {}}})})};
  pa->states[1].next = "idle";
  f.pump = pump;

  makeSprite(nullptr, "Gauge", {.sprite = "fuel/gauge", .position = kGauge, .order = 4});
  // Three runs of one second sweep the needle from empty to full; it rests between runs.
  GameObject* needle = makeSprite(
      nullptr, "Needle", {.sprite = "fuel/needle", .position = kGauge, .order = 5, .rotation = 70});
  auto* na = needle->addComponent<Animator>();
  na->states = {animState("fill", 3, false,
                          {animTrack("", AnimProperty::Rotation, {{0, 70, {}}, {3, -70, {}}})})};
  na->setEnabled(false);
  f.needle = needle;

  GameObject* lamp =
      makeSprite(nullptr, "PumpLamp",
                 {.sprite = "fuel/pump_lamp", .position = {kPump.x, 6.25f, 0}, .order = 4});
  auto* la = lamp->addComponent<Animator>();
  la->states = {animState(
      "blink", 0.4f, true,
      {animTrack("", AnimProperty::Alpha, {{0, 1, {}}, {0.2f, 0.35f, {}}, {0.4f, 1, {}}})})};
  la->setEnabled(false);
  f.animitem1 = lamp;

  GameObject* counter =
      makeSprite(nullptr, "PumpCounter",
                 {.sprite = "fuel/counter_wheel", .position = {kPump.x, 5.35f, 0}, .order = 4});
  auto* ca = counter->addComponent<Animator>();
  ca->states = {spinState("count", -360)};
  ca->setEnabled(false);
  f.animitem2 = counter;

  GameObject* button = makeSprite(
      nullptr, "PumpButton", {.sprite = "fuel/big_button", .position = kPumpButton, .order = 20});
  button->addComponent<CircleCollider2D>()->radius = 0.7f;
  button->addComponent<PumpButton>()->fuel = self;
  button->setActive(false);
  f.pumpbtn = button;
  f.indibtn = makeHint("ButtonHint", {.at = kButtonHintRest, .target = button});
}

GameObject* buildNozzle(ForFuel& f) {
  GameObject* nozzle =
      makeSprite(nullptr, "Nozzle",
                 {.sprite = "fuel/nozzle", .position = kNozzleRest, .layer = "brush", .order = 30});
  auto* box = nozzle->addComponent<BoxCollider2D>();
  box->size = {1.7f, 1.15f};
  box->setEnabled(false);
  auto* drag = nozzle->addComponent<FuelDrag>();
  drag->isfuel = true;
  f.filler = nozzle;
  f.indifiller = makeHint("NozzleHint", {.at = kNozzleHintRest, .target = nozzle});
  drag->indi1 = f.indifiller;

  GameObject* hose = createObject("Hose");
  auto* line = hose->addComponent<LineRenderer>();
  line->startWidth = line->endWidth = 0.22f;
  line->startColor = line->endColor = {0.231f, 0.255f, 0.314f, 1};
  line->sortingLayer = "Default";
  line->sortingOrder = 3;
  hose->addComponent<Hose>()->nozzle = nozzle;

  GameObject* holder = createObject("FuelIndiHolder");
  GameObject* glide = makeSprite(holder, "FuelIndi",
                                 {.sprite = "ui/hand_hint",
                                  .position = kNozzleRest - handTip(),
                                  .layer = "drag",
                                  .order = 60});
  f.FuelIndi = glide;
  return nozzle;
}

void buildTruck(ForFuel& f, int i, Collider2D* nozzle) {
  const std::string id = "trucks/truck" + std::to_string(i + 1);
  const float y = standingY(id, kRoadY);
  // Child order matters: ForFuel swaps child 0 (parked) and child 1 (driving) by their place.
  Vehicle v =
      buildVehicle({.layout = id,
                    .name = "Truck" + std::to_string(i + 1),
                    .position = {kTruckStartX, y, 0},
                    .looks = {{.name = "Park", .sprite = vehicleLook(id, false)},
                              {.name = "Drive", .sprite = vehicleLook(id, true), .shown = false}}});
  GameObject* truck = v.object;
  paintTruck(truck);

  const Vec3 capLocal = Vec3(Sprites::anchor(id, "tank"));
  GameObject* cap =
      makeSprite(truck, "Cap", {.sprite = "fuel/tank_cap", .position = capLocal, .order = 13});
  auto* trigger = cap->addComponent<CircleCollider2D>();
  trigger->radius = 0.4f;
  trigger->isTrigger = true;
  auto* cc = cap->addComponent<Capcolission>();
  cc->Tocollide = nozzle;
  const Vec3 capWorld{kCapX, y + capLocal.y, 0};
  cc->pos = capWorld - kSettledTip;
  cc->pos2 = cc->pos + Vec3{0.35f, 0.55f, 0};

  GameObject* hint = makePulseHint(
      truck, "TankHint",
      {.sprite = "fuel/tank_hint", .position = capLocal, .layer = "drag", .order = 55});
  GameObject* mark = createObject("TankMark", truck);
  mark->setLocalPosition(capLocal - handTip());

  truck->setActive(false);
  f.Trucks.push_back(truck);
  f.TankIndi.push_back(hint);
  f.Tankindidumy.push_back(mark);
  f.TruckPosx.push_back(kCapX - capLocal.x);
}

}  // namespace

void buildFuelScene(const SceneSetup& s) {
  SceneParts parts = buildCommon(s);
  parts.camera->setPosition(kCamera);

  auto* f = parts.camera->addComponent<ForFuel>();
  f->loading = parts.curtain;
  buildScenery(*f);
  buildPump(*f, f);
  GameObject* nozzle = buildNozzle(*f);
  auto* nozzleCollider = nozzle->getComponent<Collider2D>();
  for (int i = 0; i < 6; ++i) buildTruck(*f, i, nozzleCollider);
  // One hand at a time: the glide first, then the grab on the nozzle, then the pump button.
  parts.camera->addComponent<HintGate>()->hints = {f->FuelIndi, f->indifiller, f->indibtn};
  f->win1 = makeParticles(nullptr, "Win1", confetti({kCapX - 1.5f, 6.5f, 0}));
  f->win2 = makeParticles(nullptr, "Win2", confetti({kCapX + 2.5f, 6.5f, 0}, kLeaf));
}

}  // namespace hh
