/*
 * Two small scenes that exercise pointer, button and app handling, with components that publish
 * what they saw. The builders create the objects and attach the counters; notices from the
 * platform then change plain fields. Each counter registers a DebugStateEntry in awake, whose
 * first callback reports those fields as JSON and whose second accepts writes to selected ones,
 * returning false for a field it does not own. The callbacks hold a raw `this`, so onDestroy
 * resets the entry.
 */
#include "scenes/driver_demo.h"

#include <stdexcept>

#include "core/stored_keys.h"
#include "platform/app.h"
#include "platform/collider.h"
#include "platform/debug_state.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace hh {

namespace {

// Accepts JSON integers from 0 to 1000000 and throws for the rest: -1, 1000001 and 3.0 all fail.
// The range check comes before the narrowing to int, so that conversion cannot overflow.
int wholeNumber(const nlohmann::json& v, const char* field) {
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000)
    throw std::invalid_argument(std::string(field) + " takes a whole number from 0");
  return v.get<int>();
}

// Counts pointer notices on the box and follows the pointer while it is held.
class PressCounter : public Component {
 public:
  int presses = 0, drags = 0, releases = 0;

  void awake() override {
    entry_ = DebugStateEntry(
        "box",
        [this] {
          return nlohmann::json{
              {"boxPresses", presses}, {"boxDrags", drags}, {"boxReleases", releases}};
        },
        [this](const std::string& field, const nlohmann::json& value) {
          // Only the press count can be set; drags and releases are read-only here.
          if (field != "boxPresses") return false;
          presses = wholeNumber(value, "boxPresses");
          return true;
        });
  }
  void onDestroy() override { entry_.reset(); }
  std::string typeName() const override { return "PressCounter"; }
  void onPointerDown() override { ++presses; }
  void onPointerDrag() override {
    ++drags;
    const Vec2 at = Input::pointerWorld();
    // The box's centre goes to the pointer with no grab offset: pressed near its right edge at x =
    // -2 and dragged to -1.9, the centre moves from -3 to -1.9.
    gameObject()->setPosition({at.x, at.y, 0});
  }
  void onPointerUp() override { ++releases; }

 private:
  DebugStateEntry entry_;
};

// Counts clicks of the button it sits on.
class ClickCounter : public Component {
 public:
  int clicks = 0;

  void awake() override {
    // Without a UIButton on the same object no listener is added, and the entry still reports
    // `clicks`.
    if (UIButton* b = gameObject()->getComponent<UIButton>())
      b->addListener(bindTo(this, [this] {
        ++clicks;
        Prefs::setInt(stored_keys::kDemoClicks, clicks);
        Log::info("driver demo: button clicked " + std::to_string(clicks) + " times");
      }));
    entry_ = DebugStateEntry(
        "button",
        [this] {
          return nlohmann::json{{"buttonClicks", clicks}};
        },
        [this](const std::string& field, const nlohmann::json& value) {
          if (field != "buttonClicks") return false;
          // This changes the running count but not the stored preference, which catches up on the
          // next click: set 5, click once, and 6 is stored.
          clicks = wholeNumber(value, "buttonClicks");
          return true;
        });
  }
  void onDestroy() override { entry_.reset(); }
  std::string typeName() const override { return "ClickCounter"; }

 private:
  DebugStateEntry entry_;
};

// What the app has told the scene: pause and focus notices, and the network as the game sees it.
class AppWatcher : public Component {
 public:
  bool paused = false, focused = true;

  void awake() override {
    entry_ = DebugStateEntry(
        "app",
        [this] {
          return nlohmann::json{
              {"appPaused", paused}, {"appFocused", focused}, {"online", App::internetReachable()}};
        },
        [](const std::string& field, const nlohmann::json& value) {
          // `timeScale` can be written but is not among the reported fields, while the three
          // reported ones cannot be written.
          if (field != "timeScale") return false;
          if (!value.is_number()) throw std::invalid_argument("timeScale takes a number");
          Time::setTimeScale(value.get<float>());
          return true;
        });
  }
  void onDestroy() override { entry_.reset(); }
  std::string typeName() const override { return "AppWatcher"; }
  void onAppPause(bool p) override { paused = p; }
  void onAppFocus(bool f) override { focused = f; }

 private:
  DebugStateEntry entry_;
};

// Both scenes call this, so the "app" entry is registered in each.
GameObject* camera() {
  GameObject* cam = createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<Camera>();
  cam->addComponent<AppWatcher>();
  return cam;
}

GameObject* button(GameObject* canvas, std::string name, Vec2 at) {
  GameObject* o = createObject(std::move(name), canvas);
  auto* r = o->addComponent<UIRect>();
  r->anchor = {0.5f, 0.5f};
  r->anchoredPosition = at;
  r->size = {240, 120};
  o->addComponent<UIImage>()->sprite = "ui/white";
  o->addComponent<UIButton>();
  return o;
}

void buildMain() {
  camera();

  GameObject* box = createObject("Box");
  box->setTag("Crate");
  box->setPosition({-3, 0, 0});
  // The collider matches the drawn 2 by 2 square, so the pressable area is what the player sees.
  box->addComponent<BoxCollider2D>()->size = {2, 2};
  auto* sr = box->addComponent<SpriteRenderer>();
  sr->sprite = "ui/white";
  sr->size = {2, 2};
  sr->tint = {1, 0.6f, 0.2f, 0.8f};
  sr->sortingOrder = 5;
  box->addComponent<PressCounter>();

  GameObject* zone = createObject("Zone");
  zone->setPosition({4, -2, 0});
  auto* trigger = zone->addComponent<CircleCollider2D>();
  trigger->radius = 1;
  trigger->isTrigger = true;

  GameObject* hidden = createObject("Hidden");
  hidden->setTag("Secret");
  hidden->setActive(false);

  GameObject* canvas = createObject("Canvas");
  canvas->addComponent<UICanvas>();
  auto* cr = canvas->addComponent<UIRect>();
  cr->size = {0, 0};
  // Full stretch on a zero size makes the rect exactly its parent's size.
  cr->stretch = {1, 1};
  // button() has already added the UIButton that ClickCounter looks up in awake.
  button(canvas, "Button", {600, 300})->addComponent<ClickCounter>();
  // Carries no ClickCounter, so only "Button" feeds `buttonClicks`.
  button(canvas, "Locked", {600, -300})->getComponent<UIButton>()->interactable = false;
}

void buildSecond() {
  camera();
  createObject("Marker")->setPosition({1, 2, 0});
}

}  // namespace

std::vector<SceneDef> driverDemoBuildList() {
  return {{"demo.driver", buildMain}, {"demo.driver.second", buildSecond}};
}

}  // namespace hh
