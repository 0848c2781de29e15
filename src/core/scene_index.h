#pragma once
// Build indices of the game's scenes, in the order scenes/build_list.cpp builds them.

namespace hh {

inline constexpr int kMainMenuScene = 0;
inline constexpr int kHouseSelectionScene = 1;
inline constexpr int kTruckSelectionScene = 2;
inline constexpr int kTruckAssemblyScene = 3;
inline constexpr int kFuelStationScene = 4;
inline constexpr int kConstructionSiteScene = 5;
inline constexpr int kTruckWashScene = 6;
inline constexpr int kTrainAssemblyScene = 7;
// The only scene loaded by its name, kBalloonSceneName.
inline constexpr int kBalloonScene = 8;
inline constexpr int kWoodCuttingScene = 9;
inline constexpr int kHouseAssemblyScene = 10;
inline constexpr int kMiningScene = 11;
inline constexpr int kRustGrindingScene = 12;
// The break at the end of today's play time (core/play_time.h).
inline constexpr int kBreakScene = 13;

inline constexpr const char* kBalloonSceneName = "7.BalloonCutscene2";

}  // namespace hh
