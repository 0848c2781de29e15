/*
 * Builds the two picking screens, the house map and the truck cards, from one set of helpers. The
 * wallet and the mapselection controller are put on the camera first, and the builders then fill
 * their fields with the scroll view, the items, the coin label and the video panel. Each item is a
 * button that starts unpressable and locked, with a mapunlock of its own and an animator that is
 * switched off. Presses return to the controller through callbacks that do nothing once it is
 * gone. Items are added in index order, and the child order inside an item is part of the contract
 * with the controller.
 */
#include <string>

#include "core/loading.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/common.h"
#include "scenes/scenes.h"
#include "scenes/skin_shop.h"
#include "selection/coins.h"
#include "selection/mapselection.h"
#include "selection/mapunlock.h"
#include "selection/truckselection.h"

namespace hh {

namespace {

// Raising this needs a further entry in kHouseBackground, which would otherwise be filled with 0,
// and a "selection/house" sprite with the next number.
constexpr int kHouses = 8;
constexpr int kTrucks = 6;
// Houses sit along a winding road, alternately low and high.
constexpr float kHouseSize = 380;
// The centre of the first house. At 380 wide its left edge is 140 from the start of the map, and
// the same margin is kept at the far end.
constexpr float kHouseFirstX = 330;
// Leaves 80 between neighbouring houses, which the road pictures bridge.
constexpr float kHouseStep = 460;
constexpr float kHouseLowY = -150;
constexpr float kHouseHighY = 70;
// The backgrounds of the later scenes; each house stands in one of them.
constexpr int kHouseBackground[kHouses] = {0, 1, 2, 0, 1, 2, 0, 1};
constexpr float kCardW = 600, kCardH = 430;
constexpr float kCardFirstX = 380;
// Cards are 600 wide, so 50 stays free between them.
constexpr float kCardStep = 650;
// Reference pixels per world unit of a truck drawn on its card.
constexpr float kTruckScale = 92;
constexpr Color kInk{0.149f, 0.2f, 0.361f, 1};
constexpr Color kLockedTruckTint{0.36f, 0.4f, 0.52f, 1};

// The house map's road runs along the far hills behind the houses.
constexpr Vec3 kMapRoad{0, -0.5f, 0};
constexpr float kMapTrafficScale = 0.55f;

// A bare rectangle without a picture, for containers that need their own anchor and pivot.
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
  // The decorations lie over their button, so without this a tap on the glow, a wheel or the hand
  // would stop there and not reach the button.
  o->getComponent<UIImage>()->raycastTarget = false;
  return o;
}

// The path names a child of the animated object; an empty path means the object itself. Renaming a
// child such as "Glow" or "Open" therefore means changing its tracks too.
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

// Wraps a call on the controller so that it is looked up at press time and skipped if it no longer
// exists.
template <class F>
Callback onController(Ref<mapselection> m, F f) {
  return [m, f] {
    if (mapselection* c = m.get()) f(*c);
  };
}

GameObject* buildCoinCounter(GameObject* canvas, Coins* coins) {
  // Hangs from the top left corner, with its centre 75 below the safe area. At 120 high the frame
  // starts 15 below that edge. The safe area is read once, when the scene is built.
  GameObject* frame = makeDecor(canvas, "CoinCounter",
                                {.anchor = {0, 1},
                                 .position = {230, -(safeTopReference() + 75)},
                                 .size = {360, 120},
                                 .sprite = "selection/coin_frame"});
  GameObject* text =
      makeText(frame, "CoinText", {.position = {40, 0}, .size = {250, 100}, .tint = kInk}, "0", 64);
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
  // Anchored and pivoted at the left edge, so position 0 shows the start of the row and scrolling
  // onwards moves the content to negative x.
  GameObject* content =
      makeBox(barObj, "Content", {0, 0.5f}, {0, 0.5f}, {0, 0}, {contentWidth, kUIReferenceHeight});
  bar->content = content;
  bar->horizontal = true;
  bar->vertical = false;
  // The furthest scroll is the part of the content that does not fit the view. The content must be
  // at least as wide as the reference view, or this minimum would rise above maxX.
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
  // The name is moved away here, so the canvas, which needs it too, has to be made first. The
  // canvas stays active; only this root is shown and hidden.
  GameObject* root = makeBox(canvas, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  root->getComponent<UIRect>()->stretch = {1, 1};
  makeImage(root, "Dim", {.size = {0, 0}, .tint = {0, 0, 0, 0.45f}, .stretch = {1, 1}});
  makeImage(root, "Panel", {.size = {1000, 700}, .sprite = "selection/ad_panel"});
  makeText(root, "Line", {.position = {0, 100}, .size = {860, 100}, .tint = kInk}, std::move(line),
           52);
  // Both buttons are made without an action, and each scene adds its own listeners. Braces
  // evaluate in order, so the close button is always the later child.
  AdPanel p{
      root,
      makeButton(root, "WatchButton",
                 {.position = {0, -170}, .size = {300, 200}, .sprite = "selection/btn_video"}, {}),
      makeButton(root, "CloseButton",
                 {.position = {440, 300}, .size = {140, 140}, .sprite = "ui/btn_close"}, {})};
  root->setActive(false);
  return p;
}

// Confetti all around a house that has just opened.
ParticleSystem* buildCelebration(int n) {
  // Has no parent, so it lives in the world and not in the map's scrolling canvas. The house's
  // mapunlock keeps the reference to it.
  ParticleDef d = confetti({0, 0, 0});
  d.burst = 40;
  d.spread = 360;
  return makeParticles(nullptr, "Celebration" + std::to_string(n), d);
}

AnimState houseHighlight() {
  AnimState s;
  s.name = "highlight";
  s.length = 1.2f;
  // First and last values match in every track, so a repeat shows no jump. Green and blue dip
  // while red is left alone, which warms the house towards yellow. The single alpha key holds the
  // arrow visible, as it is built with alpha 0.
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
  // Width and height move against each other, 1.06 with 0.94, so the truck seems to squash and
  // stretch, then rests from 0.8 to 1.2. Only "Open" is moved, so the locked picture stays still.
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
  // Even indexes are low and odd ones high: house1 at -150, house2 at 70. buildRoad relies on the
  // same alternation.
  const float y = i % 2 ? kHouseHighY : kHouseLowY;
  const std::string name = "house" + std::to_string(n);
  Ref<mapselection> m(ms);
  const int bg = kHouseBackground[i];
  GameObject* house = makeButton(content, name,
                                 {.anchor = {0, 0.5f},
                                  .position = {x, y},
                                  .size = {kHouseSize, kHouseSize},
                                  .sprite = "selection/" + name},
                                 onController(m, [i, bg](mapselection& c) {
                                   // A press that is going to be ignored leaves the background.
                                   if (!c.pickBlocked()) c.SetBG(bg);
                                   c.SelectHouse(i);
                                 }));
  // Built unpressable; while the lock is there, it covers the whole house and takes the tap
  // itself.
  house->getComponent<UIButton>()->interactable = false;

  // Child 0: mapunlock and mapselection hide the lock by its place.
  GameObject* lock = makeButton(
      house, "Lock", {.size = {kHouseSize, kHouseSize}, .sprite = "selection/house_lock"}, {});
  // The listener has to name the very button it sits on, so it is added after the button exists.
  // pressedButton is set before ToUnlock because that call carries no argument to tell which lock
  // was pressed.
  ObjectRef lockRef(lock);
  lock->getComponent<UIButton>()->addListener(onController(m, [lockRef](mapselection& c) {
    c.pressedButton = lockRef;
    c.ToUnlock();
  }));
  makeDecor(house, "Glow",
            {.size = {kHouseSize + 60, kHouseSize + 60},
             .sprite = "selection/house_glow",
             .tint = {1, 1, 1, 0}});
  GameObject* arrow = makeDecor(house, "Arrow",
                                {.anchor = {0.5f, 1},
                                 .position = {0, 10},
                                 .size = {120, 140},
                                 .sprite = "selection/map_arrow",
                                 .tint = {1, 1, 1, 0}});
  // With the pivot at its foot and the anchor at the top of the house, the arrow stands 10 above
  // the roof and its bounce stretches it upwards only.
  arrow->getComponent<UIRect>()->pivot = {0.5f, 0};

  addAttention(house, houseHighlight());
  auto* u = house->addComponent<mapunlock>();
  u->IsTruck = false;
  u->parti = buildCelebration(n);
  // The position in items equals the index sent to SelectHouse, so houses must be built in order.
  ms->items.push_back(house);
}

void buildRoad(GameObject* content) {
  for (int i = 0; i + 1 < kHouses; ++i) {
    // Halfway between two houses: the first piece is centred at 330 + 230 = 560. Seven pieces join
    // the eight houses.
    const float x = kHouseFirstX + kHouseStep * (float(i) + 0.5f);
    const bool up = i % 2 == 0;
    // The mean of both house heights, -40, lowered by about 122 so the road passes near the feet
    // of the houses. Both slopes share this height, and only the picture differs.
    const float y = (kHouseLowY + kHouseHighY) * 0.5f - kHouseSize * 0.32f;
    makeDecor(content, "Road" + std::to_string(i + 1),
              {.anchor = {0, 0.5f},
               .position = {x, y},
               .size = {kHouseStep + 40, 300},
               .sprite = up ? "selection/map_road_up" : "selection/map_road_down"});
  }
}

void buildHouseMap(mapselection* ms, Coins* coins) {
  makeSprite(nullptr, "MapBackground",
             {.sprite = "selection/map_bg", .size = {17.78f, 10}, .order = -900});
  // Behind the map's canvas, so nothing here ever covers a house.
  addClouds({});
  addTraffic({.position = kMapRoad, .scale = kMapTrafficScale});
  GameObject* canvas = makeCanvas("MapCanvas", 10);
  // Equal margins at both ends plus seven steps: 660 + 3220 = 3880.
  const float width = kHouseFirstX * 2 + kHouseStep * float(kHouses - 1);
  ScrollParts s = buildScroll(canvas, width);
  ms->bar = s.bar;
  ms->content = s.content;
  // The road goes in before the houses so that it lies beneath them.
  buildRoad(s.content);
  for (int i = 0; i < kHouses; ++i) buildHouse(s.content, i, ms);
  buildCoinCounter(canvas, coins);

  AdPanel ad = buildAdPanel("VideoAdPanel", "Watch a video to open this house!");
  Ref<mapselection> m(ms);
  ad.watch->getComponent<UIButton>()->addListener(
      onController(m, [](mapselection& c) { c.PressOnWatchVideoAd(); }));
  ObjectRef panel(ad.root);
  // Closing only hides the panel and tells the controller nothing, unlike the truck screen, where
  // OnAdClosed is called.
  ad.close->getComponent<UIButton>()->addListener([panel] {
    if (GameObject* o = panel.get()) o->setActive(false);
  });
  ms->VideoAdPanel = ad.root;
}

// One truck drawn from its body and wheel sprites, inside a box centred on the card.
GameObject* buildTruckLook(GameObject* card, std::string name, int t, Color tint) {
  const std::string id = "trucks/truck" + std::to_string(t);
  const std::string body = vehicleLook(id, false);
  const SpriteInfo* info = Sprites::find(body);
  // Sprite sizes are in world units, so they are scaled to reference pixels. If the sprite is not
  // found, 5.4 by 2.5 gives about 497 by 230, which still fits the 600 by 430 card.
  const Vec2 size = Vec2{info ? info->width : 5.4f, info ? info->height : 2.5f} * kTruckScale;
  GameObject* look = makeBox(card, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, size);
  makeDecor(look, "Body", {.size = size, .sprite = body, .tint = tint});
  const VehicleLayout* v = Sprites::vehicle(id);
  // Without a layout there are no wheel places, so the body alone is returned.
  if (!v) return look;
  const SpriteInfo* wheel = Sprites::find(v->wheel);
  const float d = (wheel ? wheel->width : 1.18f) * kTruckScale;
  // Wheel places are offsets from the body's centre in world units, hence the same scale as the
  // body. A shared diameter keeps the wheels round.
  for (size_t w = 0; w < v->wheels.size(); ++w)
    makeDecor(
        look, "Wheel" + std::to_string(w + 1),
        {.position = v->wheels[w] * kTruckScale, .size = {d, d}, .sprite = v->wheel, .tint = tint});
  return look;
}

void buildTruck(GameObject* content, int i, mapselection* ms) {
  const int t = i + 1;
  Ref<mapselection> m(ms);
  GameObject* card = makeButton(content, "Truck" + std::to_string(t),
                                {.anchor = {0, 0.5f},
                                 .position = {kCardFirstX + kCardStep * float(i), -40},
                                 .size = {kCardW, kCardH},
                                 .sprite = "selection/truck_card"},
                                onController(m, [i](mapselection& c) { c.SelectTruck(i); }));
  card->getComponent<UIButton>()->interactable = false;
  // Child order matters: mapunlock and mapselection show child 0 (open) and hide child 1 (lock).
  GameObject* open = buildTruckLook(card, "Open", t, {1, 1, 1, 1});
  // Starts hidden while the dark copy stays visible, so a card looks locked until something opens
  // it.
  open->setActive(false);
  GameObject* lock = buildTruckLook(card, "Lock", t, kLockedTruckTint);
  makeDecor(lock, "Padlock",
            {.position = {0, 20}, .size = {160, 190}, .sprite = "selection/padlock"});
  // Added after both looks, which keeps them at places 0 and 1. It is invisible until the
  // invitation animation sets its alpha to 1.
  makeDecor(card, "Hand",
            {.anchor = {1, 0},
             .position = {-70, 60},
             .size = {150, 170},
             .sprite = "ui/hand_hint",
             .tint = {1, 1, 1, 0}});
  addAttention(card, truckInvitation());
  auto* u = card->addComponent<mapunlock>();
  u->IsTruck = true;
  ms->items.push_back(card);
}

void buildTruckSelection(GameObject* camera, mapselection* ms, Coins* coins) {
  makeSprite(nullptr, "MapBackground",
             {.sprite = "selection/map_bg", .size = {17.78f, 10}, .order = -900});
  GameObject* canvas = makeCanvas("TruckCanvas", 10);
  canvas->addComponent<truckselection>();
  // 760 for the margins plus five steps of 650 gives 4010.
  const float width = kCardFirstX * 2 + kCardStep * float(kTrucks - 1);
  ScrollParts s = buildScroll(canvas, width);
  ms->bar = s.bar;
  ms->content = s.content;
  for (int i = 0; i < kTrucks; ++i) buildTruck(s.content, i, ms);
  buildCoinCounter(canvas, coins);

  Ref<mapselection> m(ms);
  GameObject* adsButton = makeButton(canvas, "AdsButton",
                                     {.anchor = {0, 0},
                                      .position = {200, 150},
                                      .size = {260, 180},
                                      .sprite = "selection/btn_video"},
                                     onController(m, [](mapselection& c) { c.OnAdbtnClicked(); }));
  adsButton->setActive(false);
  ms->Adsbutton = adsButton;

  AdPanel ad = buildAdPanel("AdPopup", "Watch 3 videos to open every truck!");
  // Fits between the line of text and the video button: it is centred at 0 and ends at -45, while
  // the button begins at -70.
  GameObject* count = makeText(ad.root, "Counter", {.size = {860, 90}, .tint = kInk}, "", 56);
  ms->counter = count->getComponent<UIText>();
  ad.watch->getComponent<UIButton>()->addListener(
      onController(m, [](mapselection& c) { c.OnWatchAdClicked(); }));
  ad.close->getComponent<UIButton>()->addListener(
      onController(m, [](mapselection& c) { c.OnAdClosed(); }));
  ms->Adpopup = ad.root;
  ms->WatchAdbtn = ad.watch;
  // Comes last, when the controller already holds its cards, scroll view and popup.
  buildTruckPaints(camera, canvas, ms);
}

}  // namespace

void buildSelectionScene(const SceneSetup& s, bool trucks) {
  SceneParts p = buildCommon(s);
  // The wallet and the controller start before the items, so a newly opened house is still
  // unmarked when the controller looks at it.
  auto* coins = p.camera->addComponent<Coins>();
  auto* ms = p.camera->addComponent<mapselection>();
  ms->loading = p.curtain->gameObject();
  // Both builders write into the wallet and the controller, so these must exist by now. Exactly
  // one of the two screens is built per scene.
  if (trucks) {
    buildTruckSelection(p.camera, ms, coins);
  } else {
    buildHouseMap(ms, coins);
  }
}

}  // namespace hh
