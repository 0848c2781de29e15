/*
 * Holds the one shared run state and the table that describes its fields by name. The object is
 * made on first access and can be put back to its initial values in two ways, which differ in what
 * happens to pointers already taken.
 */
#include "core/game_manager.h"

#include <memory>

#include "core/play_time.h"
#include "core/scene_index.h"

namespace hh {

namespace {
std::unique_ptr<GameManager>& slot() {
  static std::unique_ptr<GameManager> gm;
  return gm;
}
}  // namespace

GameManager* GameManager::Instance() {
  auto& gm = slot();
  if (!gm) gm = std::make_unique<GameManager>();
  return gm.get();
}

// Destroys the object, so a pointer from an earlier Instance() call dangles afterwards; the next
// call makes a new one.
void GameManager::ResetForTests() {
  slot().reset();
  PlayTime::ResetForTests();
}

// Assigns fresh values into the existing object, so pointers to it stay valid. The play-time count
// is not touched here.
void GameManager::StartAgain() {
  *Instance() = GameManager{};
}

const std::vector<GameManager::Field>& GameManager::Fields() {
  using G = GameManager;
  // The member pointer's type picks the bool or int alternative. An int entry without bounds takes
  // the full int range; one used as an index needs its bounds here, as HouseChoosed has 0 to 7.
  static const std::vector<Field> fields = {
      {"ForUI", &G::ForUI},
      {"ForPause", &G::ForPause},
      {"ForEscape", &G::ForEscape},
      {"SceneChanging", &G::SceneChanging},
      {"Tutorial", &G::Tutorial},
      {"Started", &G::Started},
      {"Working", &G::Working},
      {"TrucksCompleted", &G::TrucksCompleted},
      {"ForTrain", &G::ForTrain},
      {"construction", &G::construction},
      {"minigame", &G::minigame},
      {"mining", &G::mining},
      {"miningrock", &G::miningrock},
      {"loading", &G::loading, kMainMenuScene, kRustGrindingScene},
      {"ads", &G::ads},
      {"HouseChoosed", &G::HouseChoosed, 0, 7},
      {"BirdHouseChoosed", &G::BirdHouseChoosed, 0, 3},
      {"TruckChoosed", &G::TruckChoosed, 0, 5},
      {"work", &G::work},
      {"rate", &G::rate},
      {"re", &G::re},
      {"BG", &G::BG},
      {"working", &G::working},
      {"TruckTemp", &G::TruckTemp, 0, 5},
      {"ForRain", &G::ForRain},
      {"Coins", &G::Coins},
      {"mini", &G::mini},
      {"pause", &G::pause},
      {"Rust", &G::Rust},
      {"ForTutorial", &G::ForTutorial},
  };
  return fields;
}

}  // namespace hh
