/*
 * Holds the factories that the scenes are put together from, and the common frame of camera,
 * sound, settings and curtain. The small makers create an object, add its components and fill them
 * from a plain definition, and the larger ones such as vehicles, hints and traffic are composed of
 * them. Many results start hidden or with their animator off, and are left for game code to switch
 * on. In the common frame the settings component has to exist before its panel is built, and the
 * panel's canvas before the title that is placed on it.
 */
#include "scenes/common.h"

#include "components/ambient.h"
#include "components/fill_view.h"
#include "components/indication.h"
#include "components/truck_control.h"
#include "core/loading.h"
#include "core/play_time.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "scenes/ad_services.h"

namespace hh {

namespace {

// Moves a slider's knob along its track to show the value.
class SliderKnob : public Component {
 public:
  // The slider is held through a checked handle, so the knob simply stops moving if the slider is
  // gone.
  Ref<UISlider> slider;
  float halfWidth = 300;
  void lateUpdate() override {
    UISlider* s = slider.get();
    GameObject* o = gameObject();
    if (!s || !o) return;
    auto* r = o->getComponent<UIRect>();
    // The value becomes a fraction of the range, then a place from -halfWidth to +halfWidth. With
    // a range of 0 to 10 and a half width of 280, 5 gives 0 and 10 gives 280. An empty range would
    // divide by zero, so it puts the knob at the left end.
    const float span = s->maxValue - s->minValue;
    const float f = span > 0 ? (s->value() - s->minValue) / span : 0;
    if (r) r->anchoredPosition.x = (f * 2 - 1) * halfWidth;
  }
};

// Shows the on or off look of a toggle from its stored key.
class ToggleLook : public Component {
 public:
  // The stored number is read again on each late update, so the look follows a change made
  // anywhere. Exactly 1 means on; other values show the off sprite.
  std::string key, onSprite, offSprite;
  void lateUpdate() override {
    GameObject* o = gameObject();
    auto* img = o ? o->getComponent<UIImage>() : nullptr;
    if (img) img->sprite = Prefs::getInt(key) == 1 ? onSprite : offSprite;
  }
};

// Gives an object the placement part of a definition; images and texts share it, so both are laid
// out by the same fields.
UIRect* rectOn(GameObject* o, const UIDef& d) {
  auto* r = o->addComponent<UIRect>();
  r->anchor = d.anchor;
  r->anchoredPosition = d.position;
  r->size = d.size;
  r->stretch = d.stretch;
  return r;
}

}  // namespace

// Position, rotation and scale are local to the parent, while the layer and order decide the
// drawing. The sprite and size have to be set before the width test, because the test asks the
// renderer for the size it will draw. That width is multiplied by this sprite's own scale only; a
// scaled parent is not counted.
GameObject* makeSprite(GameObject* parent, std::string name, const SpriteDef& d) {
  GameObject* o = createObject(std::move(name), parent);
  o->setLocalPosition(d.position);
  o->setLocalRotation(d.rotation);
  o->setLocalScale({d.scale, d.scale, 1});
  auto* r = o->addComponent<SpriteRenderer>();
  r->sprite = d.sprite;
  r->size = d.size;
  r->tint = d.tint;
  r->flipX = d.flipX;
  // Art as wide as the design area reaches the sides of wider screens.
  if (FillViewWidth::spans(r->drawSize().x * std::abs(d.scale))) o->addComponent<FillViewWidth>();
  r->sortingLayer = d.layer;
  r->sortingOrder = d.order;
  return o;
}

// The root rectangle has no size of its own and stretches fully both ways, so children can be
// anchored to the screen's edges. In the common frame the settings canvas uses order 50 and the
// curtain 100, which puts the curtain above the settings.
GameObject* makeCanvas(std::string name, int sortingOrder) {
  GameObject* o = createObject(std::move(name));
  o->addComponent<UICanvas>()->sortingOrder = sortingOrder;
  auto* r = o->addComponent<UIRect>();
  r->anchor = {0.5f, 0.5f};
  r->size = {0, 0};
  r->stretch = {1, 1};
  return o;
}

GameObject* makeImage(GameObject* parent, std::string name, const UIDef& d) {
  GameObject* o = createObject(std::move(name), parent);
  rectOn(o, d);
  auto* img = o->addComponent<UIImage>();
  img->sprite = d.sprite;
  img->tint = d.tint;
  return o;
}

GameObject* makeButton(GameObject* parent, std::string name, const UIDef& d, Callback onClick) {
  GameObject* o = makeImage(parent, std::move(name), d);
  auto* b = o->addComponent<UIButton>();
  // An empty callback is not registered, so a button can be made first and get its listener later.
  if (onClick) b->addListener(std::move(onClick));
  return o;
}

// Placement and tint come from the definition; its sprite is not used for text.
GameObject* makeText(GameObject* parent, std::string name, const UIDef& d, std::string text,
                     float fontSize) {
  GameObject* o = createObject(std::move(name), parent);
  rectOn(o, d);
  auto* t = o->addComponent<UIText>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->tint = d.tint;
  return o;
}

GameObject* makeLabelledButton(GameObject* parent, std::string name, const UIDef& d,
                               std::string label, float fontSize, Callback onClick) {
  GameObject* b = makeButton(parent, std::move(name), d, std::move(onClick));
  // The label is a child as large as the button and gets just the size, so it keeps the default
  // text tint even when the button itself is tinted.
  makeText(b, "Label", {.size = d.size}, std::move(label), fontSize);
  return b;
}

AnimTrack animTrack(std::string path, AnimProperty p, std::vector<AnimKey> keys) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = p;
  t.keys = std::move(keys);
  return t;
}

