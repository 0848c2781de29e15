#include <string>
#include <vector>

#include "components/truck_control.h"
#include "core/loading.h"
#include "minigames/building/cut_scene.h"
#include "minigames/building/spawner_for_baloons.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// The camera looks a little up, so the road sits low and the balloons have the sky.
constexpr Vec3 kView{0, 1.5f, 0};

// Gentle back-and-forth of scenery and balloons, started when the object first shows.
class Sway : public Component {
 public:
  Vec2 by{0, 0.15f};
  float seconds = 1;
  std::string typeName() const override { return "Sway"; }
  void start() override {
    GameObject* o = gameObject();
    const Vec3 p = o->localPosition();
    const float t = seconds * Random::range(0.85f, 1.15f);
    Tweens::localMove(o, {p.x + by.x, p.y + by.y, p.z}, t)
        .ease(Ease::InOutSine)
        .loops(-1, LoopType::Yoyo);
  }
};

struct Colour {
  const char* sprite;
  Color burst;
};
const Colour kColours[] = {
    {"balloons/balloon_red", {0.94f, 0.31f, 0.26f, 1}},
    {"balloons/balloon_orange", {1, 0.58f, 0.2f, 1}},
    {"balloons/balloon_yellow", {1, 0.79f, 0.2f, 1}},
    {"balloons/balloon_green", {0.36f, 0.79f, 0.32f, 1}},
    {"balloons/balloon_blue", {0.3f, 0.71f, 0.96f, 1}},
    {"balloons/balloon_purple", {0.6f, 0.42f, 0.88f, 1}},
    {"balloons/balloon_pink", {1, 0.56f, 0.69f, 1}},
};

struct Kind {
  const char* name;
  const char* body;
  const char* wheel;
  float height;
  std::vector<Vec2> wheels;
};
// Cheapest first: the early levels only use the first few.
const Kind kKinds[] = {
    {"Truck1",
     "trucks/truck1_body_drive",
     "trucks/truck1_wheel",
     2.5f,
     {{-1.42f, -0.67f}, {-0.27f, -0.67f}, {1.63f, -0.67f}}},
    {"Truck2",
     "trucks/truck2_body_drive",
     "trucks/truck2_wheel",
     2.6f,
     {{-1.37f, -0.72f}, {-0.22f, -0.72f}, {1.73f, -0.72f}}},
    {"Train",
     "train/train_engine",
     "train/train_wheel",
     3.0f,
     {{-1.41f, -1.02f}, {-0.31f, -1.02f}, {0.99f, -1.02f}}},
    {"Truck3",
     "trucks/truck3_body_drive",
     "trucks/truck3_wheel",
     2.8f,
     {{-1.41f, -0.82f}, {-0.26f, -0.82f}, {1.69f, -0.82f}}},
    {"Truck4",
     "trucks/truck4_body_drive",
     "trucks/truck4_wheel",
     2.62f,
     {{-1.22f, -0.73f}, {1.48f, -0.73f}}},
    {"Wagon", "train/train_wagon", "train/train_wheel", 2.4f, {{-0.91f, -0.72f}, {0.89f, -0.72f}}},
    {"Truck5",
     "trucks/truck5_body_drive",
     "trucks/truck5_wheel",
     2.9f,
     {{-1.24f, -0.73f}, {0.96f, -0.73f}}},
    {"Truck6",
     "trucks/truck6_body_drive",
     "trucks/truck6_wheel",
     2.5f,
     {{-1.41f, -0.67f}, {-0.26f, -0.67f}, {1.74f, -0.67f}}},
};
// Three balloons per vehicle, close enough that neighbours overlap a little.
const Vec2 kBalloonAt[] = {{-1.0f, 0}, {0, 0.6f}, {1.0f, 0}};
constexpr float kBalloonRise = 2.9f;
// Big enough for a small finger.
constexpr float kBalloonScale = 1.3f;

GameObject* vehicleTemplate(const Kind& k, CutScene* cuts) {
  GameObject* v = createObject(std::string(k.name) + "Template");
  auto* tc = v->addComponent<TruckControl>();
  tc->IsPop = true;
  tc->cuts = cuts;
  makeSprite(v, "Body", {k.body, {0, 0, 0}, {}, {}, "Default", 10});
  int n = 0;
  for (Vec2 at : k.wheels) {
    GameObject* w = makeSprite(v, "Wheel" + std::to_string(n++),
                               {k.wheel, {at.x, at.y, 0}, {}, {}, "Default", 12});
    auto* a = w->addComponent<Animator>();
    a->states = {spinState("tyreforward", -360, 0.5f), spinState("tyreback", 360, 0.5f)};
    a->setEnabled(false);
    tc->Tyres.push_back(w);
  }
  n = 0;
  for (Vec2 at : kBalloonAt) {
    const Vec3 pos{at.x, k.height * 0.5f + kBalloonRise + at.y, 0};
    GameObject* b =
        makeSprite(v, "Balloon" + std::to_string(n),
                   {kColours[0].sprite, pos, {}, {}, "Default", 20 + n, 0, kBalloonScale});
    ++n;
    b->addComponent<forballoons>();
    b->addComponent<BoxCollider2D>()->size = {0.9f, 1.2f};
    b->addComponent<Sway>()->seconds = 0.9f;
    makeSprite(b, "String", {"balloons/string", {0, -1.4f, 0}, {}, {}, "Default", 5});
    tc->balloons.push_back(b);
  }
  v->setActive(false);
  return v;
}

