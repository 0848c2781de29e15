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
    // One way takes `seconds` times 0.85 to 1.15, so objects started together drift out of step.
    // With a balloon's 0.9 that is 0.765 to 1.035 s, and Yoyo brings it back in the same time. The
    // swing begins at the current local position, so the object has to be in place before start
    // runs.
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
// buildBalloonScene copies both columns in one loop, so a balloon sprite and its burst colour
// share an index in the CutScene lists.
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
  const char* layout;
};
// Cheapest first: the early levels only use the first few.
const Kind kKinds[] = {
    {"Truck1", "trucks/truck1"}, {"Truck2", "trucks/truck2"}, {"Train", "train/train_engine"},
    {"Truck3", "trucks/truck3"}, {"Truck4", "trucks/truck4"}, {"Wagon", "train/train_wagon"},
    {"Truck5", "trucks/truck5"}, {"Truck6", "trucks/truck6"},
};
// Three balloons per vehicle, close enough that neighbours overlap a little.
const Vec2 kBalloonAt[] = {{-1.0f, 0}, {0, 0.6f}, {1.0f, 0}};
// How far the balloons' centres sit above the vehicle's top. Low enough that the highest
// balloon of the tallest vehicle on the highest lane, at the top of its sway, passes below the
// score board and the settings button (y 3.35 and 3.4 in the world, view 1280 x 720): a tap on
// a balloon never lands on either, and no text is drawn over a balloon.
constexpr float kBalloonRise = 0.6f;
// Big enough for a small finger.
constexpr float kBalloonScale = 1.3f;

GameObject* vehicleTemplate(const Kind& k, CutScene* cuts) {
  const std::string body = vehicleLook(k.layout, true);
  Vehicle v = buildVehicle({.layout = k.layout,
                            .name = std::string(k.name) + "Template",
                            .looks = {{.name = "Body", .sprite = body}},
                            .turn = 0.5f});
  // The definition above leaves `control` at its default, and this line relies on that default
  // making buildVehicle add a TruckControl.
  v.control->IsPop = true;
  v.control->cuts = cuts;
  const SpriteInfo* info = Sprites::find(body);
  // Without sprite information the body counts as 2.5 high. The side balloons then sit at 1.25 +
  // 2.9 = 4.15 and the middle one at 4.75.
  const float height = info ? info->height : 2.5f;
  int n = 0;
  for (Vec2 at : kBalloonAt) {
    const Vec3 pos{at.x, height * 0.5f + kBalloonRise + at.y, 0};
    // Orders 20, 21 and 22 settle which of the overlapping balloons lies on top; the string's 5
    // puts it behind all three.
    GameObject* b = makeSprite(
        v.object, "Balloon" + std::to_string(n),
        {.sprite = kColours[0].sprite, .position = pos, .order = 20 + n, .scale = kBalloonScale});
    ++n;
    b->addComponent<forballoons>();
    // The size is in the balloon's own units, so the scale of 1.3 makes it 1.17 by 1.56.
    // Neighbours stand 1.0 apart sideways, so their touch areas overlap too.
    b->addComponent<BoxCollider2D>()->size = {0.9f, 1.2f};
    b->addComponent<Sway>()->seconds = 0.9f;
    makeSprite(b, "String", {.sprite = "balloons/string", .position = {0, -1.4f, 0}, .order = 5});
    v.control->balloons.push_back(b);
  }
  v.object->setActive(false);
  return v.object;
}

// A pop: `count` pieces of `sprite` in every direction that fall as they fade.
ParticleDef pop(const char* sprite, int count, float size) {
  // puff supplies the count and the full circle; the lines below replace its timing, speed and
  // size. Pieces shrink to 30 percent, for example from 0.35 to 0.105.
  ParticleDef d = puff(sprite, count);
  d.duration = 0.1f;
  d.speed = {3, 6};
  d.lifetime = 0.55f;
  d.gravity = {0, -5};
  d.size = {size, size * 0.3f};
  d.order = 60;
  return d;
}

