#pragma once
// What a backend draws for one frame: already sorted, back to front. Built by the engine from the
// render model (sprite renderers, masks, lines, particles, UI); the backend only reads it.

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace hh {

struct DrawQuad {
  std::string sprite;  // empty: a solid rectangle of `color`
  // Maps the unit square centred on the origin ([-0.5, 0.5]^2, y up) to world units, or for UI
  // items to screen pixels (y down).
  Affine2 transform;
  Color color;
  MaskInteraction mask = MaskInteraction::None;
  // Mirror the image inside the quad; the transform itself is never mirrored.
  bool flipX = false, flipY = false;
  bool operator==(const DrawQuad&) const = default;
};

struct DrawLine {
  // Triangle strip in world units, two vertices per point, with per-vertex colour.
  std::vector<Vec2> strip;
  std::vector<Color> colors;
  MaskInteraction mask = MaskInteraction::None;
  bool operator==(const DrawLine&) const = default;
};

struct DrawText {
  std::string text;
  Rect screenRect;  // screen pixels, y down
  float pixelSize = 32;
  Color color;
  int align = 1;  // 0 left, 1 centre, 2 right
  bool operator==(const DrawText&) const = default;
};

struct DrawItem {
  enum class Kind { Quad, Line, Text } kind = Kind::Quad;
  bool screenSpace = false;  // UI: transform is in screen pixels
  DrawQuad quad;
  DrawLine line;
  DrawText text;
  bool operator==(const DrawItem&) const = default;
};

struct DrawList {
  Color clear{0, 0, 0, 1};
  // World-to-view: the camera's visible rectangle in world units.
  Rect view;
  int screenWidth = 1920, screenHeight = 1080;
  // Shapes of every active mask (world units), drawn into the stencil before the items.
  std::vector<DrawQuad> masks;
  std::vector<DrawItem> items;
  // Same items in the same order: the frame would look the same.
  bool operator==(const DrawList&) const = default;
  void clearAll() {
    masks.clear();
    items.clear();
  }
};

// Fills `out` from the current engine's world.
void buildDrawList(DrawList& out);

}  // namespace hh
