#pragma once
// The preference store kept in one JSON file. Every set rewrites the file atomically (temporary
// file, flush to disk, rename), so a value is durable the moment setInt returns.

#include <filesystem>
#include <map>
#include <string>

#include "platform/prefs.h"

namespace hh {

class FilePrefs : public PreferenceStore {
 public:
  // Reads `file`; a missing file is an empty store, a corrupt one is moved aside and logged.
  explicit FilePrefs(std::filesystem::path file);

  int getInt(std::string_view key, int fallback) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  std::map<std::string, int> all() const override;

  const std::filesystem::path& file() const { return file_; }
  // Where a corrupt file was moved, if it was.
  const std::filesystem::path& quarantined() const { return quarantined_; }

 private:
  void load();
  bool save() const;

  std::filesystem::path file_;
  std::filesystem::path quarantined_;
  std::map<std::string, int, std::less<>> values_;
};

// The user's data directory for the game ($XDG_DATA_HOME/honkhaul or ~/.local/share/honkhaul).
std::filesystem::path defaultDataDir();

}  // namespace hh
