#include "scenes/common.h"

#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "scenes/ad_services.h"

namespace hh {

namespace {

// Moves a slider's knob along its track to show the value.
class SliderKnob : public Component {
 public:
  Ref<UISlider> slider;
  float halfWidth = 300;
  void lateUpdate() override {
    UISlider* s = slider.get();
    GameObject* o = gameObject();
    if (!s || !o) return;
    auto* r = o->getComponent<UIRect>();
    const float span = s->maxValue - s->minValue;
    const float f = span > 0 ? (s->value() - s->minValue) / span : 0;
    if (r) r->anchoredPosition.x = (f * 2 - 1) * halfWidth;
  }
};

// Shows the on or off look of a toggle from its stored key.
class ToggleLook : public Component {
 public:
  std::string key, onSprite, offSprite;
  void lateUpdate() override {
    GameObject* o = gameObject();
    auto* img = o ? o->getComponent<UIImage>() : nullptr;
    if (img) img->sprite = Prefs::getInt(key) == 1 ? onSprite : offSprite;
  }
};

UIRect* rectOn(GameObject* o, const UIDef& d) {
  auto* r = o->addComponent<UIRect>();
  r->anchor = d.anchor;
  r->anchoredPosition = d.position;
  r->size = d.size;
  return r;
}

}  // namespace

GameObject* makeSprite(GameObject* parent, std::string name, const SpriteDef& d) {
  GameObject* o = createObject(std::move(name), parent);
  o->setLocalPosition(d.position);
  o->setLocalRotation(d.rotation);
  o->setLocalScale({d.scale, d.scale, 1});
  auto* r = o->addComponent<SpriteRenderer>();
  r->sprite = d.sprite;
  r->size = d.size;
  r->tint = d.tint;
  r->sortingLayer = d.layer;
  r->sortingOrder = d.order;
  return o;
}

GameObject* makeCanvas(std::string name, int sortingOrder) {
  GameObject* o = createObject(std::move(name));
  o->addComponent<UICanvas>()->sortingOrder = sortingOrder;
  auto* r = o->addComponent<UIRect>();
  r->anchor = {0.5f, 0.5f};
  r->size = {kUIReferenceWidth, kUIReferenceHeight};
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
  if (onClick) b->addListener(std::move(onClick));
  return o;
}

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

AnimState spinState(const char* name, float degrees, float seconds) {
  return animState(name, seconds, true,
                   {animTrack("", AnimProperty::Rotation, {{0, 0, {}}, {seconds, degrees, {}}})});
}

GameObject* makeWheel(GameObject* parent, int n, Vec2 at, const std::string& sprite, float size) {
  GameObject* w = makeSprite(parent, "Wheel" + std::to_string(n),
                             {sprite, {at.x, at.y, 0}, {size, size}, {}, "Default", 12});
  auto* a = w->addComponent<Animator>();
  a->states = {spinState("tyreforward", -360), spinState("tyreback", 360)};
  a->setEnabled(false);
  return w;
}

GameObject* makeHandHint(GameObject* parent, std::string name, Vec3 tip) {
  GameObject* hint = createObject(std::move(name), parent);
  hint->setPosition(tip);
  const Vec3 c = Vec3{0, 0, 0} - kHandTip;
  GameObject* hand = makeSprite(hint, "Hand", {"ui/hand_hint", c, {}, {}, "drag", 60});
  auto* a = hand->addComponent<Animator>();
  a->states = {animState("bob", 0.8f, true,
                         {animTrack("", AnimProperty::PosY,
                                    {{0, c.y, {}}, {0.4f, c.y - 0.25f, {}}, {0.8f, c.y, {}}})})};
  hint->setActive(false);
  return hint;
}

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
  sm.Celebrations.clear();
  for (int i = 0; i < 17; ++i)
    sm.Celebrations.push_back(std::string("cheer_") + (i < 10 ? "0" : "") + std::to_string(i));
}

