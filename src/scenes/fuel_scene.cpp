#include <algorithm>
#include <cmath>
#include <string>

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
// Fingertip of ui/hand_hint from its centre.
// The nozzle's spout tip from its centre once it has tilted into the tank; the hose leaves from
// its back end.
constexpr Vec3 kSettledTip{-0.75f, -0.25f, 0};
constexpr Vec2 kHoseEnd{0.72f, -0.3f};
constexpr Vec3 kHoseOutlet{8.05f, 1.4f, 0};

struct TruckArt {
  float y;  // body centre height that puts the wheels on the road
  float wheel;
  int wheels;
  Vec2 at[3];
  Vec2 cap;  // the tank cap, from the body centre
};
constexpr TruckArt kTrucks[6] = {
    {1.26f, 1.18f, 3, {{-1.42f, -0.67f}, {-0.27f, -0.67f}, {1.63f, -0.67f}}, {0.66f, -0.28f}},
    {1.31f, 1.18f, 3, {{-1.37f, -0.72f}, {-0.22f, -0.72f}, {1.73f, -0.72f}}, {0.72f, -0.33f}},
    {1.41f, 1.18f, 3, {{-1.41f, -0.82f}, {-0.26f, -0.82f}, {1.69f, -0.82f}}, {0.70f, -0.43f}},
    {1.32f, 1.18f, 2, {{-1.22f, -0.73f}, {1.48f, -0.73f}, {0, 0}}, {0.14f, -0.33f}},
    {1.44f, 1.42f, 2, {{-1.24f, -0.73f}, {0.96f, -0.73f}, {0, 0}}, {-0.14f, -0.05f}},
    {1.26f, 1.18f, 3, {{-1.41f, -0.67f}, {-0.26f, -0.67f}, {1.74f, -0.67f}}, {0.73f, -0.28f}},
};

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

ParticleSystem* celebration(std::string name, Vec3 at, Color c) {
  GameObject* o = createObject(std::move(name));
  o->setPosition(at);
  auto* ps = o->addComponent<ParticleSystem>();
  ps->sprite = "fx/particle_star";
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.4f;
  ps->rate = 20;
  ps->burst = 24;
  ps->speed = 3;
  ps->speedMax = 6;
  ps->lifetime = 1.4f;
  ps->spread = 120;
  ps->gravity = {0, -6};
  ps->startSize = 0.35f;
  ps->endSize = 0.15f;
  ps->startColor = c;
  ps->sortingLayer = "drag";
  ps->sortingOrder = 80;
  return ps;
}

void buildScenery(ForFuel& f) {
  makeSprite(nullptr, "Station", {"fuel/station_bg", {2.5f, 4.1f, 0}, {}, {}, "Default", -20});
  makeSprite(nullptr, "Road", {"fuel/road", {2.5f, -0.75f, 0}, {}, {}, "Default", -10});
  makeSprite(nullptr, "ParkingPlace",
             {"fuel/parking_bay", {kCapX - 0.6f, -0.2f, 0}, {}, {}, "Default", -9});
  GameObject* rails = createObject("Rails");
  for (int i = 0; i < 4; ++i)
    makeSprite(rails, "Rail" + std::to_string(i + 1),
               {"fuel/rails", {-4.5f + 6.0f * float(i), 0.72f, 0}, {}, {}, "Default", -12});
  rails->setActive(false);
  f.rails = rails;
}

void buildPump(ForFuel& f, Ref<ForFuel> self) {
  GameObject* pump = makeSprite(nullptr, "Pump", {"fuel/pump", kPump, {}, {}, "Default", 2});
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

  makeSprite(nullptr, "Gauge", {"fuel/gauge", kGauge, {}, {}, "Default", 4});
  // Three runs of one second sweep the needle from empty to full; it rests between runs.
  GameObject* needle =
      makeSprite(nullptr, "Needle", {"fuel/needle", kGauge, {}, {}, "Default", 5, 70});
  auto* na = needle->addComponent<Animator>();
  na->states = {animState("fill", 3, false,
                          {animTrack("", AnimProperty::Rotation, {{0, 70, {}}, {3, -70, {}}})})};
  na->setEnabled(false);
  f.needle = needle;

  GameObject* lamp = makeSprite(nullptr, "PumpLamp",
                                {"fuel/pump_lamp", {kPump.x, 6.25f, 0}, {}, {}, "Default", 4});
  auto* la = lamp->addComponent<Animator>();
  la->states = {animState(
      "blink", 0.4f, true,
      {animTrack("", AnimProperty::Alpha, {{0, 1, {}}, {0.2f, 0.35f, {}}, {0.4f, 1, {}}})})};
  la->setEnabled(false);
  f.animitem1 = lamp;

  GameObject* counter = makeSprite(
      nullptr, "PumpCounter", {"fuel/counter_wheel", {kPump.x, 5.35f, 0}, {}, {}, "Default", 4});
  auto* ca = counter->addComponent<Animator>();
  ca->states = {spinState("count", -360)};
  ca->setEnabled(false);
  f.animitem2 = counter;

  GameObject* button =
      makeSprite(nullptr, "PumpButton", {"fuel/big_button", kPumpButton, {}, {}, "Default", 20});
  button->addComponent<CircleCollider2D>()->radius = 0.7f;
  button->addComponent<PumpButton>()->fuel = self;
  button->setActive(false);
  f.pumpbtn = button;
  f.indibtn = makeHandHint(nullptr, "ButtonHint", kPumpButton);
}

