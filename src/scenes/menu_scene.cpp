#include <string>
#include <vector>

#include "components/truck_control.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "menu/mainemenu.h"
#include "platform/animator.h"
#include "popups/parents_page.h"
#include "scenes/common.h"
#include "scenes/menu_popups.h"
#include "scenes/parents_page_ui.h"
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
// The traffic's road lies in the meadow between the hills and the rails.
constexpr Vec3 kRoad{0, -2.75f, 0};
constexpr float kTrafficScale = 0.8f;

GameObject* buildTrain(GameObject* camera, mainemenu* menu) {
  // A child of the camera, so the train rides along while the camera travels.
  GameObject* train = createObject("Train", camera);
  const float engineY = kRailY + 1.45f;
  train->setLocalPosition({-14, engineY, 0});
  auto* tc = train->addComponent<TruckControl>();
  train->addComponent<trainstop>();

  const struct {
    const char* name;
    const char* layout;
    Vec2 at;
  } cars[] = {
      {"Wagon", "train/train_wagon", {-8.6f, -0.3f}},
      {"Wagon", "train/train_wagon", {-4.5f, -0.3f}},
      {"Engine", "train/train_engine", {0, 0}},
  };
  for (const auto& c : cars) {
    Vehicle v = buildVehicle({.layout = c.layout,
                              .name = c.name,
                              .parent = train,
                              .position = c.at,
                              .looks = {{.name = "Body", .sprite = vehicleLook(c.layout, true)}},
                              .control = false});
    for (GameObject* w : v.wheels) tc->Tyres.push_back(w);
  }
  // The driving look puffs smoke; the waiting look lets off steam at the station.
  GameObject* look1 = makeSprite(
      train, "train1", {.sprite = "menu/train_smoke", .position = {0.36f, 2.1f, 0}, .order = 9});
  GameObject* look2 = makeSprite(
      train, "train2", {.sprite = "menu/train_steam", .position = {0.3f, -1.0f, 0}, .order = 14});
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
  makeSprite(last, "Engine", {.sprite = "train/train_engine", .order = -880});
  makeSprite(last, "Wagon",
             {.sprite = "train/train_wagon", .position = {-4.3f, -0.3f, 0}, .order = -880});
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

void buildMenuScene(const SceneSetup& s) {
  buildServices();
  SceneParts p = buildCommon(s);
  auto* menu = p.camera->addComponent<mainemenu>();
  Ref<mainemenu> ref(menu);

  const char* looks[] = {"menu/bg_meadow", "menu/bg_desert", "menu/bg_snow"};
  for (int b = 0; b < 3; ++b) {
    GameObject* bg = createObject("Bg" + std::to_string(b));
    for (int t = 0; t < kTiles; ++t)
      makeSprite(bg, "Tile" + std::to_string(t),
                 {.sprite = looks[b],
                  .position = {float(t) * kTileWidth, 0, 0},
                  .size = {kTileWidth + kTileOverlap, 10},
                  .order = -900});
    bg->setActive(false);
    menu->Bgs.push_back(bg);
  }

  // The sky and a road in the meadow travel with the camera, like the train; both stay behind
  // the buttons and below the top banner.
  addClouds({.parent = p.camera});
  addTraffic({.parent = p.camera, .position = kRoad, .scale = kTrafficScale});
  GameObject* train = buildTrain(p.camera, menu);
  menu->LastTrain = buildLastTrain(train->getComponent<trainstop>());
  menu->settingpanel = p.settings->SettingPanelPopup;
  menu->loading = p.curtain->gameObject();

  GameObject* canvas = makeCanvas("MenuCanvas", 10);
  // Everything a child taps stays clear of the banner along the top edge.
  makeImage(
      canvas, "Logo",
      {.anchor = {0.5f, 1}, .position = {0, -275}, .size = {440, 220}, .sprite = "menu/logo"});
  menu->playbtn =
      makeButton(canvas, "PlayButton",
                 {.position = {0, -10}, .size = {320, 320}, .sprite = "ui/btn_play"}, [ref] {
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
  // Through the parents' gate to the parents' page, at one of its sections.
  Ref<ParentsPage> page(buildParentsPage());
  auto parents = [page](ParentsPage::Section section) {
    return [page, section] {
      if (ParentsPage* pp = page.get()) pp->OpenThroughGate(section);
    };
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
      {"NoAdsButton",
       "menu/btn_noads",
       {1, 0.5f},
       {-130, -90},
       &mainemenu::NoAds,
       parents(ParentsPage::Section::Ads)},
  };
  for (const auto& b : buttons)
    menu->*b.field = makeButton(
        canvas, b.name,
        {.anchor = b.anchor, .position = b.at, .size = {170, 170}, .sprite = b.sprite}, b.action);
  // Small, in a corner, for grown-ups only.
  menu->grownups = makeButton(canvas, "GrownUpsButton",
                              {.anchor = {1, 0},
                               .position = {-100, 100},
                               .size = {130, 130},
                               .sprite = "menu/btn_grownups"},
                              parents(ParentsPage::Section::PlayTime));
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
