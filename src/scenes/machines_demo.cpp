/*
 * Builds one playable scene around four work machines and lets a test drive the chosen one. The
 * builder lays out the ground, a button and the rig, then hands the finished machines to the
 * MachinesDemo component on the camera. From there the stage counter `work` steers everything:
 * start sets it, and each press of the button picks a machine call by it and moves it on. The
 * debug entry exposes that counter and the job's result, and lets a driver trigger the cement
 * landing.
 */
#include "scenes/machines_demo.h"

#include <algorithm>

#include "core/game_manager.h"
#include "minigames/site/machines.h"
#include "platform/collider.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/site_scene.h"

namespace hh {

namespace {

// The clamp keeps `chosen() - 2` a valid index into the four trucks: 0 gives 2, 9 gives 5. It is
// read again on each call, so TruckChoosed has to stay put while the scene runs.
int chosen() {
  return std::clamp(GameManager::Instance()->TruckChoosed, 2, 5);
}

class PressForward : public Component {
 public:
  Ref<MachinesDemo> site;
  // A tap during a pause is dropped, not kept for later.
  void onPointerDown() override {
    if (GameManager::Instance()->ForPause) return;
    if (MachinesDemo* s = site.get()) s->press();
  }
};

void buildMachinesDemo() {
  SceneSetup s;
  s.index = 5;
  s.background = {0.62f, 0.84f, 0.96f, 1};
  SceneParts parts = buildCommon(s);
  parts.camera->setPosition(site::kSiteCamera);
  auto* demo = parts.camera->addComponent<MachinesDemo>();

  GameObject* working = createObject("working");
  makeSprite(working, "Ground",
             {.sprite = "ui/white",
              .position = {0, -3.4f, 0},
              .size = {40, 3.6f},
              .tint = {0.78f, 0.6f, 0.42f, 1},
              .order = -20});
  makeSprite(working, "Road",
             {.sprite = "ui/white",
              .position = {0, site::kGroundY - 0.35f, 0},
              .size = {40, 0.7f},
              .tint = {0.55f, 0.58f, 0.64f, 1},
              .order = -19});
  makeSprite(working, "Pit",
             {.sprite = "ui/white",
              .position = site::kPit,
              .size = {3.8f, 1.5f},
              .tint = {0.45f, 0.3f, 0.2f, 1},
              .order = -18});
  GameObject* btn = makeSprite(nullptr, "MainBtn",
                               {.sprite = "ui/btn_next",
                                .position = {6.8f, 2.0f, 0},
                                .size = {1.4f, 1.4f},
                                .layer = "drag",
                                .order = 90});
  btn->addComponent<BoxCollider2D>()->size = {1.4f, 1.4f};
  btn->addComponent<PressForward>()->site = demo;
  // Hidden until a machine or cementLanded shows it, so no press can arrive before the job asks
  // for one.
  btn->setActive(false);
  demo->mainBtn = btn;

  SiteRig rig;
  rig.mainBtn = btn;
  for (float x : {-3.0f, 2.5f})
    rig.maskItems.push_back(makeSprite(
        nullptr, "Rubble",
        {.sprite = "machines/side_dirt", .position = {x, site::kGroundY + 0.2f, 0}, .order = 6}));
  GameObject* cement = makeSprite(
      nullptr, "Cement",
      {.sprite = "machines/slab", .position = {6, -1.2f, 0}, .size = {1.6f, 0.9f}, .order = 20});
  cement->addComponent<BoxCollider2D>()->setEnabled(false);
  rig.cement = cement;
  rig.rails = createObject("Rails");
  rig.digged = createObject("Digged");
  // start() finds this object and "working" by name, so the names must match there.
  rig.trucksParent = createObject("Trucks2");
  // The order matters: index 0 must carry Truck6Working, then Truck3Working, Truck4Working and
  // Truck5Working, as start2 and press use them unchecked.
  demo->trucks = buildSiteMachines(rig);
}

bool jobDone(GameObject* t) {
  if (auto* m = t->getComponent<Truck6Working>()) return m->jobDone();
  if (auto* m = t->getComponent<Truck3Working>()) return m->jobDone();
  if (auto* m = t->getComponent<Truck4Working>()) return m->jobDone();
  if (auto* m = t->getComponent<Truck5Working>()) return m->jobDone();
  return false;
}

}  // namespace

void MachinesDemo::awake() {
  entry_ = DebugStateEntry(
      "machines",
      [this] {
        // The trucks are assigned at the very end of the build, after this component is added;
        // until then the report is empty.
        if (!trucks[0]) return nlohmann::json::object();
        return nlohmann::json{{"machinesWork", work}, {"machinesJobDone", jobDone(truck())}};
      },
      [this](const std::string& field, const nlohmann::json&) {
        // The value sent is ignored; naming the field is enough to trigger the landing.
        if (field != "machinesCementLanded") return false;
        cementLanded();
        return true;
      });
}

GameObject* MachinesDemo::truck() const {
  return trucks[size_t(chosen() - 2)];
}

void MachinesDemo::start() {
  // Indexed by truck: 2 begins at stage 4, 3 at 6, 4 at 8 and 5 at 11, matching the ranges in
  // press().
  static constexpr int kFirstStage[4] = {4, 6, 8, 11};
  work = kFirstStage[chosen() - 2];
  // The site lowers its work area and its trucks for the rail layer's job.
  if (chosen() == 3) {
    if (GameObject* w = findObject("working")) {
      // Children scale before they shift, so the ground's centre goes from -3.4 to -3.4 * 0.8 - 1
      // = -3.72.
      w->setPosition({0, -1, 0});
      w->setLocalScale({1, 0.8f, 1});
    }
    if (GameObject* g = findObject("Trucks2")) g->setPosition({0, -1.1f, 0});
  }
  truck()->setActive(true);
  invoke(&MachinesDemo::start2, 2);
}

void MachinesDemo::start2() {
  GameObject* t = truck();
  switch (chosen()) {
    case 2:
      t->getComponent<Truck6Working>()->EnterScreen();
      break;
    case 3:
      t->getComponent<Truck3Working>()->TruckStart();
      break;
    case 4:
      t->getComponent<Truck4Working>()->TruckStart();
      break;
    default:
      t->getComponent<Truck5Working>()->TruckStarted();
      break;
  }
}

void MachinesDemo::press() {
  // Hidden before the machine is called, so a machine that shows the button again during its call
  // keeps it visible.
  mainBtn->setActive(false);
  GameObject* t = truck();
  if (work == 4 || work == 5) t->getComponent<Truck6Working>()->EnterScreen();
  if (work == 6 || work == 7) t->getComponent<Truck3Working>()->TruckWorking();
  if (work == 8 || work == 9) t->getComponent<Truck4Working>()->TruckWorking();
  if (work == 10) t->getComponent<Truck4Working>()->AddingMaterial();
  if (work == 11) t->getComponent<Truck5Working>()->AddCement();
  // Raised only after the checks, so one press runs one stage: truck 4 works at 8 and 9, then adds
  // material at 10.
  ++work;
}

void MachinesDemo::cementLanded() {
  GameObject* t = truck();
  // The negative x scale mirrors the truck to face the other way.
  t->setLocalScale({-1, 1, 1});
  t->setPosition({-2.5f, site::kTruckY, 0});
  if (GameObject* c = findObject("Cement")) c->setActive(false);
  if (GameObject* h = findObject("CementHint")) h->setActive(false);
  mainBtn->setActive(true);
}

std::vector<SceneDef> machinesDemoBuildList() {
  return {{"demo.machines", buildMachinesDemo}};
}

}  // namespace hh
