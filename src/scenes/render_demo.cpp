/*
 * Sets up one fixed scene in which shapes overlap on purpose, so that sorting, masking, blending
 * and UI anchoring each leave a distinct colour at a predictable place. The scene is handed out as
 * the single entry of a build list, and build creates its content when that entry is loaded.
 * Moving or recolouring a shape changes what the pixel test sees.
 */
#include "scenes/render_demo.h"

#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hh {

namespace {

// The pixel test (tests/sdl_render_test.cpp) checks these colours at known places.
constexpr Color kBackground{0.15f, 0.2f, 0.3f, 1};
constexpr Color kTextColor{1, 0.9f, 0.2f, 1};
constexpr Color kPanelColor{0.6f, 0.3f, 0.9f, 1};

// A square of plain colour unless another sprite is given; the tint supplies the colour.
GameObject* solid(const char* name, Vec2 at, Vec2 size, Color tint, const char* layer, int order,
                  MaskInteraction mask = MaskInteraction::None, const char* sprite = "ui/white") {
  GameObject* o = createObject(name);
  o->setPosition({at.x, at.y, 0});
  auto* sr = o->addComponent<SpriteRenderer>();
  sr->sprite = sprite;
  sr->size = size;
  sr->tint = tint;
  sr->sortingLayer = layer;
  sr->sortingOrder = order;
  sr->maskInteraction = mask;
  return o;
}

void build() {
  GameObject* cam = createObject("Main Camera");
  auto* camera = cam->addComponent<Camera>();
  camera->orthographicSize = 5;
  camera->background = kBackground;

  // Created back to front in the opposite order to their sorting, so only sorting can stack them.
  solid("Blue (layer Wroking, order -10)", {-4, 0}, {2, 2}, {0, 0, 1, 1}, "Wroking", -10);
  // Neighbouring squares share a patch one unit wide: blue and green meet at x -5 to -4, green and
  // red at x -6 to -5. Blue wins by its layer in spite of its lower order.
  solid("Green (order 5)", {-5, 1}, {2, 2}, {0, 1, 0, 1}, "Default", 5);
  solid("Red (order 0)", {-6, 2}, {2, 2}, {1, 0, 0, 1}, "Default", 0);

  GameObject* mask = createObject("Square mask");
  mask->setPosition({1, 1, 0});
  // The mask covers -0.5 to 2.5 both ways. The yellow bar runs from x -1.5 to 3.5 and loses a unit
  // at each end, while the orange one keeps just its two end units.
  auto* sm = mask->addComponent<SpriteMask>();
  sm->sprite = "ui/white";
  sm->size = {3, 3};
  solid("Yellow revealed inside", {1, 1}, {5, 1}, {1, 1, 0, 1}, "Default", 0,
        MaskInteraction::VisibleInsideMask);
  solid("Orange hidden inside", {1, 1}, {1, 5}, {1, 0.5f, 0, 1}, "Default", -1,
        MaskInteraction::VisibleOutsideMask);

  // A round mask: its transparent corners are no part of it.
  GameObject* round = createObject("Round mask");
  round->setPosition({6, 2, 0});
  auto* rm = round->addComponent<SpriteMask>();
  rm->sprite = "fx/white_circle";
  rm->size = {2, 2};
  solid("Purple revealed in circle", {6, 2}, {2.4f, 2.4f}, {0.5f, 0, 1, 1}, "Default", 0,
        MaskInteraction::VisibleInsideMask);

  GameObject* line = createObject("Line");
  auto* lr = line->addComponent<LineRenderer>();
  lr->points = {{-7, -3, 0}, {-4, -3, 0}, {-2, -2, 0}};
  lr->startWidth = lr->endWidth = 0.4f;
  lr->startColor = lr->endColor = {1, 1, 1, 1};

  solid("Opaque red", {5, -2.5f}, {2, 2}, {1, 0, 0, 1}, "Default", 0);
  // Overlaps the red square from x 5 to 6, where ordinary blending gives half red and half blue.
  solid("Half-transparent blue", {6, -2.5f}, {2, 2}, {0, 0, 1, 0.5f}, "Default", 1);

  GameObject* driver = createObject("Driver");
  driver->setPosition({0.5f, -3.2f, 0});
  auto* dr = driver->addComponent<SpriteRenderer>();
  dr->sprite = "characters/driver";

  GameObject* canvas = createObject("Canvas");
  canvas->addComponent<UICanvas>();
  GameObject* title = createObject("Title", canvas);
  auto* tr = title->addComponent<UIRect>();
  // Anchor and pivot both sit at the top centre, so the -20 below is the gap to the screen's top
  // edge.
  tr->anchor = {0.5f, 1};
  tr->pivot = {0.5f, 1};
  tr->anchoredPosition = {0, -20};
  tr->size = {1200, 120};
  auto* text = title->addComponent<UIText>();
  text->text = "Honk & Haul";
  text->fontSize = 96;
  text->tint = kTextColor;

  GameObject* corner = createObject("Corner panel", canvas);
  auto* cr = corner->addComponent<UIRect>();
  cr->anchor = {1, 0};
  cr->pivot = {1, 0};
  cr->size = {200, 100};
  auto* img = corner->addComponent<UIImage>();
  img->tint = kPanelColor;
}

}  // namespace

std::vector<SceneDef> renderDemoBuildList() {
  return {{"demo.render", build}};
}

}  // namespace hh
