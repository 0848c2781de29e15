#pragma once
// Named game state shown to the automation driver. Game code registers providers; the driver's
// "state" command merges what they report under "game", and its "set" command offers a field to
// each provider in turn until one takes it.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace hh {

struct DebugState {
  // Reports state: an object's keys are merged into "game"; any other value goes under the name.
  using Getter = std::function<nlohmann::json()>;
  // Returns true when the provider owns `field` and took the value.
  using Setter = std::function<bool(const std::string& field, const nlohmann::json& value)>;

  // Returns an id for remove(); a provider registered again under the same name replaces it.
  static int add(std::string name, Getter get, Setter set = {});
  static void remove(int id);
  static nlohmann::json snapshot();
  static bool set(const std::string& field, const nlohmann::json& value);
  static size_t count();
};

// Keeps a provider registered while it lives; a component holds one so its state leaves with it,
// and its provider may capture the component's `this`. A copy is empty (a copied component
// registers its own).
class DebugStateEntry {
 public:
  DebugStateEntry() = default;
  DebugStateEntry(std::string name, DebugState::Getter get, DebugState::Setter set = {})
      : id_(DebugState::add(std::move(name), std::move(get), std::move(set))) {}
  DebugStateEntry(const DebugStateEntry&) {}
  DebugStateEntry& operator=(const DebugStateEntry&) = delete;
  DebugStateEntry(DebugStateEntry&& o) noexcept : id_(o.id_) { o.id_ = 0; }
  DebugStateEntry& operator=(DebugStateEntry&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = o.id_;
      o.id_ = 0;
    }
    return *this;
  }
  ~DebugStateEntry() { reset(); }
  void reset() {
    if (id_) DebugState::remove(id_);
    id_ = 0;
  }
  bool registered() const { return id_ != 0; }

 private:
  int id_ = 0;
};

}  // namespace hh
