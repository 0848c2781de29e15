#pragma once
// Every key the game keeps in the preference store, with what it holds and who writes it. The
// strings are what saved games hold: never change one. Keys built from a number or an object's
// name come from the functions below; no other file types a key.

#include <string>
#include <string_view>

namespace hh::stored_keys {

// Coins in the wallet. Coins (first start, spending, top-ups); the parents' page shows it.
inline constexpr std::string_view kCoins = "Coins";
// 1: sound effects on. SettingPopup and the parents' page.
inline constexpr std::string_view kSound = "Volume";
// 1: music on. SettingPopup and the parents' page.
inline constexpr std::string_view kMusic = "Music";
// Sound-effect level, 0..10. SettingPopup sliders and the parents' page.
inline constexpr std::string_view kSoundLevel = "VolumeF";
// Music level, 0..10. SettingPopup sliders and the parents' page.
inline constexpr std::string_view kMusicLevel = "MusicF";
// 1: vibration on. SettingPopup.
inline constexpr std::string_view kVibration = "vibration";
// 1: the settings have their first values. SettingPopup.
inline constexpr std::string_view kSettingsWritten = "IsFirstTime";
// 1: the first house and truck are open. The main menu, on the first start.
inline constexpr std::string_view kFirstStartDone = "FirstTime";
// Step of the construction site; read by the main menu, written by nobody today.
inline constexpr std::string_view kSiteStep = "work";
// 1: a truck was assembled once, so the wash asks for a rating. Assemble.
inline constexpr std::string_view kPlayedOnce = "Isplayed";
// 1: the assembly hint was shown. Assemble.
inline constexpr std::string_view kAssemblyHintShown = "firstassem";
// 1: the rating pop-up was answered. RateUsPopUp.
inline constexpr std::string_view kRated = "IsRated";
// 1: the map was left for a house once. mapselection.
inline constexpr std::string_view kFirstHouseChosen = "firsthouse";
// Clicks on the driver demo scene. The demo scene only.
inline constexpr std::string_view kDemoClicks = "demo.clicks";
// Index of the chosen truck paint. The skin shop.
inline constexpr std::string_view kTruckPaintChosen = "TruckPaintChosen";

// The play-time limit; written only by PlayTime and only while a limit is set.
// Minutes a day, one of PlayTime::kLimitChoices; 0 (or no key): no limit. A setting: a progress
// reset keeps it.
inline constexpr std::string_view kPlayTimeLimit = "PlayTimeLimit";
// The last local day seen, in days since 1970-01-01.
inline constexpr std::string_view kPlayTimeDay = "PlayTimeDay";
// Whole seconds played on that day.
inline constexpr std::string_view kPlayTimeUsed = "PlayTimeUsed";
// Seconds of play a grown-up allowed on that day ("10 more minutes"); 0: only the limit.
inline constexpr std::string_view kPlayTimeAllowed = "PlayTimeAllowed";
// 1: no limit for the rest of that day.
inline constexpr std::string_view kPlayTimeFree = "PlayTimeFree";

// The parents' gate lockout; written only by the gate (see popups/parents_gate.cpp).
// The clock when written, in tenths of a second.
inline constexpr std::string_view kGateSavedAt = "GateSavedAt";
// Tenths of a second before kGateSavedAt of the two latest wrong answers; -1: none.
inline constexpr std::string_view kGateWrong[2] = {"GateWrongA", "GateWrongB"};
// Tenths of a second after kGateSavedAt when the lockout ends.
inline constexpr std::string_view kGateLockEnds = "GateLockEnds";
// How many lockouts in a row; 0: none.
inline constexpr std::string_view kGateLockLevel = "GateLockLevel";

// The consent answer is kept by the consent service, a layer below the game, under its own
// kConsentStateKey and kConsentObtainedKey (services/consent_service.h); the game never reads it.

// Every fixed key above, for checks over the whole list.
inline constexpr std::string_view kFixed[] = {
    kCoins,
    kSound,
    kMusic,
    kSoundLevel,
    kMusicLevel,
    kVibration,
    kSettingsWritten,
    kFirstStartDone,
    kSiteStep,
    kPlayedOnce,
    kAssemblyHintShown,
    kRated,
    kFirstHouseChosen,
    kDemoClicks,
    kTruckPaintChosen,
    kPlayTimeLimit,
    kPlayTimeDay,
    kPlayTimeUsed,
    kPlayTimeAllowed,
    kPlayTimeFree,
    kGateSavedAt,
    kGateWrong[0],
    kGateWrong[1],
    kGateLockEnds,
    kGateLockLevel,
};

// 1: voice line n was played once. PlayVoiceLine, from the scenes that speak.
inline std::string voiceLine(int n) {
  return "Sounds" + std::to_string(n);
}
// 1: the house object `house` ("house1".."house8") is open. The main menu, the wash, the map.
inline std::string unlocked(std::string_view house) {
  return std::string(house) + "unlocked";
}
inline std::string houseUnlocked(int house) {
  return unlocked("house" + std::to_string(house));
}
// 1: the opening of house or truck object `name` was shown. The main menu, mapunlock.
inline std::string expanded(std::string_view name) {
  return std::string(name) + "expand";
}
inline std::string houseExpanded(int house) {
  return expanded("house" + std::to_string(house));
}
// 1: truck object `truck` ("Truck1".."Truck6") is open in house `house` (1..8). The main menu,
// the wash, the map.
inline std::string truckInHouse(std::string_view truck, int house) {
  return std::string(truck) + "unlockedhouse" + std::to_string(house);
}
inline std::string truckInHouse(int truck, int house) {
  return truckInHouse("Truck" + std::to_string(truck), house);
}
// Ads watched towards all trucks of house `house` (1..8). The map, the wash.
inline std::string houseAdCounter(int house) {
  return "House" + std::to_string(house) + "AdCounter";
}
// 1: a truck was chosen once in house index `house` (0..7). The map.
inline std::string firstTruck(int house) {
  return "firstruck" + std::to_string(house);
}
// 1: item `item` of shop group `group` is bought. CheckUnlock, the unlock controller.
inline std::string skin(std::string_view group, std::string_view item) {
  return std::string(group) + "Skin" + std::string(item);
}
// Ads watched towards the shop item whose key is `itemKey`. The unlock controller.
inline std::string adCount(std::string_view itemKey) {
  return std::string(itemKey) + "adcount";
}

}  // namespace hh::stored_keys