AnimState animState(std::string name, float length, bool loop, std::vector<AnimTrack> tracks) {
  AnimState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  s.tracks = std::move(tracks);
  return s;
}

// A looping turn at constant pace. With 360 or -360 degrees the last key looks the same as the
// first, so the loop has no visible jump; another angle would snap back.
AnimState spinState(const char* name, float degrees, float seconds) {
  return animState(name, seconds, true,
                   {animTrack("", AnimProperty::Rotation, {{0, 0, {}}, {seconds, degrees, {}}})});
}

// Pairs in the definition are split here: size runs from x at birth to y at the end of life, and
// speed gives the lowest and highest start speed.
ParticleSystem* makeParticles(GameObject* parent, std::string name, const ParticleDef& d) {
  GameObject* o = createObject(std::move(name), parent);
  auto* ps = o->addComponent<ParticleSystem>();
  // What a particle looks like and how it moves.
  ps->sprite = d.sprite;
  ps->startColor = d.color;
  ps->startSize = d.size.x;
  ps->endSize = d.size.y;
  ps->fadeOut = d.fadeOut;
  ps->lifetime = d.lifetime;
  ps->speed = d.speed.x;
  ps->speedMax = d.speed.y;
  ps->direction = d.direction;
  ps->spread = d.spread;
  ps->gravity = d.gravity;
  // When and where particles are made, and where they draw.
  ps->burst = d.burst;
  ps->rate = d.rate;
  ps->duration = d.duration;
  ps->looping = d.looping;
  o->setLocalPosition(d.position);
  ps->playOnAwake = d.playOnAwake;
  ps->sendCollisions = d.sendCollisions;
  ps->sortingLayer = d.layer;
  ps->sortingOrder = d.order;
  return ps;
}

// A single burst of 30 that shrinks as it falls. It draws on the drag layer at order 80, and
// callers may adjust the returned definition before making particles from it.
ParticleDef confetti(Vec3 at, Color color) {
  return {.position = at,
          .color = color,
          .burst = 30,
          .speed = {3, 6},
          .lifetime = 1.4f,
          .spread = 120,
          .gravity = {0, -6},
          .size = {0.35f, 0.15f},
          .layer = "drag",
          .order = 80};
}

