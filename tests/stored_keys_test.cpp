// The stored keys are what saved games hold: a renamed key loses a child's progress, and two
// names for one string let one setting overwrite another.

#include "core/stored_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace hh {
namespace {

// Pins the strings behind the stored keys in two steps. The first test compares constants and
// built keys with literal strings typed out by hand, so a change to either a constant or a builder
// shows up as a mismatch. The second gathers the fixed keys and the built ones over ranges of
// voice lines, houses and trucks into one set, where a repeated string fails. The tests share no
// state and can run in any order.
TEST(StoredKeysTest, EveryKeyIsTheStringSavedGamesHold) {
  struct Case {
    std::string key, saved;
  };
  // The right-hand strings are written out rather than derived from the constants; deriving them
  // would make the comparison agree with any rename.
  const Case cases[] = {
      {std::string(stored_keys::kCoins), "Coins"},
      {std::string(stored_keys::kSound), "Volume"},
      {std::string(stored_keys::kMusic), "Music"},
      {std::string(stored_keys::kSoundLevel), "VolumeF"},
      {std::string(stored_keys::kMusicLevel), "MusicF"},
      {std::string(stored_keys::kVibration), "vibration"},
      {std::string(stored_keys::kSettingsWritten), "IsFirstTime"},
      {std::string(stored_keys::kFirstStartDone), "FirstTime"},
      {std::string(stored_keys::kSiteStep), "work"},
      {std::string(stored_keys::kPlayedOnce), "Isplayed"},
      {std::string(stored_keys::kAssemblyHintShown), "firstassem"},
      {std::string(stored_keys::kRated), "IsRated"},
      {std::string(stored_keys::kFirstHouseChosen), "firsthouse"},
      {std::string(stored_keys::kTruckPaintChosen), "TruckPaintChosen"},
      {std::string(stored_keys::kPlayTimeLimit), "PlayTimeLimit"},
      {std::string(stored_keys::kGateWrong[1]), "GateWrongB"},
      {stored_keys::voiceLine(27), "Sounds27"},
      {stored_keys::houseUnlocked(3), "house3unlocked"},
      {stored_keys::unlocked("house3"), "house3unlocked"},
      {stored_keys::houseExpanded(8), "house8expand"},
      {stored_keys::expanded("Truck2"), "Truck2expand"},
      {stored_keys::truckInHouse(1, 8), "Truck1unlockedhouse8"},
      {stored_keys::truckInHouse("Truck4", 2), "Truck4unlockedhouse2"},
      {stored_keys::houseAdCounter(5), "House5AdCounter"},
      {stored_keys::firstTruck(0), "firstruck0"},
      {stored_keys::skin("TruckPaint", "Red"), "TruckPaintSkinRed"},
      {stored_keys::adCount("TruckPaintSkinRed"), "TruckPaintSkinRedadcount"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.saved);
}

TEST(StoredKeysTest, NoTwoKeysShareAString) {
  std::set<std::string> seen;
  // A set refuses a string it already holds, so the second of two equal keys fails here and is
  // printed.
  auto add = [&](const std::string& k) { EXPECT_TRUE(seen.insert(k).second) << k; };
  for (std::string_view k : stored_keys::kFixed) add(std::string(k));
  for (int n = 1; n <= 40; ++n) add(stored_keys::voiceLine(n));
  for (int h = 1; h <= 8; ++h) {
    add(stored_keys::houseUnlocked(h));
    add(stored_keys::houseExpanded(h));
    add(stored_keys::houseAdCounter(h));
    // First-truck keys count from 0, so houses 1 to 8 give 0 to 7.
    add(stored_keys::firstTruck(h - 1));
    // Six trucks in each of eight houses add 48 keys.
    for (int t = 1; t <= 6; ++t) add(stored_keys::truckInHouse(t, h));
  }
  for (int t = 1; t <= 6; ++t) add(stored_keys::expanded("Truck" + std::to_string(t)));
}

}  // namespace
}  // namespace hh
