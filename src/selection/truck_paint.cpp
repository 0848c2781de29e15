/*
 * Holds the table of truck colours and applies the chosen one. The choice is stored as a table
 * index, while each unlock is stored under the colour's name, and truckPaintUnlocked links the
 * two. Both saving and reading the choice go through that check, so paintTruck gets a valid index.
 */
#include "selection/truck_paint.h"

#include "core/stored_keys.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hh {

namespace {

// Append new colours at the end: moving an entry changes what a stored index means, and renaming
// one changes its unlock key.
constexpr TruckPaintDef kPaints[] = {
    {"Sunny", {1, 1, 1, 1}, "skins/paint_sunny", 0, 0},
    {"Cherry", {1, 0.55f, 0.5f, 1}, "skins/paint_cherry", 3000, 2},
    {"Sky", {0.55f, 0.8f, 1, 1}, "skins/paint_sky", 5000, 3},
    {"Leaf", {0.6f, 1, 0.55f, 1}, "skins/paint_leaf", 8000, 3},
    {"Berry", {0.85f, 0.6f, 1, 1}, "skins/paint_berry", 12000, 4},
};

// Checks the object and its ancestors, so parts nested under a wheel also keep their colours.
bool isWheel(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->name().starts_with("Wheel")) return true;
  return false;
}

}  // namespace

std::span<const TruckPaintDef> truckPaints() {
  return kPaints;
}

bool truckPaintUnlocked(int index) {
  if (index == 0) return true;
  if (index < 0 || index >= int(std::size(kPaints))) return false;
  return Prefs::getInt(stored_keys::skin(kTruckPaintGroup, kPaints[index].name)) == 1;
}

int chosenTruckPaint() {
  const int i = Prefs::getInt(kTruckPaintChosenKey);
  return truckPaintUnlocked(i) ? i : 0;
}

void chooseTruckPaint(int index) {
  if (truckPaintUnlocked(index)) Prefs::setInt(kTruckPaintChosenKey, index);
}

void paintTruck(GameObject* root) {
  if (!root) return;
  const Color tint = kPaints[chosenTruckPaint()].tint;
  // Replaces red, green and blue but keeps each sprite's own alpha; painting again does not build
  // up tint.
  for (SpriteRenderer* r : root->getComponentsInChildren<SpriteRenderer>(true))
    if (!isWheel(r->gameObject())) r->setColor({tint.r, tint.g, tint.b, r->color().a});
  for (UIImage* i : root->getComponentsInChildren<UIImage>(true))
    if (!isWheel(i->gameObject())) i->setColor({tint.r, tint.g, tint.b, i->color().a});
}

}  // namespace hh
