#pragma once
// The scene kit: the building blocks shared by the scene builders. Named-field definitions in
// place of long argument lists; vehicles, wheels, particles, hints and ambient scenery; and the
// pieces every scene has (camera, sound manager, curtain, settings).

#include <string>
#include <string_view>
#include <vector>

#include "platform/animator.h"
#include "platform/callback.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hh {

class Clouds;
class ParticleSystem;
class SettingPopup;
class SoundManager;
class TruckControl;
class loading;
class spawner;

// Definitions are written with designated initialisers, naming only what differs from the
// defaults: makeSprite(parent, "Pump", {.sprite = "fuel/pump", .position = at, .order = 2}).

struct SpriteDef {
  std::string sprite{};  // empty draws a solid rectangle of `tint` and `size`
  Vec3 position{0, 0, 0};
  Vec2 size{0, 0};  // zero: the sprite's own size
  Color tint{1, 1, 1, 1};
  std::string layer = "Default";
  int order = 0;
  float rotation = 0;
  float scale = 1;
  bool flipX = false;
};
GameObject* makeSprite(GameObject* parent, std::string name, const SpriteDef& d);

struct UIDef {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 position{0, 0};  // reference pixels from the anchor
  Vec2 size{100, 100};
  std::string sprite{};
  Color tint{1, 1, 1, 1};
  Vec2 stretch{0, 0};  // share of the parent's size added to `size` (UIRect::stretch)
};

GameObject* makeCanvas(std::string name, int sortingOrder);
GameObject* makeImage(GameObject* parent, std::string name, const UIDef& d);
GameObject* makeButton(GameObject* parent, std::string name, const UIDef& d, Callback onClick);
GameObject* makeText(GameObject* parent, std::string name, const UIDef& d, std::string text,
                     float fontSize);
// A button with a white label of `fontSize` across it (child "Label").
GameObject* makeLabelledButton(GameObject* parent, std::string name, const UIDef& d,
                               std::string label, float fontSize, Callback onClick = {});

// Animation data in one line each.
AnimTrack animTrack(std::string path, AnimProperty p, std::vector<AnimKey> keys);
AnimState animState(std::string name, float length, bool loop, std::vector<AnimTrack> tracks);
// A looping turn by `degrees` every `seconds`.
AnimState spinState(const char* name, float degrees, float seconds = 0.6f);

// A particle effect; the defaults are a one-shot burst that waits to be played.
struct ParticleDef {
  std::string sprite = "fx/particle_star";
  Vec3 position{0, 0, 0};  // local to the parent
  Color color{1, 1, 1, 1};
  int burst = 0;   // particles at the start of each cycle
  float rate = 0;  // particles per second
  bool looping = false;
  bool playOnAwake = false;
  float duration = 0.4f;
  Vec2 speed{2, 2};  // slowest and fastest
  float lifetime = 1;
  float direction = 90;  // world degrees, 0 = +x
  float spread = 30;     // full cone angle
  Vec2 gravity{0, 0};
  Vec2 size{0.2f, 0.2f};  // at birth and at the end of its life
  bool fadeOut = true;
  bool sendCollisions = false;
  std::string layer = "Default";
  int order = 0;
};
inline constexpr Color kGold{1, 0.79f, 0.2f, 1};
// Star confetti for a job well done: a burst up and out that falls back, over everything.
ParticleDef confetti(Vec3 at, Color color = kGold);
// Stars fired from two spots either side of a finished piece toward it ("Win1" from `left`,
// "Win2" from `right`), over everything.
std::vector<ParticleSystem*> winStars(Vec3 left, Vec3 right);
// A one-shot puff of `count` pieces flying out in every direction.
ParticleDef puff(std::string sprite, int count);
// A stream that pours from a tool's nozzle toward -x while it plays.
ParticleDef stream(std::string sprite, float rate);
ParticleSystem* makeParticles(GameObject* parent, std::string name, const ParticleDef& d);

// A vehicle wheel with the "tyreforward" and "tyreback" turning states; still until driven.
struct WheelDef {
  std::string sprite{};
  Vec2 position{0, 0};  // its centre, local to the parent
  float size = 0;       // drawn width and height; zero: the sprite's own
  std::string layer = "Default";
  int order = 12;
  float turn = 0.6f;  // seconds per turn
};
GameObject* makeWheel(GameObject* parent, std::string name, const WheelDef& d);

// One look of a vehicle: its body sprite on a child object.
struct LookDef {
  std::string name{};    // "Park", "Drive", "Body"
  std::string sprite{};  // see vehicleLook()
  int order = 10;
  bool shown = true;
};

// A vehicle laid out from the art manifest (Sprites::vehicle): its looks, then its wheels
// ("Wheel1", "Wheel2", ...) at the manifest's wheel centres.
struct VehicleDef {
  // "trucks/truck1" to "trucks/truck6", "train/train_engine", "train/train_wagon".
  std::string layout{};
  std::string name{};  // the new object's name
  GameObject* parent = nullptr;
  // Builds into this object instead of a new one, after the children it already has.
  GameObject* into = nullptr;
  Vec3 position{0, 0, 0};  // the body centre, local to the parent; see standingY()
  // Where the looks and wheels sit from the vehicle's origin, for a vehicle whose origin is not
  // its body centre.
  Vec2 body{0, 0};
  std::vector<LookDef> looks{};
  std::string wheelLayer = "Default";
  int wheelOrder = 12;
  float turn = 0.6f;    // seconds per wheel turn
  bool control = true;  // a TruckControl on the vehicle turns its wheels
  bool shown = true;
};

