#pragma once
// One builder per build index. A builder makes the whole scene: buildCommon (camera, sound,
// curtain, settings) and then the scene's own content.

namespace hh {

void buildMenuScene();                  // 0
void buildAssemblyScene(bool train);    // 3 (trucks) and 7 (the train)
void buildBalloonScene();               // 8, "7.BalloonCutscene2"
void buildSelectionScene(bool trucks);  // 1 (house map) and 2 (truck selection)
void buildFuelScene();                  // 4
void buildSiteScene();                  // 5
void buildWashScene(bool rust);         // 6 (wash) and 12 (rust grinding)
void buildWoodCuttingScene();           // 9
void buildBirdHouseScene();             // 10
void buildMiningScene();                // 11

}  // namespace hh