// Two bursts made from one changed confetti definition. The directions 70 and 110 mirror each
// other about 90, so the sides match. The first system has to be made before position and
// direction are overwritten for the second. The result holds left, then right.
std::vector<ParticleSystem*> winStars(Vec3 left, Vec3 right) {
  ParticleDef d = confetti(left);
  d.duration = 0.6f;
  d.speed = {4, 8};
  d.lifetime = 1.6f;
  d.direction = 70;
  d.spread = 50;
  d.gravity = {0, -7};
  d.size = {0.45f, 0.25f};
  d.order = 90;
  std::vector<ParticleSystem*> out{makeParticles(nullptr, "Win1", d)};
  d.position = right;
  d.direction = 110;
  out.push_back(makeParticles(nullptr, "Win2", d));
  return out;
}

// A short burst in all directions: the spread covers the full 360 degrees and each particle lives
// half a second.
ParticleDef puff(std::string sprite, int count) {
  return {.sprite = std::move(sprite),
          .burst = count,
          .speed = {1.5f, 3},
          .lifetime = 0.5f,
          .spread = 360,
          .size = {0.3f, 0.15f}};
}

// A steady flow instead of a burst: it loops and emits at the given rate until something stops it.
ParticleDef stream(std::string sprite, float rate) {
  return {.sprite = std::move(sprite), .rate = rate, .looping = true, .direction = 180};
}

// The turn value is the time of one full rotation in seconds, so a smaller number spins faster.
// Both spin states are prepared, but the animator starts disabled and the wheel stands still until
// it is enabled.
GameObject* makeWheel(GameObject* parent, std::string name, const WheelDef& d) {
  GameObject* w = makeSprite(parent, std::move(name),
                             {.sprite = d.sprite,
                              .position = d.position,
                              .size = {d.size, d.size},
                              .layer = d.layer,
                              .order = d.order});
  auto* a = w->addComponent<Animator>();
  a->states = {spinState("tyreforward", -360, d.turn), spinState("tyreback", 360, d.turn)};
  a->setEnabled(false);
  return w;
}

// Prefers the body sprite made for driving or parking and falls back to the sprite named like the
// layout. For "trucks/truck1" parked it tries "trucks/truck1_body_park" first, then
// "trucks/truck1".
std::string vehicleLook(std::string_view layout, bool driving) {
  std::string look = std::string(layout) + (driving ? "_body_drive" : "_body_park");
  return Sprites::find(look) ? look : std::string(layout);
}

// Returns the height for a vehicle's origin at which its first wheel touches the ground. With
// ground -3.2, radius 0.5 and a wheel centre 1 below the origin, the result is -1.7: the wheel
// centre lies at -2.7 and its lower edge at -3.2. It assumes scale 1 and no body offset, so a
// caller that scales the vehicle has to convert the ground height first. An unknown layout or one
// without wheels returns the ground height itself.
float standingY(std::string_view layout, float groundY) {
  const VehicleLayout* v = Sprites::vehicle(layout);
  if (!v || v->wheels.empty()) return groundY;
  const SpriteInfo* wheel = Sprites::find(v->wheel);
  const float radius = wheel ? wheel->height * 0.5f : v->wheelRadius;
  return groundY + radius - v->wheels.front().y;
}

