/*
 * Turns a fixed table of scenes into the list of scene definitions the game loads. A row's
 * position becomes the scene's index, and that index later picks the builder, so the rows have to
 * stay in step with the scene constants used in the switch. Each definition carries its own copy
 * of the setup and builds nothing until its function is called.
 */
#include "scenes/build_list.h"

#include "core/scene_index.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

// One row of the table; its texts are string literals, so the plain pointers stay valid for the
// whole run.
struct Entry {
  const char* name;
  // Shown at the top of the scene; empty where the scene shows none.
  const char* title;
  Color background;
  // The colour of the scene's lowest row: what taller screens see below it.
  Color ground;
};

// Turns 0 to 255 channels into 0 to 1 with full alpha: rgb(147, 97, 64) gives about 0.58, 0.38,
// 0.25. The full alpha matters for ground colours, since the common builder skips the ground strip
// at alpha 0.
constexpr Color rgb(int r, int g, int b) {
  return {float(r) / 255, float(g) / 255, float(b) / 255, 1};
}

// Build index order; the balloon scene is the one loaded by name.
const Entry kScenes[] = {
    {"0.MainMenu", "", {0.56f, 0.82f, 0.98f, 1}, rgb(147, 97, 64)},
    {"1.HouseSelection", "Pick a house", {0.62f, 0.86f, 0.55f, 1}, rgb(76, 176, 67)},
    {"2.TruckSelection", "Pick a truck", {0.98f, 0.86f, 0.55f, 1}, rgb(76, 176, 67)},
    {"3.TruckAssembly", "Build the truck", {0.72f, 0.88f, 0.98f, 1}, rgb(143, 201, 107)},
    {"4.FuelStation", "", {0.85f, 0.92f, 0.98f, 1}, rgb(123, 135, 159)},
    {"5.ConstructionSite", "", {0.75f, 0.9f, 1, 1}, rgb(149, 89, 47)},
    {"6.TruckWash", "", {0.70f, 0.90f, 0.95f, 1}, rgb(214, 221, 232)},
    {"7.TrainAssembly", "Build the train", {0.80f, 0.90f, 0.75f, 1}, rgb(143, 201, 107)},
    {kBalloonSceneName, "", {0.65f, 0.82f, 1.0f, 1}, rgb(93, 201, 82)},
    {"9.WoodCutting", "", {0.90f, 0.82f, 0.68f, 1}, rgb(228, 207, 173)},
    {"10.HouseAssembly", "", {0.72f, 0.88f, 0.98f, 1}, rgb(93, 201, 82)},
    {"11.Mining", "", {0.78f, 0.74f, 0.70f, 1}, rgb(171, 123, 86)},
    {"12.RustGrinding", "", {0.86f, 0.86f, 0.92f, 1}, rgb(214, 221, 232)},
    {"13.Break", "", {0.09f, 0.12f, 0.3f, 1}, rgb(50, 74, 120)},
};

void build(const SceneSetup& s) {
  // Selection, assembly and wash each serve two scenes, told apart by the flag. An index without a
  // case still gets a working scene with just the common parts.
  switch (s.index) {
    case kMainMenuScene:
      return buildMenuScene(s);
    case kHouseSelectionScene:
      return buildSelectionScene(s, false);
    case kTruckSelectionScene:
      return buildSelectionScene(s, true);
    case kTruckAssemblyScene:
      return buildAssemblyScene(s, false);
    case kFuelStationScene:
      return buildFuelScene(s);
    case kConstructionSiteScene:
      return buildSiteScene(s);
    case kTruckWashScene:
      return buildWashScene(s, false);
    case kTrainAssemblyScene:
      return buildAssemblyScene(s, true);
    case kBalloonScene:
      return buildBalloonScene(s);
    case kWoodCuttingScene:
      return buildWoodCuttingScene(s);
    case kHouseAssemblyScene:
      return buildBirdHouseScene(s);
    case kMiningScene:
      return buildMiningScene(s);
    case kRustGrindingScene:
      return buildWashScene(s, true);
    case kBreakScene:
      return buildBreakScene(s);
    default:
      buildCommon(s);
  }
}

}  // namespace

std::vector<SceneDef> gameBuildList() {
  std::vector<SceneDef> list;
  for (int i = 0; i < int(std::size(kScenes)); ++i) {
    const Entry e = kScenes[i];
    SceneSetup s;
    s.index = i;
    s.title = e.title;
    s.background = e.background;
    s.ground = e.ground;
    // The setup is captured by value because the function runs after this loop's local is gone.
    list.push_back({e.name, [s] { build(s); }});
  }
  return list;
}

}  // namespace hh
