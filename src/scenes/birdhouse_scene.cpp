#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "components/indication.h"
#include "core/loading.h"
#include "minigames/building/house_assemble.h"
#include "minigames/building/paintdrag.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/birdhouse_art.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// The house is built on its post in the middle; the loose parts wait left and right of it.
constexpr Vec2 kHouseAt{0, -0.7f};
constexpr Vec2 kLooseAt[4] = {{-5.6f, -2.4f}, {5.5f, 0.9f}, {-5.6f, 1.2f}, {5.5f, -2.4f}};
constexpr float kLooseScale = 0.8f;
// A finger needs this much to hold a part, however thin it is drawn.
constexpr float kMinTouch = 1.15f;
constexpr float kGroundTop = -3.2f;
// Paint spots are tiles of about this size over the house.
constexpr float kSpotSize = 1.4f;
constexpr Vec3 kGunRest{6.3f, -3.3f, 0};
constexpr Vec2 kGunTouch{1.65f, 1.5f};

constexpr int kPostOrder = 5;
constexpr int kSlotOrder = 10;
constexpr int kPartOrder = 20;
constexpr int kPlainOrder = 20;
constexpr int kPaintedOrder = 21;
constexpr int kGunOrder = 40;

Vec2 houseCentre(const BirdHouseArt& a) {
  return kHouseAt + a.centre;
}

// The post the house stands on, from the ground up to the bottom of its base.
void buildPost(GameObject* parent, const BirdHouseArt& a) {
  const float top = kHouseAt.y + a.parts.front().at.y - a.parts.front().size.y / 2 + 0.05f;
  const float bottom = kGroundTop - 0.3f;
  makeSprite(parent, "Post",
             {.sprite = "ui/white",
              .position = {0, (top + bottom) / 2, 0},
              .size = {0.4f, top - bottom},
              .tint = {0.659f, 0.42f, 0.235f, 1},
              .order = kPostOrder});
}

// A slot shows the part's outline and glows while the part is held.
Collider2D* buildSlot(GameObject* slots, int h, const BirdHousePart& p, int depth) {
  const Vec2 at = kHouseAt + p.at;
  GameObject* slot = makeSprite(slots, p.name,
                                {.sprite = birdHouseSprite(h, std::string(p.name) + "_outline"),
                                 .position = {at.x, at.y, 0},
                                 .tint = {1, 1, 1, 0.6f},
                                 .order = kSlotOrder + depth});
  auto* c = slot->addComponent<BoxCollider2D>();
  c->isTrigger = true;
  c->size = p.size;
  auto* a = slot->addComponent<Animator>();
  a->states = {animState(
      "glow", 0.8f, true,
      {animTrack("", AnimProperty::Alpha, {{0, 0.6f, {}}, {0.4f, 1, {}}, {0.8f, 0.6f, {}}})})};
  a->setEnabled(false);
  return c;
}

GameObject* buildHouse(int h) {
  const BirdHouseArt& art = birdHouses()[size_t(h)];
  GameObject* house = createObject("BirdHouse" + std::to_string(h + 1));
  buildPost(house, art);
  GameObject* slots = createObject("Slots", house);
  GameObject* parts = createObject("Parts", house);
  for (int k = 0; k < int(art.parts.size()); ++k) {
    const BirdHousePart& p = art.parts[size_t(k)];
    Collider2D* slot = buildSlot(slots, h, p, k);
    const Vec2 at = kLooseAt[k];
    const SpriteDef d{.sprite = birdHouseSprite(h, p.name),
                      .position = {at.x, at.y, 0},
                      .order = kPartOrder + k,
                      .scale = kLooseScale};
    GameObject* part = makeSprite(parts, p.name, d);
    auto* c = part->addComponent<BoxCollider2D>();
    c->isTrigger = true;
    c->size = {std::max(p.size.x, kMinTouch / kLooseScale),
               std::max(p.size.y, kMinTouch / kLooseScale)};
    auto* drag = part->addComponent<HouseAssembleDtag>();
    drag->ToCollide = slot;
    // A ghost of the part, behind it, that glides to the slot until the part is first picked up;
    // the part takes the ghost's look and scale when it starts.
    GameObject* hint = makeSprite(house, std::string(p.name) + "Hint",
                                  {.sprite = d.sprite,
                                   .position = d.position,
                                   .tint = {1, 1, 1, 0.6f},
                                   .order = kPartOrder - 1,
                                   .scale = kLooseScale});
    hint->addComponent<indication>()->indipos = slot->gameObject();
    drag->indi = hint;
  }
  house->setActive(false);
  return house;
}

