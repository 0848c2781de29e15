#pragma once
// The game's shipped files (sprite manifest and sources, clip list and clips, config documents,
// the font), read whole by path. The window backend reads through SDL_RWops, which on Android
// reads inside the package; the headless backend, the tests and the browser (its preloaded file
// system) read plain files. User data (the preference store) does not go through here.

#include <memory>
#include <optional>
#include <string>

namespace hh {

class AssetReader {
 public:
  virtual ~AssetReader() = default;
  // The whole file, or nothing with `why` saying what failed.
  virtual std::optional<std::string> read(const std::string& path, std::string& why) = 0;
  virtual bool exists(const std::string& path) = 0;
};

struct Assets {
  // The whole file's bytes; nothing when it is missing or unreadable (the caller logs, with
  // `why` when given, since only it knows whether a missing file is an error).
  static std::optional<std::string> read(const std::string& path, std::string* why = nullptr);
  static bool exists(const std::string& path);
  // Installed by the backend before the first read; plain file reads until then.
  static void install(std::unique_ptr<AssetReader> reader);
  static AssetReader& reader();
  // The folder of the shipped files, set by the executable at start ("/assets" in the browser);
  // empty until then.
  static void setDirectory(std::string dir);
  static const std::string& directory();
};

// Plain file reads through stdio.
std::unique_ptr<AssetReader> makeFileAssetReader();

}  // namespace hh
