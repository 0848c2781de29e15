#include <string>

#include "core/loading.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "scenes/common.h"
#include "scenes/scenes.h"
#include "scenes/skin_shop.h"
#include "selection/coins.h"
#include "selection/mapselection.h"
#include "selection/mapunlock.h"
#include "selection/truckselection.h"

namespace hh {

namespace {

constexpr int kHouses = 8;
constexpr int kTrucks = 6;
// Houses sit along a winding road, alternately low and high.
constexpr float kHouseSize = 380;
constexpr float kHouseFirstX = 330;
constexpr float kHouseStep = 460;
constexpr float kHouseLowY = -150;
constexpr float kHouseHighY = 70;
// The backgrounds of the later scenes; each house stands in one of them.
constexpr int kHouseBackground[kHouses] = {0, 1, 2, 0, 1, 2, 0, 1};
constexpr float kCardW = 600, kCardH = 430;
constexpr float kCardFirstX = 380;
constexpr float kCardStep = 650;
// Reference pixels per world unit of a truck drawn on its card.
constexpr float kTruckScale = 92;
constexpr Color kInk{0.149f, 0.2f, 0.361f, 1};
constexpr Color kLockedTruckTint{0.36f, 0.4f, 0.52f, 1};

struct WheelSpot {
  float x, y;
};
struct TruckArt {
  float bodyW, bodyH, wheel;
  int wheels;
  WheelSpot at[3];
};
// Body canvas sizes and wheel centres of the six trucks, in world units from the body centre.
constexpr TruckArt kTruckArt[kTrucks] = {
    {5.36f, 2.5f, 1.18f, 3, {{-1.42f, -0.67f}, {-0.27f, -0.67f}, {1.63f, -0.67f}}},
    {5.56f, 2.6f, 1.18f, 3, {{-1.37f, -0.72f}, {-0.22f, -0.72f}, {1.73f, -0.72f}}},
    {5.54f, 2.8f, 1.18f, 3, {{-1.41f, -0.82f}, {-0.26f, -0.82f}, {1.69f, -0.82f}}},
    {5.36f, 2.62f, 1.18f, 2, {{-1.22f, -0.73f}, {1.48f, -0.73f}, {0, 0}}},
    {5.8f, 2.9f, 1.42f, 2, {{-1.24f, -0.73f}, {0.96f, -0.73f}, {0, 0}}},
    {5.64f, 2.5f, 1.18f, 3, {{-1.41f, -0.67f}, {-0.26f, -0.67f}, {1.74f, -0.67f}}},
};

GameObject* makeBox(GameObject* parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                    Vec2 size) {
  GameObject* o = createObject(std::move(name), parent);
  auto* r = o->addComponent<UIRect>();
  r->anchor = anchor;
  r->pivot = pivot;
  r->anchoredPosition = pos;
  r->size = size;
  return o;
}

// A picture that never takes the pointer from the item it decorates.
GameObject* makeDecor(GameObject* parent, std::string name, const UIDef& d) {
  GameObject* o = makeImage(parent, std::move(name), d);
  o->getComponent<UIImage>()->raycastTarget = false;
  return o;
}

AnimTrack track(std::string path, AnimProperty p,
                std::initializer_list<std::pair<float, float>> k) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = p;
  for (auto [time, value] : k) t.keys.push_back({time, value, {}});
  return t;
}

// Switched on by the controller; until then the item stands still.
Animator* addAttention(GameObject* item, AnimState state) {
  auto* a = item->addComponent<Animator>();
  a->states.push_back(std::move(state));
  a->setEnabled(false);
  return a;
}

template <class F>
Callback onController(Ref<mapselection> m, F f) {
  return [m, f] {
    if (mapselection* c = m.get()) f(*c);
  };
}

GameObject* buildCoinCounter(GameObject* canvas, Coins* coins) {
  GameObject* frame =
      makeDecor(canvas, "CoinCounter", {{0, 1}, {230, -90}, {360, 120}, "selection/coin_frame"});
  GameObject* text =
      makeText(frame, "CoinText", {{0.5f, 0.5f}, {40, 0}, {250, 100}, "", kInk}, "0", 64);
  coins->Cointext = text->getComponent<UIText>();
  return frame;
}

struct ScrollParts {
  UIScrollView* bar;
  GameObject* content;
};

ScrollParts buildScroll(GameObject* canvas, float contentWidth) {
  GameObject* barObj = makeBox(canvas, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                               {kUIReferenceWidth, kUIReferenceHeight});
  auto* bar = barObj->addComponent<UIScrollView>();
  GameObject* content =
      makeBox(barObj, "Content", {0, 0.5f}, {0, 0.5f}, {0, 0}, {contentWidth, kUIReferenceHeight});
  bar->content = content;
  bar->horizontal = true;
  bar->vertical = false;
  bar->minX = -(contentWidth - kUIReferenceWidth);
  bar->maxX = 0;
  return {bar, content};
}

// Dim backdrop, panel, a big video button and a close button; hidden until asked for.
struct AdPanel {
  GameObject* root;
  GameObject* watch;
  GameObject* close;
};

AdPanel buildAdPanel(std::string name, std::string line) {
  // Above the title and the settings button, below the curtain.
  GameObject* canvas = makeCanvas(name + "Canvas", 60);
  GameObject* root = makeBox(canvas, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                             {kUIReferenceWidth, kUIReferenceHeight});
  makeImage(root, "Dim",
            {{0.5f, 0.5f}, {0, 0}, {kUIReferenceWidth, kUIReferenceHeight}, "", {0, 0, 0, 0.45f}});
  makeImage(root, "Panel", {{0.5f, 0.5f}, {0, 0}, {1000, 700}, "selection/ad_panel"});
  makeText(root, "Line", {{0.5f, 0.5f}, {0, 100}, {860, 100}, "", kInk}, std::move(line), 52);
  AdPanel p{
      root,
      makeButton(root, "WatchButton", {{0.5f, 0.5f}, {0, -170}, {300, 200}, "selection/btn_video"},
                 {}),
      makeButton(root, "CloseButton", {{0.5f, 0.5f}, {440, 300}, {140, 140}, "ui/btn_close"}, {})};
  root->setActive(false);
  return p;
}

ParticleSystem* buildCelebration(int n) {
  GameObject* o = createObject("Celebration" + std::to_string(n));
  auto* p = o->addComponent<ParticleSystem>();
  p->sprite = "fx/particle_star";
  p->playOnAwake = false;
  p->looping = false;
  p->duration = 0.3f;
  p->rate = 0;
  p->burst = 40;
  p->speed = 3;
  p->speedMax = 7;
  p->lifetime = 1.4f;
  p->direction = 90;
  p->spread = 360;
  p->gravity = {0, -5};
  p->startSize = 0.5f;
  p->endSize = 0.2f;
  p->startColor = {1, 0.79f, 0.2f, 1};
  p->sortingLayer = "drag";
  return p;
}

AnimState houseHighlight() {
  AnimState s;
  s.name = "highlight";
  s.length = 1.2f;
  s.tracks = {
      track("", AnimProperty::ColorB, {{0, 1}, {0.6f, 0.6f}, {1.2f, 1}}),
      track("", AnimProperty::ColorG, {{0, 1}, {0.6f, 0.92f}, {1.2f, 1}}),
      track("Glow", AnimProperty::Alpha, {{0, 0.6f}, {0.6f, 1}, {1.2f, 0.6f}}),
      track("Glow", AnimProperty::ScaleX, {{0, 0.92f}, {0.6f, 1.08f}, {1.2f, 0.92f}}),
      track("Glow", AnimProperty::ScaleY, {{0, 0.92f}, {0.6f, 1.08f}, {1.2f, 0.92f}}),
      track("Arrow", AnimProperty::Alpha, {{0, 1}}),
      track("Arrow", AnimProperty::ScaleX,
            {{0, 1}, {0.3f, 1.15f}, {0.6f, 1}, {0.9f, 1.15f}, {1.2f, 1}}),
      track("Arrow", AnimProperty::ScaleY,
            {{0, 1}, {0.3f, 1.2f}, {0.6f, 1}, {0.9f, 1.2f}, {1.2f, 1}}),
  };
  return s;
}

AnimState truckInvitation() {
  AnimState s;
  s.name = "invite";
  s.length = 1.2f;
  s.tracks = {
      track("Open", AnimProperty::ScaleX,
            {{0, 1}, {0.2f, 1.06f}, {0.4f, 0.98f}, {0.6f, 1.03f}, {0.8f, 1}, {1.2f, 1}}),
      track("Open", AnimProperty::ScaleY,
            {{0, 1}, {0.2f, 0.94f}, {0.4f, 1.04f}, {0.6f, 0.98f}, {0.8f, 1}, {1.2f, 1}}),
      track("Hand", AnimProperty::Alpha, {{0, 1}}),
      track("Hand", AnimProperty::ScaleX, {{0, 1}, {0.3f, 0.85f}, {0.6f, 1}, {1.2f, 1}}),
      track("Hand", AnimProperty::ScaleY, {{0, 1}, {0.3f, 0.85f}, {0.6f, 1}, {1.2f, 1}}),
  };
  return s;
}

void buildHouse(GameObject* content, int i, mapselection* ms) {
  const int n = i + 1;
  const float x = kHouseFirstX + kHouseStep * float(i);
  const float y = i % 2 ? kHouseHighY : kHouseLowY;
  const std::string name = "house" + std::to_string(n);
  Ref<mapselection> m(ms);
  const int bg = kHouseBackground[i];
  GameObject* house =
      makeButton(content, name, {{0, 0.5f}, {x, y}, {kHouseSize, kHouseSize}, "selection/" + name},
                 onController(m, [i, bg](mapselection& c) {
                   // A press that is going to be ignored leaves the background.
                   if (!c.pickBlocked()) c.SetBG(bg);
                   c.SelectHouse(i);
                 }));
  house->getComponent<UIButton>()->interactable = false;

  GameObject* lock = makeButton(
      house, "Lock", {{0.5f, 0.5f}, {0, 0}, {kHouseSize, kHouseSize}, "selection/house_lock"}, {});
  ObjectRef lockRef(lock);
  lock->getComponent<UIButton>()->addListener(onController(m, [lockRef](mapselection& c) {
    c.pressedButton = lockRef;
    c.ToUnlock();
  }));
  makeDecor(house, "Glow",
            {{0.5f, 0.5f},
             {0, 0},
             {kHouseSize + 60, kHouseSize + 60},
             "selection/house_glow",
             {1, 1, 1, 0}});
  GameObject* arrow = makeDecor(
      house, "Arrow", {{0.5f, 1}, {0, 10}, {120, 140}, "selection/map_arrow", {1, 1, 1, 0}});
  arrow->getComponent<UIRect>()->pivot = {0.5f, 0};

  addAttention(house, houseHighlight());
  auto* u = house->addComponent<mapunlock>();
  u->IsTruck = false;
  u->parti = buildCelebration(n);
  ms->items.push_back(house);
}

void buildRoad(GameObject* content) {
  for (int i = 0; i + 1 < kHouses; ++i) {
    const float x = kHouseFirstX + kHouseStep * (float(i) + 0.5f);
    const bool up = i % 2 == 0;
    const float y = (kHouseLowY + kHouseHighY) * 0.5f - kHouseSize * 0.32f;
    makeDecor(content, "Road" + std::to_string(i + 1),
              {{0, 0.5f},
               {x, y},
               {kHouseStep + 40, 300},
               up ? "selection/map_road_up" : "selection/map_road_down"});
  }
}

void buildHouseMap(mapselection* ms, Coins* coins) {
  makeSprite(nullptr, "MapBackground",
             {"selection/map_bg", {0, 0, 0}, {17.78f, 10}, {1, 1, 1, 1}, "Default", -900});
  GameObject* canvas = makeCanvas("MapCanvas", 10);
  const float width = kHouseFirstX * 2 + kHouseStep * float(kHouses - 1);
  ScrollParts s = buildScroll(canvas, width);
  ms->bar = s.bar;
  ms->content = s.content;
  buildRoad(s.content);
  for (int i = 0; i < kHouses; ++i) buildHouse(s.content, i, ms);
  buildCoinCounter(canvas, coins);

  AdPanel ad = buildAdPanel("VideoAdPanel", "Watch a video to open this house!");
  Ref<mapselection> m(ms);
  ad.watch->getComponent<UIButton>()->addListener(
      onController(m, [](mapselection& c) { c.PressOnWatchVideoAd(); }));
  ObjectRef panel(ad.root);
  ad.close->getComponent<UIButton>()->addListener([panel] {
    if (GameObject* o = panel.get()) o->setActive(false);
  });
  ms->VideoAdPanel = ad.root;
}

// One truck drawn from its body and wheel sprites, inside a box centred on the card.
GameObject* buildTruckLook(GameObject* card, std::string name, int t, Color tint) {
  const TruckArt& a = kTruckArt[t - 1];
  const std::string id = "trucks/truck" + std::to_string(t);
  GameObject* look = makeBox(card, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10},
                             {a.bodyW * kTruckScale, a.bodyH * kTruckScale});
  makeDecor(look, "Body",
            {{0.5f, 0.5f},
             {0, 0},
             {a.bodyW * kTruckScale, a.bodyH * kTruckScale},
             id + "_body_park",
             tint});
  for (int w = 0; w < a.wheels; ++w)
    makeDecor(look, "Wheel" + std::to_string(w + 1),
              {{0.5f, 0.5f},
               {a.at[w].x * kTruckScale, a.at[w].y * kTruckScale},
               {a.wheel * kTruckScale, a.wheel * kTruckScale},
               id + "_wheel",
               tint});
  return look;
}