GameObject* buildNozzle(ForFuel& f) {
  GameObject* nozzle =
      makeSprite(nullptr, "Nozzle", {"fuel/nozzle", kNozzleRest, {}, {}, "brush", 30});
  auto* box = nozzle->addComponent<BoxCollider2D>();
  box->size = {1.7f, 1.15f};
  box->setEnabled(false);
  auto* drag = nozzle->addComponent<FuelDrag>();
  drag->isfuel = true;
  f.filler = nozzle;
  f.indifiller = makeHandHint(nullptr, "NozzleHint", kNozzleRest + Vec3{0.1f, -0.1f, 0});
  drag->indi1 = f.indifiller;

  GameObject* hose = createObject("Hose");
  auto* line = hose->addComponent<LineRenderer>();
  line->startWidth = line->endWidth = 0.22f;
  line->startColor = line->endColor = {0.231f, 0.255f, 0.314f, 1};
  line->sortingLayer = "Default";
  line->sortingOrder = 3;
  hose->addComponent<Hose>()->nozzle = nozzle;

  GameObject* holder = createObject("FuelIndiHolder");
  GameObject* glide =
      makeSprite(holder, "FuelIndi", {"ui/hand_hint", kNozzleRest - kHandTip, {}, {}, "drag", 60});
  f.FuelIndi = glide;
  return nozzle;
}

void buildTruck(ForFuel& f, int i, Collider2D* nozzle) {
  const TruckArt& a = kTrucks[i];
  const std::string id = "trucks/truck" + std::to_string(i + 1);
  const float parkX = kCapX - a.cap.x;
  GameObject* truck = createObject("Truck" + std::to_string(i + 1));
  truck->setPosition({kTruckStartX, a.y, 0});
  makeSprite(truck, "Park", {id + "_body_park", {}, {}, {}, "Default", 10});
  makeSprite(truck, "Drive", {id + "_body_drive", {}, {}, {}, "Default", 10})->setActive(false);
  paintTruck(truck);
  auto* tc = truck->addComponent<TruckControl>();
  for (int w = 0; w < a.wheels; ++w)
    tc->Tyres.push_back(makeWheel(truck, w + 1, a.at[w], id + "_wheel", a.wheel));

  const Vec3 capLocal{a.cap.x, a.cap.y, 0};
  GameObject* cap = makeSprite(truck, "Cap", {"fuel/tank_cap", capLocal, {}, {}, "Default", 13});
  auto* trigger = cap->addComponent<CircleCollider2D>();
  trigger->radius = 0.4f;
  trigger->isTrigger = true;
  auto* cc = cap->addComponent<Capcolission>();
  cc->Tocollide = nozzle;
  const Vec3 capWorld{kCapX, a.y + a.cap.y, 0};
  cc->pos = capWorld - kSettledTip;
  cc->pos2 = cc->pos + Vec3{0.35f, 0.55f, 0};

  GameObject* hint =
      makeSprite(truck, "TankHint", {"fuel/tank_hint", capLocal, {}, {}, "drag", 55});
  auto* ha = hint->addComponent<Animator>();
  ha->states = {animState(
      "pulse", 0.8f, true,
      {animTrack("", AnimProperty::ScaleX, {{0, 1, {}}, {0.4f, 1.25f, {}}, {0.8f, 1, {}}}),
       animTrack("", AnimProperty::ScaleY, {{0, 1, {}}, {0.4f, 1.25f, {}}, {0.8f, 1, {}}})})};
  hint->setActive(false);
  GameObject* mark = createObject("TankMark", truck);
  mark->setLocalPosition(capLocal - kHandTip);

  truck->setActive(false);
  f.Trucks.push_back(truck);
  f.TankIndi.push_back(hint);
  f.Tankindidumy.push_back(mark);
  f.TruckPosx.push_back(parkX);
}

}  // namespace

void buildFuelScene() {
  SceneSetup s;
  s.index = 4;
  s.background = {0.85f, 0.92f, 0.98f, 1};
  SceneParts parts = buildCommon(s);
  parts.camera->setPosition(kCamera);

  auto* f = parts.camera->addComponent<ForFuel>();
  f->loading = parts.curtain;
  buildScenery(*f);
  buildPump(*f, f);
  GameObject* nozzle = buildNozzle(*f);
  auto* nozzleCollider = nozzle->getComponent<Collider2D>();
  for (int i = 0; i < 6; ++i) buildTruck(*f, i, nozzleCollider);
  f->win1 = celebration("Win1", {kCapX - 1.5f, 6.5f, 0}, {1, 0.79f, 0.2f, 1});
  f->win2 = celebration("Win2", {kCapX + 2.5f, 6.5f, 0}, {0.36f, 0.79f, 0.32f, 1});
}

}  // namespace hh