// Assembles looks, wheels and optional control on one object. When an existing object is passed
// in, its name, parent and position are left alone. Looks and wheels are returned in the order of
// the definition and the layout, so callers can address them by index.
Vehicle buildVehicle(const VehicleDef& d) {
  Vehicle v;
  v.object = d.into ? d.into : createObject(d.name, d.parent);
  if (!d.into) v.object->setLocalPosition(d.position);
  for (const LookDef& l : d.looks) {
    // Looks share the same body offset, which lets one replace another without the vehicle seeming
    // to jump.
    GameObject* look =
        makeSprite(v.object, l.name, {.sprite = l.sprite, .position = d.body, .order = l.order});
    look->setActive(l.shown);
    v.looks.push_back(look);
  }
  // A missing layout is logged and not fatal: the vehicle comes back with its looks but no wheels,
  // and with a null layout that callers have to check.
  v.layout = Sprites::vehicle(d.layout);
  if (!v.layout) Log::error("scenes: the sprite manifest has no layout for " + d.layout);
  if (v.layout) {
    for (size_t i = 0; i < v.layout->wheels.size(); ++i)
      v.wheels.push_back(makeWheel(v.object, "Wheel" + std::to_string(i + 1),
                                   {.sprite = v.layout->wheel,
                                    .position = v.layout->wheels[i] + d.body,
                                    .layer = d.wheelLayer,
                                    .order = d.wheelOrder,
                                    .turn = d.turn}));
  }
  // The control gets the wheels as its tyres, so this has to come after the wheels are made.
  if (d.control) {
    v.control = v.object->addComponent<TruckControl>();
    for (GameObject* w : v.wheels) v.control->Tyres.push_back(w);
  }
  if (!d.shown) v.object->setActive(false);
  return v;
}

Vec3 handTip() {
  return Vec3(Sprites::anchor("ui/hand_hint", "tip"));
}

// The root stands at the point to show, and the hand is a child shifted back by the fingertip's
// offset. If the tip were at (-0.4, 0.9) in the sprite, the hand would sit at (0.4, -0.9) and the
// finger would land exactly on the root. Moving the root therefore moves the pointed spot.
GameObject* makeHandHint(GameObject* parent, std::string name, Vec3 tip) {
  GameObject* hint = createObject(std::move(name), parent);
  hint->setPosition(tip);
  const Vec3 c = Vec3{0, 0, 0} - handTip();
  GameObject* hand = makeSprite(
      hint, "Hand", {.sprite = "ui/hand_hint", .position = c, .layer = "drag", .order = 60});
  auto* a = hand->addComponent<Animator>();
  // The bob starts from the shifted height c.y, not from 0, or the finger would leave its target
  // once the animation runs.
  a->states = {animState("bob", 0.8f, true,
                         {animTrack("", AnimProperty::PosY,
                                    {{0, c.y, {}}, {0.4f, c.y - 0.25f, {}}, {0.8f, c.y, {}}})})};
  hint->setActive(false);
  return hint;
}

// A hand that is sent from one point towards a target. Without a target object, an empty one is
// made at the given spot, so the pointer has an object to aim for in both cases.
GameObject* makeHint(std::string name, const HintDef& d) {
  GameObject* target = d.target;
  if (!target) {
    // The name is still needed here, so this has to run before it is moved into the hint below.
    target = createObject(name + "Target", d.parent);
    target->setPosition(d.targetAt);
  }
  GameObject* hint = createObject(std::move(name), d.parent);
  hint->setPosition(d.at);
  // The hand hangs from its fingertip, so the pointer's own position is what it points at.
  makeSprite(hint, "Hand",
             {.sprite = "ui/hand_hint",
              .position = Vec3{0, 0, 0} - handTip(),
              .layer = d.layer,
              .order = d.order});
  hint->addComponent<indication>()->indipos = target;
  hint->setActive(false);
  return hint;
}

GameObject* makePulseHint(GameObject* parent, std::string name, const SpriteDef& d) {
  GameObject* hint = makeSprite(parent, std::move(name), d);
  const float s = d.scale;
  auto* a = hint->addComponent<Animator>();
  // The keys are multiplied by the sprite's own scale because they replace it: at scale 0.8 the
  // pulse runs from 0.8 to 1.0 and back, where plain keys would make it jump to full size.
  a->states = {animState(
      "pulse", 0.8f, true,
      {animTrack("", AnimProperty::ScaleX, {{0, s, {}}, {0.4f, 1.25f * s, {}}, {0.8f, s, {}}}),
       animTrack("", AnimProperty::ScaleY, {{0, s, {}}, {0.4f, 1.25f * s, {}}, {0.8f, s, {}}})})};
  hint->setActive(false);
  return hint;
}