namespace {

SoundManager* buildSoundManager() {
  GameObject* o = createObject("SoundManager");
  auto* sm = o->addComponent<SoundManager>();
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

loading* buildCurtain(const SceneSetup& s) {
  GameObject* canvas = makeCanvas("Curtain", 100);
  auto* l = canvas->addComponent<loading>();
  l->customloader = s.customloader;
  l->IsNot = s.curtainOpen;
  const float w = kUIReferenceWidth / float(s.curtainPieces);
  for (int i = 0; i < s.curtainPieces; ++i) {
    UIDef d;
    d.anchor = {(float(i) + 0.5f) / float(s.curtainPieces), 0.5f};
    d.size = {w + 2, kUIReferenceHeight};
    d.sprite = i % 2 ? "ui/curtain_piece_alt" : "ui/curtain_piece";
    l->items.push_back(makeImage(canvas, "piece" + std::to_string(i), d));
  }
  return l;
}

void buildSettings(SceneParts& p) {
  SettingPopup* sp = p.settings;
  Ref<SettingPopup> ref(sp);
  GameObject* canvas = makeCanvas("SettingsCanvas", 50);
  p.ui = canvas;
  auto call = [ref](void (SettingPopup::*op)()) {
    return [ref, op] {
      if (SettingPopup* s = ref.get()) (s->*op)();
    };
  };
  sp->set_btn_main =
      makeButton(canvas, "SettingsButton", {{1, 1}, {-120, -250}, {170, 170}, "ui/settings_button"},
                 call(&SettingPopup::settingPanelOpen));
  GameObject* next =
      makeButton(canvas, "NextButton", {{1, 0}, {-140, 140}, {190, 190}, "ui/btn_next"},
                 call(&SettingPopup::next));
  next->setActive(false);
  sp->next_btn = next;

  GameObject* panel = createObject("SettingPanelPopup", canvas);
  {
    auto* r = panel->addComponent<UIRect>();
    r->size = {kUIReferenceWidth, kUIReferenceHeight};
  }
  makeImage(panel, "Dim",
            {{0.5f, 0.5f}, {0, 0}, {kUIReferenceWidth, kUIReferenceHeight}, "", {0, 0, 0, 0.45f}});
  makeImage(panel, "Panel", {{0.5f, 0.5f}, {0, 0}, {980, 760}, "ui/pause_panel"});

  auto slider = [&](const char* name, float y, const char* icon, void (SettingPopup::*onChange)()) {
    makeImage(panel, std::string(name) + "Icon", {{0.5f, 0.5f}, {-360, y}, {120, 120}, icon});
    GameObject* track =
        makeImage(panel, name, {{0.5f, 0.5f}, {60, y}, {620, 70}, "ui/slider_track"});
    auto* s = track->addComponent<UISlider>();
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    s->setValueWithoutNotify(5);
    s->onValueChanged = [ref, onChange](float) {
      if (SettingPopup* p2 = ref.get()) (p2->*onChange)();
    };
    GameObject* knob =
        makeImage(track, "Knob", {{0.5f, 0.5f}, {0, 0}, {110, 110}, "ui/slider_knob"});
    knob->getComponent<UIImage>()->raycastTarget = false;
    auto* k = knob->addComponent<SliderKnob>();
    k->slider = s;
    k->halfWidth = 280;
    return Ref<UISlider>(s);
  };
  // Both sliders sit below the panel's header stripe (its lower edge 210 above the centre).
  sp->ForVolume =
      slider("EffectsSlider", 125, "ui/toggle_sound_on", &SettingPopup::OnSliderChangeVolume);
  sp->ForBgs = slider("MusicSlider", 5, "ui/toggle_music_on", &SettingPopup::OnSliderChangeMusic);

  auto toggle = [&](const char* name, float x, const char* key, const char* look,
                    void (SettingPopup::*op)()) {
    GameObject* b = makeButton(panel, name, {{0.5f, 0.5f}, {x, -130}, {150, 150}, ""}, call(op));
    auto* t = b->addComponent<ToggleLook>();
    t->key = key;
    t->onSprite = std::string("ui/toggle_") + look + "_on";
    t->offSprite = std::string("ui/toggle_") + look + "_off";
    b->getComponent<UIImage>()->sprite = t->onSprite;
    return Ref<UIButton>(b->getComponent<UIButton>());
  };
  sp->VolumeButton = toggle("VolumeButton", -200, "Volume", "sound", &SettingPopup::VolumeBtn);
  sp->MusicButton = toggle("MusicButton", 0, "Music", "music", &SettingPopup::MusicBtn);
  sp->VibrationButton =
      toggle("VibrationButton", 200, "vibration", "vibration", &SettingPopup::Vibration_On);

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
    makeButton(panel, n.name, {{0.5f, 0.5f}, {n.x, -280}, {150, 150}, n.sprite}, call(n.op));
  makeButton(panel, "CloseButton", {{0.5f, 0.5f}, {440, 330}, {130, 130}, "ui/btn_close"},
             call(&SettingPopup::settingPanelClose));
  sp->SettingPanelPopup = panel;
  panel->setActive(false);
}

}  // namespace

SceneParts buildCommon(const SceneSetup& s) {
  SceneParts p;
  p.camera = createObject("Main Camera");
  auto* cam = p.camera->addComponent<Camera>();
  cam->background = s.background;
  p.settings = p.camera->addComponent<SettingPopup>();
  p.settings->Bg1 = s.music1;
  p.settings->Bg2 = s.music2;
  p.sound = buildSoundManager();
  makeSprite(nullptr, "Background", {"", {0, 0, 0}, {60, 14}, s.background, "Default", -1000});
  buildSettings(p);
  if (!s.title.empty())
    makeText(p.ui, "Title",
             {{0.5f, 1}, {0, -(safeTopReference() + 75)}, {1200, 120}, "", {0.15f, 0.2f, 0.36f, 1}},
             s.title, 72);
  p.curtain = buildCurtain(s);
  return p;
}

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
