#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/loading.h"
#include "minigames/building/wood_cutting.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "scenes/birdhouse_art.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// Boards lie on the right of the bench, clear of the settings button in the top right corner
// (from x 6.99 down to y 1.9): the top right board, and the saw on its far markers, end left of
// it. The sawn parts land on the left, each at the spot of its board's number.
constexpr Vec2 kBoardAt[4] = {{0.6f, 1.75f}, {0.6f, -2.15f}, {4.6f, 1.75f}, {4.6f, -2.15f}};
constexpr Vec2 kBoardSize{3.9f, 2.9f};
constexpr Vec3 kBoardsMiddle{2.6f, -0.2f, 0};
constexpr Vec2 kLandAt[4] = {{-6.9f, 1.8f}, {-6.9f, -1.8f}, {-3.0f, 1.8f}, {-3.0f, -1.8f}};
// The part keeps this margin from its board's left and bottom edges; it is sawn free along its
// top and right edges.
constexpr float kBoardMargin = 0.15f;
// The sawn part jumps this far left (its holder sits this far right of its landing spot).
constexpr float kJump = 7;
constexpr Vec3 kSawRest{-4.6f, -3.95f, 0};
// Where the animated saw's teeth sit from its object, so they run on the line.
constexpr Vec2 kBladeOffset{0.3f, 0.38f};
constexpr Vec2 kSawTouch{1.9f, 1.2f};
constexpr float kMarkerRadius = 0.3f;
constexpr float kTraceHeight = 0.1f;

constexpr int kBenchOrder = -50;
constexpr int kBoardOrder = 0;
constexpr int kGhostOrder = 1;
constexpr int kDashOrder = 2;
constexpr int kTraceOrder = 3;
constexpr int kNodeOrder = 4;
constexpr int kMarkerOrder = 5;
constexpr int kPartOrder = 20;
constexpr int kSawOrder = 40;

constexpr Color kInk{0.149f, 0.2f, 0.361f, 1};

struct Line {
  Vec2 from, to;
};

// The top edge (left to right), then the right edge (top to bottom).
std::vector<Line> cutLines(Vec2 lo, Vec2 hi) {
  return {{{lo.x, hi.y}, {hi.x, hi.y}}, {{hi.x, hi.y}, {hi.x, lo.y}}};
}

float angleOf(const Line& l) {
  return l.to.y < l.from.y ? -90.0f : 0.0f;
}

float lengthOf(const Line& l) {
  return std::max(std::abs(l.to.x - l.from.x), std::abs(l.to.y - l.from.y));
}

GameObject* buildSaws(GameObject* house, CuttingAnim& anim) {
  GameObject* saw = createObject("SawCutting", house);
  makeSprite(saw, "Blade",
             {.sprite = "birdhouse/saw",
              .position = {kBladeOffset.x, kBladeOffset.y, 0},
              .layer = "drag",
              .order = 30});
  auto* a = saw->addComponent<Animator>();
  a->states = {animState("cut", 0.24f, true,
                         {animTrack("Blade", AnimProperty::PosX,
                                    {{0, kBladeOffset.x, {}},
                                     {0.12f, kBladeOffset.x - 0.22f, {}},
                                     {0.24f, kBladeOffset.x, {}}})})};
  a->setEnabled(false);
  saw->setActive(false);
  anim.saw = saw;

  GameObject* drag = makeSprite(
      house, "Saw", {.sprite = "birdhouse/saw", .position = kSawRest, .order = kSawOrder});
  auto* c = drag->addComponent<BoxCollider2D>();
  c->isTrigger = true;
  c->size = kSawTouch;
  anim.sawdrag = drag;
  return drag;
}