Clouds* addClouds(const CloudsDef& d) {
  GameObject* sky = createObject("Sky", d.parent);
  sky->setLocalPosition(d.position);
  auto* c = sky->addComponent<Clouds>();
  c->single = d.single;
  std::vector<std::string> sprites = d.sprites;
  // A single sky ignores the given list and uses one large cloud.
  if (d.single) sprites = {"scenery/cloud_big"};
  int n = 0;
  for (const std::string& sprite : sprites) {
    const int i = n++;
    // Each waits off to the left until its drift places it.
    GameObject* cloud = makeSprite(
        sky, "Cloud" + std::to_string(i + 1),
        {.sprite = sprite, .position = {-30, 4, 0}, .layer = d.layer, .order = d.order + i});
    c->clouds.push_back(cloud);
  }
  return c;
}

// Builds the road, its cars and the spawner that holds them. The road picture is left out when no
// sprite is named or the named one is unknown, but the cars are still made. Scale changes the
// road's height and not its width, so the strip stays as long as drawn.
spawner* addTraffic(const TrafficDef& d) {
  GameObject* road = createObject("Traffic", d.parent);
  road->setLocalPosition(d.position);
  if (!d.road.empty())
    if (const SpriteInfo* r = Sprites::find(d.road))
      makeSprite(road, "Road",
                 {.sprite = d.road,
                  .size = {r->width, r->height * d.scale},
                  .layer = d.layer,
                  .order = d.order});
  auto* s = road->addComponent<spawner>();
  for (size_t i = 0; i < d.cars.size(); ++i) {
    // The back lane drives right, the front lane comes back.
    const bool back = i < 2;
    // Cars start at one end and their drive ends at the opposite one, which is the negated start.
    // The first two take the back lane, so a list of one or two cars leaves the front lane empty.
    const float from = back ? -d.halfLength : d.halfLength;
    const float y = (back ? 0.04f : -0.14f) * d.scale;
    const SpriteInfo* info = Sprites::find(d.cars[i]);
    // Raises the car by half its drawn height so that its lower edge, not its centre, is on the
    // lane. A car 1 high at scale 0.5 in the back lane has its lane at 0.02 and its centre at
    // 0.27.
    const float lift = (info ? info->height : 1) * 0.5f * d.scale;
    GameObject* car = makeSprite(road, "Car" + std::to_string(i + 1),
                                 {.sprite = d.cars[i],
                                  .position = {from, y + lift, 0},
                                  .layer = d.layer,
                                  .order = d.order + (back ? 2 : 4),
                                  .scale = d.scale,
                                  .flipX = !back});
    auto* a = car->addComponent<Animator>();
    // One pass across the road, without a loop. The car is inactive until it is switched on, and
    // the front lane's higher order draws it over the back lane.
    a->states = {
        animState("drive", d.seconds, false,
                  {animTrack("", AnimProperty::PosX, {{0, from, {}}, {d.seconds, -from, {}}})})};
    car->addComponent<ForCars>();
    car->setActive(false);
    s->cars.push_back(car);
  }
  return s;
}