GameObject* background(const char* name, const char* sprite, const char* cloud, bool rainy) {
  GameObject* bg = createObject(name);
  makeSprite(bg, "Sky", {.sprite = sprite, .position = kView, .order = -900});
  const Vec3 clouds[] = {{-6, 5.3f, 0}, {-0.5f, 4.6f, 0}, {5.5f, 5.5f, 0}};
  int n = 0;
  for (Vec3 c : clouds) {
    GameObject* o = makeSprite(bg, "Cloud" + std::to_string(n++),
                               {.sprite = cloud, .position = c, .order = rainy ? -850 : -880});
    auto* s = o->addComponent<Sway>();
    s->by = {0.8f, 0};
    s->seconds = 6;
  }
  bg->setActive(false);
  return bg;
}

GameObject* rain() {
  GameObject* r = createObject("Rain");
  // Drops fall steadily from ten clouds' worth of sky, slanting a little, far behind everything.
  ParticleDef drops = stream("balloons/raindrop", 7);
  drops.playOnAwake = true;
  drops.duration = 1;
  drops.speed = {9, 11};
  drops.lifetime = 1.3f;
  drops.direction = -100;
  drops.spread = 16;
  drops.size = {0.35f, 0.35f};
  drops.fadeOut = false;
  drops.order = -700;
  for (int i = 0; i < 10; ++i) {
    // Ten emitters 2.1 apart span x from -9.5 to 9.4. At 9 to 11 units a second over 1.3 s, speed
    // alone carries a drop 11.7 to 14.3 units from its start at y 7.
    drops.position = {-9.5f + float(i) * 2.1f, 7, 0};
    makeParticles(r, "Drops" + std::to_string(i), drops);
  }
  r->setActive(false);
  return r;
}

}  // namespace

void buildBalloonScene(const SceneSetup& s) {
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

  cs->popparti = makeParticles(nullptr, "PopBurst", pop("fx/particle_star", 6, 0.35f));
  cs->partichild.push_back(
      makeParticles(cs->popparti->gameObject(), "Pieces", pop("balloons/pop_burst", 12, 0.45f)));

  // Big stars up over the road once every balloon is popped.
  ParticleDef win = confetti({0, -1, 0});
  win.sprite = "fx/star";
  win.burst = 40;
  win.speed = {6, 11};
  win.size = {0.7f, 0.21f};
  cs->win = makeParticles(nullptr, "Win", win);

  GameObject* canvas = makeCanvas("BalloonCanvas", 10);
  const Color ink{0.15f, 0.2f, 0.36f, 1};
  // The score board is one row under the banner, both counts side by side, so that it ends
  // above the balloons' lane.
  const float boardTop = safeTopReference() + 8;
  constexpr Vec2 kBoard{1000, 170};
  makeImage(canvas, "Board",
            {.anchor = {0, 1},
             .position = {20 + kBoard.x * 0.5f, -(boardTop + kBoard.y * 0.5f)},
             .size = kBoard,
             .sprite = "ui/pause_panel"});
  // The text sits in the board's light part, below its striped header.
  const float textY = -(boardTop + kBoard.y * 0.58f);
  cs->target =
      makeText(canvas, "Target",
               {.anchor = {0, 1}, .position = {280, textY}, .size = {440, 90}, .tint = ink},
               "Target : ", 64)
          ->getComponent<UIText>();
  cs->current =
      makeText(canvas, "Popped",
               {.anchor = {0, 1}, .position = {760, textY}, .size = {440, 90}, .tint = ink},
               "Popped : 0", 64)
          ->getComponent<UIText>();
  GameObject* images = createObject("Images", canvas);
  {
    auto* r = images->addComponent<UIRect>();
    r->size = {0, 0};
    r->stretch = {1, 1};
  }
  makeImage(images, "BigStar", {.position = {0, 80}, .size = {420, 420}, .sprite = "fx/star"});
  const float around[][2] = {{-420, 200}, {420, 200}, {-300, -170}, {300, -170}};
  for (int i = 0; i < 4; ++i)
    makeImage(images, "Balloon" + std::to_string(i),
              {.position = {around[i][0], around[i][1]},
               .size = {200, 260},
               .sprite = kColours[(i * 2) % 7].sprite});
  images->setActive(false);
  cs->images = images;

  GameObject* spawner = createObject("Spawner");
  auto* sp = spawner->addComponent<SpawnerForBaloons>();
  sp->left = {-12, 0, 0};
  sp->forspawn = {3, 4, 5, 6, 7, 8};
  for (const Kind& k : kKinds) sp->items.push_back(vehicleTemplate(k, cs));
}

}  // namespace hh
