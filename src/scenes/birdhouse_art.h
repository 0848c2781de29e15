#pragma once
// The four bird houses as the sprite generator (tools/sprite_gen/birdhouse.py) draws them: each
// part's centre and size in units from the centre of the house's own drawing, back to front.
// The wood cutting saws these parts out of boards; the house assembly puts them together.

#include <array>
#include <string>
#include <vector>

#include "platform/math.h"

namespace hh {

struct BirdHousePart {
  const char* name;
  Vec2 at;
  Vec2 size;
};

struct BirdHouseArt {
  // Centre of the whole house drawing (the plain and painted sprites).
  Vec2 centre;
  Vec2 size;
  std::vector<BirdHousePart> parts;
};

inline const std::array<BirdHouseArt, 4>& birdHouses() {
  static const std::array<BirdHouseArt, 4> houses = {{
      {{0, 0},
       {3.2f, 3.4f},
       {{"base", {0, -1.45f}, {3, 0.5f}},
        {"front", {0, 0}, {2.4f, 2.4f}},
        {"roof", {0, 0.9f}, {3.2f, 1.6f}}}},
      {{0, 0},
       {3, 3.2f},
       {{"base", {0, -1.35f}, {2.8f, 0.5f}},
        {"front", {0, 0.025f}, {2.2f, 2.25f}},
        {"roof", {0, 1.19f}, {3, 0.82f}}}},
      {{0, 0.15f},
       {2.2f, 4.3f},
       {{"base", {0, -1.75f}, {2.2f, 0.5f}},
        {"front", {0, -0.2f}, {1.6f, 2.6f}},
        {"roof", {0, 1.625f}, {2.2f, 1.35f}},
        {"perch", {0, -0.25f}, {1, 0.22f}}}},
      {{0, 0.25f},
       {3.4f, 3.6f},
       {{"base", {0, -1.3f}, {3.4f, 0.5f}},
        {"chimney", {0.9f, 1.6f}, {0.56f, 0.9f}},
        {"front", {0, -0.2f}, {3, 1.7f}},
        {"roof", {0, 1.15f}, {3.4f, 1.2f}}}},
  }};
  return houses;
}

// Sprite id of a house's part ("birdhouse/house1_roof"), or of its look with `what` = "plain",
// "painted" or a part name + "_outline".
inline std::string birdHouseSprite(int house, const std::string& what) {
  return "birdhouse/house" + std::to_string(house + 1) + "_" + what;
}

}  // namespace hh