// Maps the manager's sound fields to clip names. Several fields share one clip, such as driving
// forwards and backwards, so replacing a clip file can change more than one sound.
void configureClips(SoundManager& sm) {
  sm.t1 = "win";
  sm.buttonClick = "click";
  sm.selection = "click";
  sm.loading = "loading_in";
  sm.jump = "jump";
  sm.assemble = "snap";
  sm.truckstart = "truck_start";
  sm.idle = "engine_idle";
  sm.truckgo = "engine_drive";
  sm.truckback = "engine_drive";
  sm.fuelpump = "pump";
  sm.fuelmachine = "pump";
  sm.sprayer = "spray";
  sm.foamer = "foam";
  sm.washer = "brush";
  sm.bubbles = "foam";
  sm.excavator = "excavator";
  sm.pouring = "pouring";
  sm.cementpour = "cement";
  sm.digging = "digging";
  sm.nozzle = "snap";
  sm.loadingout = "loading_out";
  sm.sawcutting = "saw";
  sm.rustGrinding = "grinder";
  sm.paint = "paint";
  sm.mine = "hammer";
  sm.dig = "digging";
  sm.ambiance = {"ambience", "ambience", "ambience"};
  sm.Assembly1 = "voice_assembly1";
  sm.Assembly2 = "voice_assembly2";
  sm.Fuel1 = "voice_fuel1";
  sm.Fuel2 = "voice_fuel2";
  sm.Fuel3 = "voice_fuel3";
  sm.Work = "voice_work";
  sm.RemoveSand = "voice_remove_sand";
  sm.LoadSand = "voice_load_sand";
  sm.LoadRocks = "voice_load_rocks";
  sm.Tracks = "voice_tracks";
  sm.LoadCement = "voice_load_cement";
  sm.MakeHouse = "voice_make_house";
  sm.Wash1 = "voice_wash1";
  sm.Wash2 = "voice_wash2";
  sm.Wash3 = "voice_wash3";
  sm.Wash4 = "voice_wash4";
  sm.rain = "rain";
  sm.train = "engine_drive";
  sm.train2 = "engine_drive";
  sm.pop = "pop";
  sm.drop = "wood";
  sm.pick = "hammer";
  sm.track = "track";
  // Cleared first so that a second call does not double the list.
  sm.Celebrations.clear();
  // Names are padded to two digits, from "cheer_00" to "cheer_16"; the count here has to match the
  // clips available.
  for (int i = 0; i < 17; ++i)
    sm.Celebrations.push_back(std::string("cheer_") + (i < 10 ? "0" : "") + std::to_string(i));
}

