#pragma once
// One builder per build index. A builder makes the whole scene: buildCommon (camera, sound,
// curtain, settings) with the setup the build list hands it, and then the scene's own content.

namespace hh {

struct SceneSetup;

void buildMenuScene(const SceneSetup& s);                    // 0
void buildAssemblyScene(const SceneSetup& s, bool train);    // 3 (trucks) and 7 (the train)
void buildBalloonScene(const SceneSetup& s);                 // 8, "7.BalloonCutscene2"
void buildSelectionScene(const SceneSetup& s, bool trucks);  // 1 (house map) and 2 (trucks)
void buildFuelScene(const SceneSetup& s);                    // 4
void buildWashScene(const SceneSetup& s, bool rust);         // 6 (wash) and 12 (rust grinding)
void buildSiteScene(const SceneSetup& s);                    // 5
void buildWoodCuttingScene(const SceneSetup& s);             // 9
void buildBirdHouseScene(const SceneSetup& s);               // 10
void buildMiningScene(const SceneSetup& s);                  // 11
void buildBreakScene(const SceneSetup& s);                   // 13

}  // namespace hh
