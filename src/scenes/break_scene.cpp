/*
 * Builds a night scene with three sleeping trucks, a spoken line and one way onward for grown-ups.
 * The common parts are made first, because the resting component goes on their camera and their
 * settings button has to exist before it can be hidden. Each truck is then built from its sprite
 * layout, and its eyes, nightcap and snore mark hang on the vehicle at the cab's position. The
 * grown-ups button opens the play time section of the parents page through its gate.
 */
#include <string>

#include "core/setting_popup.h"
#include "core/trucks_resting.h"
#include "platform/audio.h"
#include "popups/parents_page.h"
#include "scenes/common.h"
#include "scenes/parents_page_ui.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

constexpr float kGroundY = -3.2f;

// The trucks parked side by side for the night, each with its eyes shut and a nightcap on.
void parkTrucks() {
  const struct {
    const char* layout;
    float x;
    float scale;
  } trucks[] = {
      {"trucks/truck1", -5.2f, 0.78f},
      {"trucks/truck3", 0, 0.78f},
      {"trucks/truck5", 5.2f, 0.78f},
  };
  int n = 0;
  for (const auto& t : trucks) {
    GameObject* holder = createObject("SleepingTruck" + std::to_string(++n));
    holder->setPosition({t.x, 0, 0});
    holder->setLocalScale({t.scale, t.scale, 1});
    // The holder's scale also shrinks heights inside it, so the ground is divided by that scale
    // first: -3.2 / 0.78 is about -4.1 inside the holder, which lands back at -3.2 in the scene.
    Vehicle v = buildVehicle({.layout = t.layout,
                              .name = "Truck",
                              .parent = holder,
                              .position = {0, standingY(t.layout, kGroundY / t.scale), 0},
                              .looks = {{.name = "Body", .sprite = vehicleLook(t.layout, false)}},
                              .control = false});
    // Moonlight: the trucks' colours dimmed to the night.
    for (GameObject* look : v.looks)
      if (auto* r = look->getComponent<SpriteRenderer>()) r->tint = {0.62f, 0.68f, 0.9f, 1};
    for (GameObject* w : v.wheels)
      if (auto* r = w->getComponent<SpriteRenderer>()) r->tint = {0.62f, 0.68f, 0.9f, 1};
    // Without a layout or a cab part these defaults stay, so the face sits at the vehicle's
    // origin. With a cab, its top is half the sprite's height above its centre.
    Vec3 cab{0, 0, 0};
    float cabTop = 0.6f;
    if (v.layout)
      if (const VehiclePart* c = v.layout->part("cab")) {
        cab = {c->at.x, c->at.y, 0};
        if (const SpriteInfo* info = Sprites::find(c->sprite)) cabTop = info->height / 2;
      }
    GameObject* body = v.object;
    makeSprite(body, "Eyes", {.sprite = "break/sleep_eyes", .position = cab, .order = 30});
    makeSprite(body, "Nightcap",
               {.sprite = "break/nightcap",
                .position = {cab.x - 0.1f, cab.y + cabTop + 0.25f, 0},
                .order = 31,
                .rotation = 12});
    GameObject* z = makeSprite(
        body, "Zzz",
        {.sprite = "break/zzz", .position = {cab.x + 0.9f, cab.y + cabTop + 0.9f, 0}, .order = 32});
    // The height keys replace the sprite's own y, so they repeat the cab offset. The mark rises
    // 0.35 units in 1.5 seconds and sinks back, ending where it began so the loop has no jump.
    auto* a = z->addComponent<Animator>();
    a->states = {animState(
        "doze", 3, true,
        {animTrack("", AnimProperty::PosY,
                   {{0, cab.y + cabTop + 0.8f, {}},
                    {1.5f, cab.y + cabTop + 1.15f, {}},
                    {3, cab.y + cabTop + 0.8f, {}}}),
         animTrack("", AnimProperty::Alpha, {{0, 0.4f, {}}, {1.5f, 1, {}}, {3, 0.4f, {}}})})};
  }
}

}  // namespace

void buildBreakScene(const SceneSetup& setup) {
  SceneSetup s = setup;
  s.curtainOpen = true;
  SceneParts p = buildCommon(s);
  auto* resting = p.camera->addComponent<TrucksResting>();
  GameObject* voice = createObject("Voice");
  auto* a = voice->addComponent<AudioSource>();
  a->clip = "voice_resting";
  resting->voice = a;
  // No way on for a child: the settings button stays hidden, only the grown-ups button shows.
  if (GameObject* set = p.settings->set_btn_main.get()) set->setActive(false);

  makeSprite(nullptr, "NightSky", {.sprite = "break/night_sky", .order = -900});
  makeSprite(nullptr, "Moon",
             {.sprite = "break/moon", .position = {-6.2f, 1.9f, 0}, .order = -890});
  parkTrucks();

  ParentsPage* page = buildParentsPage();
  Ref<ParentsPage> ref(page);
  GameObject* canvas = makeCanvas("BreakCanvas", 20);
  makeButton(canvas, "GrownUpsButton",
             {.anchor = {1, 0},
              .position = {-110, 110},
              .size = {140, 140},
              .sprite = "menu/btn_grownups"},
             [ref] {
               if (ParentsPage* pp = ref.get()) pp->OpenThroughGate(ParentsPage::Section::PlayTime);
             });
}

}  // namespace hh