void buildPart(GameObject* house, GameObject* scraps, CuttingAnim& anim, int h, int k, int& marks) {
  const BirdHousePart& p = birdHouses()[size_t(h)].parts[size_t(k)];
  const Vec2 board = kBoardAt[k];
  const Vec2 lo{board.x - kBoardSize.x / 2 + kBoardMargin,
                board.y - kBoardSize.y / 2 + kBoardMargin};
  const Vec2 hi = lo + p.size;
  const Vec2 at = (lo + hi) * 0.5f;
  const std::string look = birdHouseSprite(h, p.name);

  // The part to saw: its board with the part drawn on it, and its cut lines.
  GameObject* part = createObject("Part" + std::to_string(k + 1), house);
  auto* mp = part->addComponent<mainpart>();
  mp->cut = &anim;
  makeSprite(
      part, "Board",
      {.sprite = "birdhouse/board", .position = {board.x, board.y, 0}, .order = kBoardOrder});
  makeSprite(part, "Ghost",
             {.sprite = look + "_outline",
              .position = {at.x, at.y, 0},
              .tint = {1, 1, 1, 0.45f},
              .order = kGhostOrder});
  GameObject* lines = createObject("Lines", part);
  mp->lines = lines;

  // The sawn part waits hidden where it is drawn; its holder puts the landing spot at (-7, 0).
  GameObject* holder = createObject("Out" + std::to_string(k + 1), house);
  holder->setPosition({kLandAt[k].x + kJump, kLandAt[k].y, 0});
  GameObject* cutOut =
      makeSprite(holder, "Cut" + std::string(1, char(std::toupper(p.name[0]))) + (p.name + 1),
                 {.sprite = look, .position = {0, 0, 0}, .order = kPartOrder + k});
  cutOut->setPosition({at.x, at.y, 0});
  cutOut->setActive(false);
  mp->main = cutOut;

  // The scrap left on the bench: the board with a shadow where the part was.
  GameObject* scrap = createObject("Scrap" + std::to_string(k + 1), scraps);
  makeSprite(
      scrap, "Board",
      {.sprite = "birdhouse/board", .position = {board.x, board.y, 0}, .order = kBoardOrder});
  makeSprite(scrap, "Hole",
             {.sprite = look + "_outline",
              .position = {at.x, at.y, 0},
              .tint = {kInk.r, kInk.g, kInk.b, 0.3f},
              .order = kGhostOrder});
  scrap->setActive(false);
  mp->mask = scrap;

  const std::vector<Line> cuts = cutLines(lo, hi);
  mp->counter = int(cuts.size());
  for (const Line& l : cuts) {
    const std::string n = std::to_string(++marks);
    const float len = lengthOf(l);
    const float deg = angleOf(l);
    const Vec2 mid = (l.from + l.to) * 0.5f;
    makeSprite(lines, "Dash" + n,
               {.sprite = "birdhouse/cut_dash",
                .position = {mid.x, mid.y, 0},
                .size = {len, 0.12f},
                .tint = {1, 1, 1, 0.9f},
                .order = kDashOrder,
                .rotation = deg});
    GameObject* anchor = createObject("Trace" + n, lines);
    anchor->setPosition({l.from.x, l.from.y, 0});
    anchor->setRotation(deg);
    GameObject* trace = makeSprite(anchor, "Kerf",
                                   {.sprite = "ui/white",
                                    .position = {0, 0, 0},
                                    .size = {0, kTraceHeight},
                                    .tint = kInk,
                                    .order = kTraceOrder});
    GameObject* end = makeSprite(
        lines, "End" + n,
        {.sprite = "birdhouse/cut_end", .position = {l.to.x, l.to.y, 0}, .order = kNodeOrder});
    GameObject* mark = makeSprite(lines, "Mark" + n,
                                  {.sprite = "birdhouse/cut_marker",
                                   .position = {l.from.x, l.from.y, 0},
                                   .order = kMarkerOrder,
                                   .rotation = deg});
    mark->setTag("cross");
    auto* mc = mark->addComponent<CircleCollider2D>();
    mc->isTrigger = true;
    mc->radius = kMarkerRadius;
    auto* sc = mark->addComponent<SawCol>();
    sc->cut = &anim;
    sc->main = mp;
    sc->line = trace->getComponent<SpriteRenderer>();
    sc->next = end;
    sc->LineLength = len;
  }
}

GameObject* buildHouse(int h, GameObject* hint) {
  GameObject* house = createObject("BirdHouse" + std::to_string(h + 1));
  auto* anim = house->addComponent<CuttingAnim>();
  // The first child goes when the house is done: the scraps leave the sawn parts on their own.
  GameObject* scraps = createObject("Scraps", house);
  GameObject* saw = buildSaws(house, *anim);
  saw->addComponent<SawDrag>()->indi = hint;
  const auto& parts = birdHouses()[size_t(h)].parts;
  anim->Parts = int(parts.size());
  int marks = 0;
  for (int k = 0; k < int(parts.size()); ++k) buildPart(house, scraps, *anim, h, k, marks);
  house->setActive(false);
  return house;
}

}  // namespace

void buildWoodCuttingScene(const SceneSetup& setup) {
  SceneParts common = buildCommon(setup);
  auto* cut = common.camera->addComponent<CutMain>();
  cut->load = common.curtain;
  makeSprite(nullptr, "Workbench",
             {.sprite = "birdhouse/workbench", .position = {0, -0.75f, 0}, .order = kBenchOrder});

  // One hint serves every house's saw: from the saw's handle it glides to the boards.
  GameObject* hint =
      makeHint("SawHint", {.at = kSawRest + Vec3{0.4f, 0.05f, 0}, .targetAt = kBoardsMiddle});
  hint->setActive(true);
  for (int h = 0; h < int(birdHouses().size()); ++h)
    cut->BirdHouse.emplace_back(buildHouse(h, hint));
  for (ParticleSystem* p : winStars({-5, -1, 0}, {5, -1, 0})) cut->parti.emplace_back(p);
}

}  // namespace hh