namespace {

SoundManager* buildSoundManager() {
  GameObject* o = createObject("SoundManager");
  auto* sm = o->addComponent<SoundManager>();
  // Each source gets its own child object, so one sound can loop or change volume without touching
  // the others. The reference captures are fine because the helper is used just within this
  // function.
  auto source = [&](const char* name, bool loop, float volume) {
    GameObject* c = createObject(name, o);
    auto* a = c->addComponent<AudioSource>();
    a->loop = loop;
    a->volume = volume;
    return Ref<AudioSource>(a);
  };
  sm->effectSource = source("effectSource", false, 1);
  sm->effectSource2 = source("effectSource2", false, 0.5f);
  sm->loopSource = source("loopSource", true, 0.5f);
  sm->bgambiance = source("bgambiance", true, 0.6f);
  sm->ForRain = source("ForRain", true, 0.6f);
  sm->ForTracks = source("ForTracks", true, 0.6f);
  configureClips(*sm);
  return sm;
}

// Order 100 puts the curtain over the settings canvas. The open flag is passed on to the
// component, which decides what to do with the pieces.
loading* buildCurtain(const SceneSetup& s) {
  GameObject* canvas = makeCanvas("Curtain", 100);
  auto* l = canvas->addComponent<loading>();
  l->customloader = s.customloader;
  l->IsNot = s.curtainOpen;
  // Each piece a share of the screen's width, overlapping its neighbours by a pixel.
  const float share = 1 / float(s.curtainPieces);
  // Pieces are anchored at the middle of their share: four pieces have a share of 0.25 and centres
  // at 0.125, 0.375, 0.625 and 0.875. The two sprites alternate.
  for (int i = 0; i < s.curtainPieces; ++i)
    l->items.push_back(makeImage(canvas, "piece" + std::to_string(i),
                                 {.anchor = {(float(i) + 0.5f) * share, 0.5f},
                                  .size = {2, 0},
                                  .sprite = i % 2 ? "ui/curtain_piece_alt" : "ui/curtain_piece",
                                  .stretch = {share, 1}}));
  return l;
}

// Builds the corner buttons and the settings panel, and stores in the settings component the
// objects it has to reach later. It expects that component in the given parts and fills in their
// canvas. The corner next button and the panel both start hidden.
void buildSettings(SceneParts& p) {
  SettingPopup* sp = p.settings;
  Ref<SettingPopup> ref(sp);
  GameObject* canvas = makeCanvas("SettingsCanvas", 50);
  p.ui = canvas;
  // Wraps a settings method as a button callback. The checked handle makes a click do nothing once
  // the component is gone.
  auto call = [ref](void (SettingPopup::*op)()) {
    return [ref, op] {
      if (SettingPopup* s = ref.get()) (s->*op)();
    };
  };
  sp->set_btn_main = makeButton(canvas, "SettingsButton",
                                {.anchor = {1, 1},
                                 .position = {-120, -250},
                                 .size = {170, 170},
                                 .sprite = "ui/settings_button"},
                                call(&SettingPopup::settingPanelOpen));
  GameObject* next = makeButton(
      canvas, "NextButton",
      {.anchor = {1, 0}, .position = {-140, 140}, .size = {190, 190}, .sprite = "ui/btn_next"},
      call(&SettingPopup::next));
  next->setActive(false);
  sp->next_btn = next;

  GameObject* panel = createObject("SettingPanelPopup", canvas);
  {
    auto* r = panel->addComponent<UIRect>();
    r->size = {0, 0};
    r->stretch = {1, 1};
  }
  makeImage(panel, "Dim", {.size = {0, 0}, .tint = {0, 0, 0, 0.45f}, .stretch = {1, 1}});
  makeImage(panel, "Panel", {.size = {980, 760}, .sprite = "ui/pause_panel"});

  auto slider = [&](const char* name, float y, const char* icon, void (SettingPopup::*onChange)()) {
    makeImage(panel, std::string(name) + "Icon",
              {.position = {-360, y}, .size = {120, 120}, .sprite = icon});
    GameObject* track = makeImage(
        panel, name, {.position = {60, y}, .size = {620, 70}, .sprite = "ui/slider_track"});
    auto* s = track->addComponent<UISlider>();
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    // Set without notifying and before the listener is attached, so building the panel does not
    // call the change handlers with this placeholder middle value.
    s->setValueWithoutNotify(5);
    s->onValueChanged = [ref, onChange](float) {
      if (SettingPopup* p2 = ref.get()) (p2->*onChange)();
    };
    GameObject* knob = makeImage(track, "Knob", {.size = {110, 110}, .sprite = "ui/slider_knob"});
    // The knob takes no touches, so a finger on it reaches the slider on the track beneath.
    knob->getComponent<UIImage>()->raycastTarget = false;
    auto* k = knob->addComponent<SliderKnob>();
    k->slider = s;
    // The track is 620 wide, so the knob's centre stops 30 short of each end.
    k->halfWidth = 280;
    return Ref<UISlider>(s);
  };
  // Both sliders sit below the panel's header stripe (its lower edge 210 above the centre).
  sp->ForVolume =
      slider("EffectsSlider", 125, "ui/toggle_sound_on", &SettingPopup::OnSliderChangeVolume);
  sp->ForBgs = slider("MusicSlider", 5, "ui/toggle_music_on", &SettingPopup::OnSliderChangeMusic);

  auto toggle = [&](const char* name, float x, std::string_view key, const char* look,
                    void (SettingPopup::*op)()) {
    GameObject* b = makeButton(panel, name, {.position = {x, -130}, .size = {150, 150}}, call(op));
    auto* t = b->addComponent<ToggleLook>();
    t->key = std::string(key);
    t->onSprite = std::string("ui/toggle_") + look + "_on";
    t->offSprite = std::string("ui/toggle_") + look + "_off";
    // The on look is a starting picture; the toggle component replaces it from the stored key on
    // its first late update.
    b->getComponent<UIImage>()->sprite = t->onSprite;
    return Ref<UIButton>(b->getComponent<UIButton>());
  };
  sp->VolumeButton =
      toggle("VolumeButton", -200, stored_keys::kSound, "sound", &SettingPopup::VolumeBtn);
  sp->MusicButton = toggle("MusicButton", 0, stored_keys::kMusic, "music", &SettingPopup::MusicBtn);
  sp->VibrationButton = toggle("VibrationButton", 200, stored_keys::kVibration, "vibration",
                               &SettingPopup::Vibration_On);

  // The navigation row as data: centres are 200 apart and buttons 150 wide, which leaves gaps of
  // 50. The last one runs the same method as the corner next button.
  const struct {
    const char* name;
    const char* sprite;
    float x;
    void (SettingPopup::*op)();
  } nav[] = {{"HomeButton", "ui/btn_home", -300, &SettingPopup::HomeBtn},
             {"SelectionButton", "ui/btn_selection", -100, &SettingPopup::SelectionScene},
             {"ReplayButton", "ui/btn_replay", 100, &SettingPopup::re},
             {"PanelNextButton", "ui/btn_next", 300, &SettingPopup::next}};
  for (auto& n : nav)
    makeButton(panel, n.name, {.position = {n.x, -280}, .size = {150, 150}, .sprite = n.sprite},
               call(n.op));
  makeButton(panel, "CloseButton",
             {.position = {440, 330}, .size = {130, 130}, .sprite = "ui/btn_close"},
             call(&SettingPopup::settingPanelClose));
  sp->SettingPanelPopup = panel;
  // Hidden last, after its children and references are in place.
  panel->setActive(false);
}

}  // namespace

