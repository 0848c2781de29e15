#pragma once
// The preference store kept in one JSON file. A set changes the value in memory; flush() writes
// every change since the last one together, atomically (a fresh temporary file in the same
// directory, flushed to disk, renamed over the old one), so a killed process leaves the file with
// the old batch or the new one, never a mix. The engine flushes at the end of every frame and at
// once when the app pauses, loses focus or quits; the store flushes once more when it goes.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs.h"

namespace hh {

// What a store file holds, read without touching the disk.
struct PrefsFileContent {
  // False when the text is no JSON object at all (or too large): nothing of it can be kept.
  bool readable = false;
  std::map<std::string, int, std::less<>> values;
  // Keys whose values are no integer in the 32-bit range and convert to none; they are left out
  // of `values`.
  std::vector<std::string> dropped;
  // Values of another type that convert to an integer (true -> 1, 8000.0 -> 8000), each described
  // as `"key": old -> new`; they are in `values`.
  std::vector<std::string> converted;
};

class FilePrefs : public PreferenceStore {
 public:
  // A larger file is refused as corrupt: no real store comes near it.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // Reads `file`; a missing file is an empty store. A corrupt one is moved aside and logged, and
  // the last good copy (`file` + ".lastgood", written after each clean load) takes its place; a
  // file with some invalid values is moved aside too, and the valid ones are kept and rewritten.
  // Values that convert are kept converted, each logged, and the file rewritten.
  explicit FilePrefs(std::filesystem::path file);
  ~FilePrefs() override;
  FilePrefs(const FilePrefs&) = delete;
  FilePrefs& operator=(const FilePrefs&) = delete;

  static PrefsFileContent parse(std::string_view text);

  int getInt(std::string_view key, int fallback) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  std::map<std::string, int> all() const override;
  void flush() override;

  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& lastGood() const { return lastGood_; }
  // Where a corrupt file was moved, if it was.
  const std::filesystem::path& quarantined() const { return quarantined_; }
  // Changes not yet written.
  bool dirty() const { return dirty_; }

 private:
  void load();
  // Renames the file to a backup name; says where it went, or why it could not.
  std::string moveAside();
  void removeStaleTemporaries() const;
  // The values from the last good copy, logged; false when there is none that loads.
  bool restoreLastGood(const std::string& why);
  bool save();

  std::filesystem::path file_;
  std::filesystem::path lastGood_;
  std::filesystem::path quarantined_;
  std::map<std::string, int, std::less<>> values_;
  bool dirty_ = false;
  // A failing disk is logged once, not once a frame.
  bool failing_ = false;
};

// The user's data directory for the game ($XDG_DATA_HOME/honkhaul or ~/.local/share/honkhaul).
std::filesystem::path defaultDataDir();

}  // namespace hh
