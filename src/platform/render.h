#pragma once
// The render model: sprite renderers, sprite masks and line renderers. The engine turns them into
// a sorted draw list each frame (engine/draw_list.h); backends draw that list and nothing else.

#include <string>
#include <string_view>
#include <vector>

#include "platform/color_target.h"
#include "platform/object.h"

namespace hh {

// Sorting layers, back to front. UI draws above all of them.
struct SortingLayers {
  static const std::vector<std::string>& names();  // "Default", "Wroking", "brush", "drag"
  // Position in the order; an unknown name sorts as "Default".
  static int indexOf(std::string_view name);
};

// A sprite asset: its id (path under assets/sprites without ".svg") and world size.
struct SpriteInfo {
  std::string id;
  float width = 1;
  float height = 1;
  // Image file under assets/sprites, as the manifest names it (empty for generated sprites).
  std::string file{};
};

// A vehicle as the art manifest lays it out, in world units from the centre of its body sprite
// (x right, y up). The body and the loose parts face right; wheels are separate sprites.
struct VehiclePart {
  std::string sprite{};
  std::string outline{};  // the ghost twin shown where the part goes
  Vec2 at{};
  int z = 0;  // back to front
};

struct VehicleLayout {
  std::string id;                  // "trucks/truck1", "train/train_engine", "train/train_wagon"
  std::vector<VehiclePart> parts;  // back to front; empty for a vehicle of one sprite
  std::string wheel;               // the wheel sprite
  float wheelRadius = 0;           // to the middle of the tyre's outline
  std::vector<Vec2> wheels;        // wheel centres, rear to front
  // The loose part whose sprite id ends in "_" + `name` ("cab"), or null.
  const VehiclePart* part(std::string_view name) const;
};

struct Sprites {
  // Reads assets/sprites/manifest.json: sprite sizes, vehicle layouts and anchors (the backends
  // and tests call it once at start-up).
  static bool loadManifest(const std::string& assetDir);
  // The manifest's layout of a vehicle, or null when it has none.
  static const VehicleLayout* vehicle(std::string_view id);
  // A named point of a sprite or a vehicle from its centre, such as the fingertip of
  // "ui/hand_hint" ("tip"); a missing one is logged and reads as (0, 0).
  static Vec2 anchor(std::string_view id, std::string_view name);
  static const SpriteInfo* find(std::string_view id);
  static void add(SpriteInfo info);  // tests and generated sprites
  // Source image pixels per world unit, for rasterising at the right resolution.
  static float pixelsPerUnit();
  // Every sprite, by id (the backends preload them).
  static std::vector<const SpriteInfo*> all();
};

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Component, public ColorTarget {
 public:
  std::string sprite;  // sprite id; empty draws nothing
  Color tint{1, 1, 1, 1};
  // Drawn size in local units; zero uses the sprite's own size.
  Vec2 size{0, 0};
  bool flipX = false, flipY = false;
  std::string sortingLayer = "Default";
  int sortingOrder = 0;
  MaskInteraction maskInteraction = MaskInteraction::None;

  Color color() const override { return tint; }
  void setColor(Color c) override { tint = c; }
  // Local size actually drawn (size, or the sprite's own).
  Vec2 drawSize() const;
  // Axis-aligned world bounds of the drawn quad.
  Rect worldBounds() const;
};

// While enabled on an active object, its sprite's shape is a mask: sprites that interact with
// masks draw only inside (or only outside) the union of all active masks.
class SpriteMask : public Component {
 public:
  std::string sprite;
  Vec2 size{0, 0};
  Vec2 drawSize() const;
};

class LineRenderer : public Component {
 public:
  std::vector<Vec3> points;
  bool useWorldSpace = true;
  // World units, along the line's length; local points do not scale them.
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  std::string sortingLayer = "Default";
  int sortingOrder = 0;
};

// The main camera: orthographic, centred on its object. Its view always holds the 16:9 design
// area, `orthographicSize` (5 world units) high: a wider screen shows more world left and right,
// a narrower one (down to 4:3) more above and below.
class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color background{0.55f, 0.8f, 0.95f, 1};
  static Camera* main();
  // Screen pixels (origin top-left of the view) to world units and back.
  Vec2 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec2 world) const;
  // Visible world rectangle.
  Rect viewRect() const;
  // The same mappings for a camera of `size` half height at `centre` (no camera object needed).
  static Vec2 screenToWorldAt(Vec2 screen, Vec2 centre, float size);
  static Vec2 worldToScreenAt(Vec2 world, Vec2 centre, float size);
  static Rect viewRectAt(Vec2 centre, float size);
};

// The view the game draws into, in pixels: the whole window or page, of any shape from 4:3 to
// 21:9.
struct Screen {
  static int width();
  static int height();
  static void setSize(int w, int h);
  // The height of the 16:9 design area in view pixels (the height, unless narrower than 16:9).
  static float designHeight();
  // The parts of the view at its edges that notches and rounded corners may hide, in view pixels
  // (0 unless the backend knows them): UI anchored to an edge keeps clear of them.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  static Insets safeInsets();
  static void setSafeInsets(Insets insets);

  // The top strip of the view that a banner may cover, in view pixels: the standard adaptive
  // banner strip (108 of the design area's 720), or more while a taller top banner shows. Nothing a
  // child must see or touch lies in it.
  static float safeTop();
  // The same in world units of the main camera (1.5 of its 10 units at 720 pixels).
  static float safeTopWorld();
  // The world y of the strip's lower edge for the main camera: layouts stay below it.
  static float safeTopY();
  // Set by the ad layer: how far down from the top visible banners reach (0 when none).
  static void setBannerBottom(float pixels);
  static float bannerBottom();
};

}  // namespace hh
