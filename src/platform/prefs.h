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
  // Durable when it returns.
  virtual void setInt(std::string_view key, int value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual std::map<std::string, int> all() const = 0;
};

// The store in use, through the running engine.
struct Prefs {
  static int getInt(std::string_view key, int fallback = 0);
  static void setInt(std::string_view key, int value);
  static bool hasKey(std::string_view key);
};

}  // namespace hh
