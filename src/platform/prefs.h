#pragma once
// The key-value preference store: string keys to 32-bit integers.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace hh {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int getInt(std::string_view key, int fallback) const = 0;
  // Kept with the other sets of the same frame and saved with them (see flush).
  virtual void setInt(std::string_view key, int value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual std::map<std::string, int> all() const = 0;
  // Saves the changes since the last flush as one batch. The engine calls it at the end of every
  // frame and at once when the app pauses, loses focus or quits; the game never needs to.
  virtual void flush() {}
};

// The store in use, through the running engine.
struct Prefs {
  static int getInt(std::string_view key, int fallback = 0);
  static void setInt(std::string_view key, int value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static std::map<std::string, int> all();
};

}  // namespace hh
