#pragma once
// The addresses the menu's pop-ups open, read once from assets/config/links.json: the store's
// app-details address (the app's package identifier is appended to it), the developer page and
// the privacy-policy page. A missing file or an address that is not http(s) keeps the default.

#include <string>

namespace hh {

struct StoreLinks {
  std::string appDetails = "https://play.google.com/store/apps/details?id=";
  std::string moreGames = "https://play.google.com/store/apps/developer?id=Honk+%26+Haul";
  std::string privacyPolicy = "https://honkhaul.example/privacy";
  // What the running app reports first; this is used only when it reports nothing.
  std::string packageId = "com.honkhaul.game";

  // The settings file, read on first use.
  static const StoreLinks& get();
  // Where get() reads: config/links.json in the running app's asset folder.
  static std::string settingsPath();
  // Reads `path`; every bad or missing value keeps its default and is logged.
  static StoreLinks load(const std::string& path);
  // The app's own store page, built from the running app's package identifier.
  std::string appStorePage() const;
};

}  // namespace hh
