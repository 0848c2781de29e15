#pragma once
// The construction site (scene 5) is built in two halves: the site itself (ground, road,
// quarry, loads, house, trucks 0 and 1, the controller) and the machines of trucks 2 to 5.
// The site builder makes the shared objects first and hands them to the machines' builder.

#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class WorkingMain;

// Where things stand on the site, in world units. The camera sits at kSiteCamera; the view is
// 10 units high and about 17.8 wide, and the top 1.5 units lie under the ad banner.
namespace site {
inline constexpr Vec3 kSiteCamera{0, 0, 0};
// Road surface: the height wheels touch.
inline constexpr float kGroundY = -1.6f;
// Height of a truck object's origin when its wheels stand on the road.
inline constexpr float kTruckY = -0.25f;
// The laid rails of the rail layer's job (children 0..3 of WorkingMain.Rails match these x).
inline constexpr std::array<float, 4> kRailX{-4.5f, -1.5f, 1.5f, 4.5f};
inline constexpr float kRailY = -2.3f;
// The pit dug by truck 4; the cement slab of truck 5 is poured into it.
inline constexpr Vec3 kPit{-2.0f, -3.6f, 0};
inline constexpr float kSlabY = -4.85f;
// The rail layer's three rails, laid end to end along kRailY.
inline constexpr float kRailLength = 6.4f;
// Where truck 2's sprite mask hides the site's loose bits once it has gone over them.
inline constexpr Rect kMaskArea{-7.5f, -3.6f, 8.5f, -0.3f};
// Foot of the digger's soil heap, left of the pit.
inline constexpr Vec3 kSoilHeap{-5.4f, -1.9f, 0};
// Bars the second truck brings for the pit.
inline constexpr int kBarCount = 4;
}  // namespace site

// What the site builder hands to the machines' builder.
struct SiteRig {
  WorkingMain* main = nullptr;
  // The main work button (the machines show it after each phase).
  GameObject* mainBtn = nullptr;
  // The cement load at the quarry ("Cement", a WorkDrag), made draggable by truck 5.
  GameObject* cement = nullptr;
  // Site objects with sprites that truck 2's mask hides.
  std::vector<GameObject*> maskItems;
  // The site's own rail group (shown in the layouts after the rail job).
  GameObject* rails = nullptr;
  // The dug pit (shown in the layout after the digging job).
  GameObject* digged = nullptr;
  // Where the machines go (optional; the scene's root without it). Set it to the group that the
  // layout moves with the trucks (WorkingMain.Trucks2), so the rails land where they are laid.
  GameObject* trucksParent = nullptr;
  // Filled in by buildSiteMachines: the group, under trucksParent, that holds the four trucks,
  // the second truck and every road object of the machines.
  GameObject* machines = nullptr;
  // The site group (WorkingMain.BG1) and the quarry group (BG2): objects that belong only to
  // the site or only to the quarry go under them, so they show and hide with their place.
  GameObject* site = nullptr;
  GameObject* quarry = nullptr;
  // The hint over the cement sack (for Truck5Working.indi), shown while it may be dragged.
  GameObject* cementHint = nullptr;
  // WorkingMain.inditruck, placed by the layout of truck 5.
  GameObject* inditruck = nullptr;
  // WorkingMain.mainRoad: shown from truck 2's visit on and drawn only inside sprite masks until
  // a later layout unmasks it, so truck 2's mask reveals it where the roller has passed.
  GameObject* road = nullptr;
};

// Builds the trucks of indices 2 to 5 with their machines, looks and effects; returns them in
// truck order (index 0 of the result is truck 2).
std::array<GameObject*, 4> buildSiteMachines(SiteRig& rig);

}  // namespace hh
