#pragma once
// The state of the current run, shared by every scene. A plain object, created on first use and
// kept for the life of the process; scenes read and write its fields directly.

#include <climits>
#include <string_view>
#include <variant>
#include <vector>

namespace hh {

class GameManager {
 public:
  static GameManager* Instance();
  // Back to the initial values (a fresh process), for tests that play several runs.
  static void ResetForTests();
  // Back to the initial values after a progress reset on the parents' page.
  static void StartAgain();

  // A curtain or a modal step is under way. Set and cleared by the curtain, the house and truck
  // picks and the settings panel; only the settings panel reads it (it will not open then).
  bool ForUI = false;
  // The settings panel has paused the game. Set when it opens; cleared when it closes, by every
  // navigation step and by the rating pop-up. Tools, hints and timers idle while it is set.
  bool ForPause = false;
  // Set with ForPause by the settings panel, cleared with it; nothing reads it.
  bool ForEscape = false;
  // A scene change is under way: from the step that starts it (a curtain closing, a pick, a
  // navigation step) until the next scene is built. The settings panel stays shut meanwhile.
  bool SceneChanging = false;
  // Not used.
  bool Tutorial = false;
  // Not used.
  bool Started = false;
  // Not used.
  bool Working = false;
  // Never set; the construction site plays its opening only while it is false.
  bool TrucksCompleted = false;
  // The train detour is pending: set by the truck assembly after truck 5, read by the fuel
  // station (which then loads the train assembly), cleared by the train assembly.
  bool ForTrain = false;
  // Set by the main menu on the very first run; nothing reads it.
  bool construction = false;
  // The balloon detour is armed: set by the end of the wash and rust scenes after trucks 1, 3
  // and 5; never cleared during the process.
  bool minigame = false;
  // Not used.
  bool mining = false;
  // The mining scene plays its rock phase while set; the mining scene clears it once the rocks
  // are done.
  bool miningrock = true;
  // Build index of the scene the next go-on step loads: written by every controller as its
  // mini-game ends, loaded by SettingPopup.
  int loading = 0;
  // Curtain closings in this process, counted by the curtain; an interstitial on every second.
  int ads = 0;
  // Chosen house, 0 to 7, set by the house selection; stored keys use it plus one.
  int HouseChoosed = 0;
  // Bird-house model of wood cutting and house assembly, 0 to 3; the house assembly advances it.
  int BirdHouseChoosed = 0;
  // Current truck, 0 to 5: set by the truck selection, advanced by the end of the wash and rust
  // scenes, swapped with TruckTemp by the train assembly. Indexes every per-truck array.
  int TruckChoosed = 5;
  // Step counter of the construction site; the main menu loads it from the key "work".
  int work = 0;
  // Raised by the settings panel when the wash scene starts after a truck was assembled.
  int rate = 0;
  // The settings panel's replay presses, back to 0 at 2.
  int re = 0;
  // Background chosen on the house map; the construction site and the balloon scene read it.
  int BG = 0;
  // Construction sites completed in this process, counted by the site; only logged.
  int working = 0;
  // The truck put aside by the train assembly while the train is built.
  int TruckTemp = 0;
  // Raised by every construction-site and balloon-scene background; rain on each third.
  int ForRain = 0;
  // Coin balance, mirror of the stored key "Coins", kept by the coin wallet.
  int Coins = 0;
  // What a new install's wallet holds, given by the game itself (and again by a fresh start from
  // the parents' page).
  static constexpr int kStartingCoins = 10000;
  // Level of the balloon scene's tables: set by the wash and rust scenes with `minigame`.
  int mini = 1;
  // Uses of the curtain's back step, counted by the curtain; an interstitial on every second.
  int pause = 0;
  // Construction sites completed, counted by the site: even goes to the rust scene, odd to the
  // wash.
  int Rust = 0;
  // Cleared by the settings panel's home and selection steps; nothing sets or reads it.
  bool ForTutorial = false;

  // Every field by name, in declaration order (the automation driver shows and sets them).
  struct Field {
    std::string_view name;
    std::variant<bool GameManager::*, int GameManager::*> member;
    // The values an int field may take: the indices index arrays.
    int lo = INT_MIN, hi = INT_MAX;
  };
  static const std::vector<Field>& Fields();
};

}  // namespace hh