// Makes what each scene shares and returns pointers to it, so a scene's own builder can add to the
// camera or change the settings. The objects belong to the scene; the returned struct is just a
// way to reach them.
SceneParts buildCommon(const SceneSetup& s) {
  // Play time counts in every scene of the game.
  PlayTimeKeeper::ensure();
  SceneParts p;
  p.camera = createObject("Main Camera");
  auto* cam = p.camera->addComponent<Camera>();
  cam->background = s.background;
  p.settings = p.camera->addComponent<SettingPopup>();
  p.settings->Bg1 = s.music1;
  p.settings->Bg2 = s.music2;
  p.sound = buildSoundManager();
  // A plain sheet in the background colour, much wider than the view and behind everything else
  // made here.
  makeSprite(nullptr, "Background", {.size = {60, 14}, .tint = s.background, .order = -1000});
  // Below the design area, where screens taller than 16:9 (down to 4:3) see: the colour of the
  // scene's lowest row, so its ground goes on to the bottom edge.
  if (s.ground.a > 0) {
    // Centred at -10 and 10 high, the strip covers -5 down to -15. It sits one order above the
    // background sheet, and its renderer starts off, leaving its display to the component added
    // below.
    GameObject* below = makeSprite(nullptr, "GroundBelow",
                                   {.sprite = "ui/white",
                                    .position = {0, -10, 0},
                                    .size = {200, 10},
                                    .tint = s.ground,
                                    .order = -999});
    below->getComponent<SpriteRenderer>()->setEnabled(false);
    below->addComponent<BelowDesignArea>();
  }
  buildSettings(p);
  // The title goes on the settings canvas, so that canvas has to be built already. It hangs 75
  // below the safe top margin.
  if (!s.title.empty())
    makeText(p.ui, "Title",
             {.anchor = {0.5f, 1},
              .position = {0, -(safeTopReference() + 75)},
              .size = {1200, 120},
              .tint = {0.15f, 0.2f, 0.36f, 1}},
             s.title, 72);
  p.curtain = buildCurtain(s);
  return p;
}

// Sets up what is not tied to a single scene's layout: the looping background music with its
// controller, which starts by itself at half volume, and then the ad services.
void buildServices() {
  GameObject* music = createObject("BgS");
  auto* a = music->addComponent<AudioSource>();
  a->clip = "music_bg1";
  a->loop = true;
  a->volume = 0.5f;
  a->playOnAwake = true;
  music->addComponent<BgSoundController>();

  buildAdServices();
}

}  // namespace hh