struct Vehicle {
  GameObject* object = nullptr;
  const VehicleLayout* layout = nullptr;  // null when the manifest lacks it (logged)
  std::vector<GameObject*> looks;
  std::vector<GameObject*> wheels;
  TruckControl* control = nullptr;
};
Vehicle buildVehicle(const VehicleDef& d);

// The body sprite of a vehicle's parked or driving look: "trucks/truck1_body_park", or the
// vehicle's own sprite for one that has a single look (the train).
std::string vehicleLook(std::string_view layout, bool driving);
// The height of the body centre that stands the drawn wheels of `layout` on `groundY`.
float standingY(std::string_view layout, float groundY);

// A pointing hand that carries `indication`: its fingertip rests on `at` and, once the hint has
// been shown for 4 s, glides to `target` (or to a marker "<name>Target" made at `targetAt`).
// Starts hidden; the scene's controller shows and hides it.
struct HintDef {
  Vec3 at{0, 0, 0};
  GameObject* target = nullptr;
  Vec3 targetAt{0, 0, 0};
  GameObject* parent = nullptr;
  std::string layer = "drag";
  int order = 60;
};
GameObject* makeHint(std::string name, const HintDef& d);
// A marker that pulses over a target while shown, such as the fuel station's tank ring; starts
// hidden.
GameObject* makePulseHint(GameObject* parent, std::string name, const SpriteDef& d);
// The fingertip of ui/hand_hint from the sprite's centre.
Vec3 handTip();
// A hand that bobs in place over `tip` while shown, for hints that point at one spot rather than
// glide to a target; starts hidden.
GameObject* makeHandHint(GameObject* parent, std::string name, Vec3 tip);

// The top banner may cover the top 1.5 world units of the view (108 of 720 px); nothing a child
// needs goes there.
inline constexpr float kBannerHeight = 1.5f;

// Clouds drifting across the sky (Clouds), one at a time, behind everything but the background.
// Their path runs from x = -15 to 14 at 3.6 to 4.6 above the sky object (the big single cloud's
// from -22 to 21 at 4 to 4.3); the sky's default place keeps them below the banner for a camera
// at y = 0. In a scene whose camera travels, the sky hangs on the camera.
struct CloudsDef {
  GameObject* parent = nullptr;
  Vec3 position{0, -1.4f, 0};
  std::vector<std::string> sprites = {"scenery/cloud_1", "scenery/cloud_2", "scenery/cloud_3",
                                      "scenery/cloud_4"};
  bool single = false;  // one big cloud on a longer path ("scenery/cloud_big")
  std::string layer = "Default";
  int order = -850;
};
Clouds* addClouds(const CloudsDef& d);

// A road in the background with traffic (spawner, ForCars): every 4 to 7 s one car sets off
// along each lane, the back lane to the right and the front lane to the left, and is gone
// 12 s later.
struct TrafficDef {
  GameObject* parent = nullptr;
  Vec3 position{0, 0, 0};                 // the middle of the road
  std::string road = "scenery/far_road";  // empty: the cars drive on the scenery itself
  float halfLength = 10.5f;  // cars start and end this far from the middle, out of view
  float seconds = 9;         // one crossing; shorter than a car's 12 s
  float scale = 1;
  std::vector<std::string> cars = {"scenery/car_sedan", "scenery/car_van", "scenery/car_pickup",
                                   "scenery/car_bus"};
  std::string layer = "Default";
  int order = -880;
};
spawner* addTraffic(const TrafficDef& d);

// The configuration every scene shares. The build list (build_list.cpp) is the one home of each
// scene's title and background; it hands them to the scene's builder.
struct SceneSetup {
  int index = 0;
  std::string title;
  Color background{0.55f, 0.8f, 0.95f, 1};
  // The colour below the design area's lower edge (none when clear).
  Color ground{0, 0, 0, 0};
  int curtainPieces = 4;
  int customloader = 0;
  bool curtainOpen = false;  // IsNot
  std::string music1 = "music_bg1", music2 = "music_bg2";
};

struct SceneParts {
  GameObject* camera = nullptr;
  SettingPopup* settings = nullptr;
  SoundManager* sound = nullptr;
  loading* curtain = nullptr;
  GameObject* ui = nullptr;
};

// Camera (with SettingPopup), sound manager, curtain, settings button and pause panel, and a
// background; the scene's own content is added by its builder.
SceneParts buildCommon(const SceneSetup& s);

// Process-wide services of the first scene: the music object "BgS" and the ad services.
void buildServices();

// The clip library, configured the same in every scene.
void configureClips(SoundManager& sm);

}  // namespace hh