void buildTruck(GameObject* content, int i, mapselection* ms) {
  const int t = i + 1;
  Ref<mapselection> m(ms);
  GameObject* card = makeButton(content, "Truck" + std::to_string(t),
                                {{0, 0.5f},
                                 {kCardFirstX + kCardStep * float(i), -40},
                                 {kCardW, kCardH},
                                 "selection/truck_card"},
                                onController(m, [i](mapselection& c) { c.SelectTruck(i); }));
  card->getComponent<UIButton>()->interactable = false;
  GameObject* open = buildTruckLook(card, "Open", t, {1, 1, 1, 1});
  open->setActive(false);
  GameObject* lock = buildTruckLook(card, "Lock", t, kLockedTruckTint);
  makeDecor(lock, "Padlock", {{0.5f, 0.5f}, {0, 20}, {160, 190}, "selection/padlock"});
  makeDecor(card, "Hand", {{1, 0}, {-70, 60}, {150, 170}, "ui/hand_hint", {1, 1, 1, 0}});
  addAttention(card, truckInvitation());
  auto* u = card->addComponent<mapunlock>();
  u->IsTruck = true;
  ms->items.push_back(card);
}

void buildTruckSelection(GameObject* camera, mapselection* ms, Coins* coins) {
  makeSprite(nullptr, "MapBackground",
             {"selection/map_bg", {0, 0, 0}, {17.78f, 10}, {1, 1, 1, 1}, "Default", -900});
  GameObject* canvas = makeCanvas("TruckCanvas", 10);
  canvas->addComponent<truckselection>();
  const float width = kCardFirstX * 2 + kCardStep * float(kTrucks - 1);
  ScrollParts s = buildScroll(canvas, width);
  ms->bar = s.bar;
  ms->content = s.content;
  for (int i = 0; i < kTrucks; ++i) buildTruck(s.content, i, ms);
  buildCoinCounter(canvas, coins);

  Ref<mapselection> m(ms);
  GameObject* adsButton =
      makeButton(canvas, "AdsButton", {{0, 0}, {200, 150}, {260, 180}, "selection/btn_video"},
                 onController(m, [](mapselection& c) { c.OnAdbtnClicked(); }));
  adsButton->setActive(false);
  ms->Adsbutton = adsButton;

  AdPanel ad = buildAdPanel("AdPopup", "Watch 3 videos to open every truck!");
  GameObject* count =
      makeText(ad.root, "Counter", {{0.5f, 0.5f}, {0, 0}, {860, 90}, "", kInk}, "", 56);
  ms->counter = count->getComponent<UIText>();
  ad.watch->getComponent<UIButton>()->addListener(
      onController(m, [](mapselection& c) { c.OnWatchAdClicked(); }));
  ad.close->getComponent<UIButton>()->addListener(
      onController(m, [](mapselection& c) { c.OnAdClosed(); }));
  ms->Adpopup = ad.root;
  ms->WatchAdbtn = ad.watch;
  buildTruckPaints(camera, canvas, ms);
}

}  // namespace

void buildSelectionScene(bool trucks) {
  SceneSetup s;
  s.index = trucks ? 2 : 1;
  s.title = trucks ? "Pick a truck" : "Pick a house";
  s.background = trucks ? Color{0.98f, 0.86f, 0.55f, 1} : Color{0.62f, 0.86f, 0.55f, 1};
  SceneParts p = buildCommon(s);
  // The wallet and the controller start before the items, so a newly opened house is still
  // unmarked when the controller looks at it.
  auto* coins = p.camera->addComponent<Coins>();
  auto* ms = p.camera->addComponent<mapselection>();
  ms->loading = p.curtain->gameObject();
  if (trucks) {
    buildTruckSelection(p.camera, ms, coins);
  } else {
    buildHouseMap(ms, coins);
  }
}

}  // namespace hh