ParticleSystem* burst(GameObject* o, const char* sprite, int count, float size, Color c) {
  auto* ps = o->addComponent<ParticleSystem>();
  ps->sprite = sprite;
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->rate = 0;
  ps->burst = count;
  ps->speed = 3;
  ps->speedMax = 6;
  ps->lifetime = 0.55f;
  ps->spread = 360;
  ps->gravity = {0, -5};
  ps->startSize = size;
  ps->endSize = size * 0.3f;
  ps->startColor = c;
  ps->sortingOrder = 60;
  return ps;
}

GameObject* background(const char* name, const char* sprite, const char* cloud, bool rainy) {
  GameObject* bg = createObject(name);
  makeSprite(bg, "Sky", {sprite, kView, {}, {}, "Default", -900});
  const Vec3 clouds[] = {{-6, 5.3f, 0}, {-0.5f, 4.6f, 0}, {5.5f, 5.5f, 0}};
  int n = 0;
  for (Vec3 c : clouds) {
    GameObject* o = makeSprite(bg, "Cloud" + std::to_string(n++),
                               {cloud, c, {}, {}, "Default", rainy ? -850 : -880});
    auto* s = o->addComponent<Sway>();
    s->by = {0.8f, 0};
    s->seconds = 6;
  }
  bg->setActive(false);
  return bg;
}

GameObject* rain() {
  GameObject* r = createObject("Rain");
  for (int i = 0; i < 10; ++i) {
    GameObject* e = createObject("Drops" + std::to_string(i), r);
    e->setPosition({-9.5f + float(i) * 2.1f, 7, 0});
    auto* ps = e->addComponent<ParticleSystem>();
    ps->sprite = "balloons/raindrop";
    ps->rate = 7;
    ps->speed = 9;
    ps->speedMax = 11;
    ps->lifetime = 1.3f;
    ps->direction = -100;
    ps->spread = 16;
    ps->startSize = 0.35f;
    ps->endSize = 0.35f;
    ps->fadeOut = false;
    ps->sortingOrder = -700;
  }
  r->setActive(false);
  return r;
}

}  // namespace

void buildBalloonScene() {
  SceneSetup s;
  s.index = 8;
  s.background = {0.65f, 0.82f, 1.0f, 1};
  SceneParts p = buildCommon(s);
  p.camera->setPosition(kView);
  auto* cs = p.camera->addComponent<CutScene>();
  for (const Colour& c : kColours) {
    cs->balloons.push_back(c.sprite);
    cs->particolor.push_back(c.burst);
  }
  cs->targets = {5, 6, 8, 10, 12, 14};
  cs->loading = p.curtain;
  cs->Bgs = {background("Bg0", "balloons/bg_sunny", "balloons/cloud", false),
             background("Bg1", "balloons/bg_rainy", "balloons/cloud_rain", true)};
  cs->Rain = rain();

  GameObject* pop = createObject("PopBurst");
  cs->popparti = burst(pop, "fx/particle_star", 6, 0.35f, {1, 1, 1, 1});
  GameObject* pieces = createObject("Pieces", pop);
  cs->partichild.push_back(burst(pieces, "balloons/pop_burst", 12, 0.45f, {1, 1, 1, 1}));

  GameObject* win = createObject("Win");
  win->setPosition({0, -1, 0});
  ParticleSystem* w = burst(win, "fx/star", 40, 0.7f, {1, 0.79f, 0.2f, 1});
  w->direction = 90;
  w->spread = 110;
  w->speed = 6;
  w->speedMax = 11;
  w->lifetime = 1.8f;
  w->gravity = {0, -7};
  cs->win = w;

  GameObject* canvas = makeCanvas("BalloonCanvas", 10);
  const Color ink{0.15f, 0.2f, 0.36f, 1};
  makeImage(canvas, "Board", {{0, 1}, {300, -150}, {560, 260}, "ui/pause_panel"});
  cs->target =
      makeText(canvas, "Target", {{0, 1}, {300, -(safeTopReference() + 60)}, {520, 90}, "", ink},
               "Target : ", 64)
          ->getComponent<UIText>();
  cs->current =
      makeText(canvas, "Popped", {{0, 1}, {300, -(safeTopReference() + 145)}, {520, 90}, "", ink},
               "Popped : 0", 64)
          ->getComponent<UIText>();
  GameObject* images = createObject("Images", canvas);
  {
    auto* r = images->addComponent<UIRect>();
    r->size = {kUIReferenceWidth, kUIReferenceHeight};
  }
  makeImage(images, "BigStar", {{0.5f, 0.5f}, {0, 80}, {420, 420}, "fx/star"});
  const float around[][2] = {{-420, 200}, {420, 200}, {-300, -170}, {300, -170}};
  for (int i = 0; i < 4; ++i)
    makeImage(
        images, "Balloon" + std::to_string(i),
        {{0.5f, 0.5f}, {around[i][0], around[i][1]}, {200, 260}, kColours[(i * 2) % 7].sprite});
  images->setActive(false);
  cs->images = images;

  GameObject* spawner = createObject("Spawner");
  auto* sp = spawner->addComponent<SpawnerForBaloons>();
  sp->left = {-12, 0, 0};
  sp->forspawn = {3, 4, 5, 6, 7, 8};
  for (const Kind& k : kKinds) sp->items.push_back(vehicleTemplate(k, cs));
}

}  // namespace hh
