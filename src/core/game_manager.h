#pragma once
// The state of the current run, shared by every scene. A plain object, created on first use and
// kept for the life of the process; scenes read and write its fields directly.

#include <string_view>
#include <variant>
#include <vector>

namespace hh {

class GameManager {
 public:
  static GameManager* Instance();
  // Back to the initial values (a fresh process), for tests that play several runs.
  static void ResetForTests();

  bool ForUI = false;
  bool ForPause = false;
  bool ForEscape = false;
  bool Tutorial = false;
  bool Started = false;
  bool Working = false;
  bool TrucksCompleted = false;
  bool ForTrain = false;
  bool construction = false;
  bool minigame = false;
  bool mining = false;
  bool miningrock = true;
  int loading = 0;
  int ads = 0;
  int HouseChoosed = 0;
  int BirdHouseChoosed = 0;
  int TruckChoosed = 5;
  int work = 0;
  int rate = 0;
  int re = 0;
  int BG = 0;
  int working = 0;
  int TruckTemp = 0;
  int ForRain = 0;
  int Coins = 0;
  int mini = 1;
  int pause = 0;
  int Rust = 0;
  bool ForTutorial = false;

  // Every field by name, in declaration order (the automation driver shows and sets them).
  struct Field {
    std::string_view name;
    std::variant<bool GameManager::*, int GameManager::*> member;
  };
  static const std::vector<Field>& Fields();
};

}  // namespace hh
