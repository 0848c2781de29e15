#pragma once
// The truck colours sold on the truck selection. Each colour but the first is a skin item of the
// group "TruckPaint" (unlock key "TruckPaintSkin" + its name); the chosen one is stored under
// "TruckPaintChosen" and tints the truck in play.

#include <span>
#include <string>

#include "core/stored_keys.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hh {

struct TruckPaintDef {
  const char* name;
  // Multiplies the truck's own colours.
  Color tint;
  const char* swatch;
  int price;
  int ads;
};

inline constexpr const char* kTruckPaintGroup = "TruckPaint";
inline constexpr std::string_view kTruckPaintChosenKey = stored_keys::kTruckPaintChosen;

std::span<const TruckPaintDef> truckPaints();
bool truckPaintUnlocked(int index);
// The stored choice; a choice out of range or still locked reads as the free first colour.
int chosenTruckPaint();
void chooseTruckPaint(int index);
// Tints every sprite under `root` but the wheels with the chosen colour.
void paintTruck(GameObject* root);

}  // namespace hh