// The assembled house unpainted, its painted look shown only through the painted spots, and the
// spots: tiles over every part, each a trigger tagged "cross" with a mask that starts off.
GameObject* buildPaintLook(int h, GameObject** spotsOut) {
  const BirdHouseArt& art = birdHouses()[size_t(h)];
  const Vec2 c = houseCentre(art);
  GameObject* look = createObject("BirdHouse" + std::to_string(h + 1) + "Paint");
  buildPost(look, art);
  makeSprite(
      look, "Plain",
      {.sprite = birdHouseSprite(h, "plain"), .position = {c.x, c.y, 0}, .order = kPlainOrder});
  GameObject* painted = makeSprite(
      look, "Painted",
      {.sprite = birdHouseSprite(h, "painted"), .position = {c.x, c.y, 0}, .order = kPaintedOrder});
  painted->getComponent<SpriteRenderer>()->maskInteraction = MaskInteraction::VisibleInsideMask;

  GameObject* spots = createObject("Spots", look);
  const int cols = int(std::ceil(art.size.x / kSpotSize));
  const int rows = int(std::ceil(art.size.y / kSpotSize));
  const Vec2 tile{art.size.x / float(cols), art.size.y / float(rows)};
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int q = 0; q < cols; ++q) {
      const Vec2 lo{c.x - art.size.x / 2 + tile.x * float(q),
                    c.y + art.size.y / 2 - tile.y * float(r + 1)};
      const Vec2 mid = lo + tile * 0.5f;
      // Tiles over no part have nothing to paint.
      bool covers = false;
      for (const BirdHousePart& p : art.parts) {
        const Vec2 pc = kHouseAt + p.at;
        covers |= std::abs(pc.x - mid.x) < (p.size.x + tile.x) / 2 &&
                  std::abs(pc.y - mid.y) < (p.size.y + tile.y) / 2;
      }
      if (!covers) continue;
      GameObject* spot = createObject("Spot" + std::to_string(++n), spots);
      spot->setPosition({mid.x, mid.y, 0});
      spot->setTag("cross");
      auto* m = spot->addComponent<SpriteMask>();
      m->sprite = "ui/white";
      // A hair larger than the tile, so no seam shows between two painted spots.
      m->size = {tile.x + 0.04f, tile.y + 0.04f};
      m->setEnabled(false);
      auto* col = spot->addComponent<BoxCollider2D>();
      col->isTrigger = true;
      col->size = tile;
    }
  look->setActive(false);
  *spotsOut = spots;
  return look;
}

GameObject* buildPaintGun() {
  GameObject* gun = makeSprite(
      nullptr, "PaintGun", {.sprite = "wash/paint_gun", .position = kGunRest, .order = kGunOrder});
  auto* c = gun->addComponent<BoxCollider2D>();
  c->size = kGunTouch;
  auto* drag = gun->addComponent<paintdrag>();
  gun->addComponent<forpaintcol>();
  drag->indi = makeHandHint(nullptr, "PaintGunHint", kGunRest + Vec3{0.2f, -0.2f, 0});
  gun->setActive(false);
  return gun;
}

}  // namespace

void buildBirdHouseScene(const SceneSetup& setup) {
  SceneParts common = buildCommon(setup);
  auto* game = common.camera->addComponent<HouseAssemble>();
  game->load = common.curtain;

  makeSprite(nullptr, "Ground",
             {.sprite = "ui/white",
              .position = {0, kGroundTop - 2.5f, 0},
              .size = {60, 5},
              .tint = {0.365f, 0.788f, 0.322f, 1},
              .order = -900});
  for (int h = 0; h < int(birdHouses().size()); ++h) {
    game->Parts.push_back(int(birdHouses()[size_t(h)].parts.size()));
    game->House.emplace_back(buildHouse(h));
    GameObject* spots = nullptr;
    game->HousePaint.emplace_back(buildPaintLook(h, &spots));
    game->PartsPaint.emplace_back(spots);
  }
  game->paintgun = buildPaintGun();
  for (ParticleSystem* p : winStars({-5, -1, 0}, {5, -1, 0})) game->parti.emplace_back(p);
}

}  // namespace hh
