#include "scenes/build_list.h"

#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

namespace {

struct Entry {
  const char* name;
  // Shown at the top of the scene; empty where the scene shows none.
  const char* title;
  Color background;
};

// Build index order; the balloon scene is the one loaded by name.
const Entry kScenes[] = {
    {"0.MainMenu", "", {0.56f, 0.82f, 0.98f, 1}},
    {"1.HouseSelection", "Pick a house", {0.62f, 0.86f, 0.55f, 1}},
    {"2.TruckSelection", "Pick a truck", {0.98f, 0.86f, 0.55f, 1}},
    {"3.TruckAssembly", "Build the truck", {0.72f, 0.88f, 0.98f, 1}},
    {"4.FuelStation", "", {0.85f, 0.92f, 0.98f, 1}},
    {"5.ConstructionSite", "", {0.75f, 0.9f, 1, 1}},
    {"6.TruckWash", "", {0.70f, 0.90f, 0.95f, 1}},
    {"7.TrainAssembly", "Build the train", {0.80f, 0.90f, 0.75f, 1}},
    {"7.BalloonCutscene2", "", {0.65f, 0.82f, 1.0f, 1}},
    {"9.WoodCutting", "", {0.90f, 0.82f, 0.68f, 1}},
    {"10.HouseAssembly", "", {0.72f, 0.88f, 0.98f, 1}},
    {"11.Mining", "", {0.78f, 0.74f, 0.70f, 1}},
    {"12.RustGrinding", "", {0.86f, 0.86f, 0.92f, 1}},
    {"13.Break", "", {0.09f, 0.12f, 0.3f, 1}},
};

void build(const SceneSetup& s) {
  switch (s.index) {
    case 0:
      return buildMenuScene(s);
    case 1:
      return buildSelectionScene(s, false);
    case 2:
      return buildSelectionScene(s, true);
    case 3:
      return buildAssemblyScene(s, false);
    case 4:
      return buildFuelScene(s);
    case 6:
      return buildWashScene(s, false);
    case 7:
      return buildAssemblyScene(s, true);
    case 8:
      return buildBalloonScene(s);
    case 5:
      return buildSiteScene(s);
    case 9:
      return buildWoodCuttingScene(s);
    case 10:
      return buildBirdHouseScene(s);
    case 11:
      return buildMiningScene(s);
    case 12:
      return buildWashScene(s, true);
    case 13:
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
    list.push_back({e.name, [s] { build(s); }});
  }
  return list;
}

}  // namespace hh
