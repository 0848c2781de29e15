#include <string>
#include <vector>

#include "components/truck_control.h"
#include "core/loading.h"
#include "core/mainemenu.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "platform/animator.h"
#include "scenes/common.h"
#include "scenes/menu_popups.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// Tiles of one background, laid along the route so the camera can travel to x = 32.
constexpr float kTileWidth = 18;
constexpr int kTiles = 3;
// Neighbouring tiles overlap a hair so no seam shows between them.
constexpr float kTileOverlap = 0.04f;
// Rail height: the wheels of the train roll on it.
constexpr float kRailY = -3.7f;

// A wheel that turns through the "tyreforward" and "tyreback" states; still until driven.
GameObject* wheel(GameObject* parent, const char* name, Vec2 at, const char* sprite, int order) {
  GameObject* w = makeSprite(parent, name, {sprite, {at.x, at.y, 0}, {}, {}, "Default", order});
  auto* a = w->addComponent<Animator>();
  a->states = {spinState("tyreforward", -360), spinState("tyreback", 360)};
  a->setEnabled(false);
  return w;
}

struct Car {
  const char* sprite;
  float x, y;
  std::vector<Vec2> wheels;
};

GameObject* buildTrain(GameObject* camera, mainemenu* menu) {
  // A child of the camera, so the train rides along while the camera travels.
  GameObject* train = createObject("Train", camera);
  const float engineY = kRailY + 1.45f;
  train->setLocalPosition({-14, engineY, 0});
  auto* tc = train->addComponent<TruckControl>();
  train->addComponent<trainstop>();

  const Car cars[] = {
      {"train/train_wagon", -8.6f, -0.3f, {{-0.91f, -0.72f}, {0.89f, -0.72f}}},
      {"train/train_wagon", -4.5f, -0.3f, {{-0.91f, -0.72f}, {0.89f, -0.72f}}},
      {"train/train_engine", 0, 0, {{-1.41f, -1.02f}, {-0.31f, -1.02f}, {0.99f, -1.02f}}},
  };
  int n = 0;
  for (const Car& c : cars) {
    makeSprite(train, c.sprite == std::string("train/train_engine") ? "Engine" : "Wagon",
               {c.sprite, {c.x, c.y, 0}, {}, {}, "Default", 10});
    for (Vec2 w : c.wheels)
      tc->Tyres.push_back(wheel(train, ("Wheel" + std::to_string(n++)).c_str(),
                                {c.x + w.x, c.y + w.y}, "train/train_wheel", 12));
  }
  // The driving look puffs smoke; the waiting look lets off steam at the station.
  GameObject* look1 =
      makeSprite(train, "train1", {"menu/train_smoke", {0.36f, 2.1f, 0}, {}, {}, "Default", 9});
  GameObject* look2 =
      makeSprite(train, "train2", {"menu/train_steam", {0.3f, -1.0f, 0}, {}, {}, "Default", 14});
  look2->setActive(false);
  menu->train = train;
  menu->train1 = look1;
  menu->train2 = look2;
  return train;
}

// A small train on the far hills, seen when the big one has gone; it also quiets the engine.
GameObject* buildLastTrain(Ref<trainstop> stop) {
  GameObject* last = createObject("LastTrain");
  last->setPosition({37, -1.2f, 0});
  last->setLocalScale({0.35f, 0.35f, 1});
  makeSprite(last, "Engine", {"train/train_engine", {0, 0, 0}, {}, {}, "Default", -880});
  makeSprite(last, "Wagon", {"train/train_wagon", {-4.3f, -0.3f, 0}, {}, {}, "Default", -880});
  auto* a = last->addComponent<Animator>();
  AnimState s;
  s.name = "arrive";
  s.length = 4;
  s.loop = false;
  AnimTrack t;
  t.property = AnimProperty::PosX;
  t.keys = {{0, 39, {}}, {4, 35, {}}};
  s.tracks.push_back(t);
  s.events.push_back({0.5f, [stop] {
                        if (trainstop* ts = stop.get()) ts->soundoff();
                      }});
  a->states = {s};
  last->setActive(false);
  return last;
}

}  // namespace

void buildMenuScene() {
  buildServices();
  SceneSetup s;
  s.index = 0;
  s.background = {0.56f, 0.82f, 0.98f, 1};
  SceneParts p = buildCommon(s);
  auto* menu = p.camera->addComponent<mainemenu>();
  Ref<mainemenu> ref(menu);

  const char* looks[] = {"menu/bg_meadow", "menu/bg_desert", "menu/bg_snow"};
  for (int b = 0; b < 3; ++b) {
    GameObject* bg = createObject("Bg" + std::to_string(b));
    for (int t = 0; t < kTiles; ++t)
      makeSprite(bg, "Tile" + std::to_string(t),
                 {looks[b],
                  {float(t) * kTileWidth, 0, 0},
                  {kTileWidth + kTileOverlap, 10},
                  {},
                  "Default",
                  -900});
    bg->setActive(false);
    menu->Bgs.push_back(bg);
  }

  GameObject* train = buildTrain(p.camera, menu);
  menu->LastTrain = buildLastTrain(train->getComponent<trainstop>());
  menu->settingpanel = p.settings->SettingPanelPopup;
  menu->loading = p.curtain->gameObject();

  GameObject* canvas = makeCanvas("MenuCanvas", 10);
  // Everything a child taps stays clear of the banner along the top edge.
  makeImage(canvas, "Logo", {{0.5f, 1}, {0, -275}, {440, 220}, "menu/logo"});
  menu->playbtn =
      makeButton(canvas, "PlayButton", {{0.5f, 0.5f}, {0, -10}, {320, 320}, "ui/btn_play"}, [ref] {
        if (mainemenu* m = ref.get()) m->OnPlay();
      });
  auto op = [ref](void (mainemenu::*f)()) {
    return [ref, f] {
      if (mainemenu* m = ref.get()) (m->*f)();
    };
  };
  // The pop-ups add their own actions; these buttons click as well.
  auto click = [] {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->buttonClick);
  };
  const struct {
    const char* name;
    const char* sprite;
    Vec2 anchor;
    Vec2 at;
    ObjectRef mainemenu::*field;
    Callback action;
  } buttons[] = {
      {"ExitButton", "menu/btn_exit", {0, 0.5f}, {130, 290}, &mainemenu::exit, click},
      {"PrivacyButton",
       "menu/btn_privacy",
       {0, 0.5f},
       {130, 100},
       &mainemenu::privacybtn,
       op(&mainemenu::PrivacyShow)},
      {"RateButton",
       "menu/btn_rate",
       {0, 0.5f},
       {130, -90},
       &mainemenu::rateusbtn,
       op(&mainemenu::ForRateUs)},
      {"MoreGamesButton", "menu/btn_more", {1, 0.5f}, {-130, 100}, &mainemenu::moregames, click},
      {"NoAdsButton", "menu/btn_noads", {1, 0.5f}, {-130, -90}, &mainemenu::NoAds, click},
  };
  for (const auto& b : buttons)
    menu->*b.field = makeButton(canvas, b.name, {b.anchor, b.at, {170, 170}, b.sprite}, b.action);
  // The scene's settings button joins the others, in the menu's look.
  if (GameObject* set = p.settings->set_btn_main.get()) {
    auto* r = set->getComponent<UIRect>();
    r->anchor = {1, 0.5f};
    r->anchoredPosition = {-130, 290};
    r->size = {170, 170};
    set->getComponent<UIImage>()->sprite = "menu/btn_settings";
    menu->setbtn = set;
  }
  buildMenuPopUps(menu, canvas);
}

}  // namespace hh
