/*
 * Keeps a process-wide list of named getters and setters through which debug state is read and
 * changed. snapshot() merges what the getters return into one JSON object, and set() offers a
 * field to each setter in turn until one accepts it.
 */
#include "platform/debug_state.h"

#include <algorithm>
#include <vector>

namespace hh {

namespace {

struct Provider {
  int id;
  std::string name;
  DebugState::Getter get;
  DebugState::Setter set;
};

struct Registry {
  std::vector<Provider> providers;
  int nextId = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

int DebugState::add(std::string name, Getter get, Setter set) {
  Registry& r = registry();
  // A name has one provider: adding it again replaces the old one, whose id then removes nothing,
  // since ids are not reused.
  std::erase_if(r.providers, [&](const Provider& p) { return p.name == name; });
  const int id = r.nextId++;
  r.providers.push_back({id, std::move(name), std::move(get), std::move(set)});
  return id;
}

void DebugState::remove(int id) {
  std::erase_if(registry().providers, [&](const Provider& p) { return p.id == id; });
}

nlohmann::json DebugState::snapshot() {
  nlohmann::json out = nlohmann::json::object();
  // A getter may register or remove providers; walk a copy.
  const std::vector<Provider> providers = registry().providers;
  for (const Provider& p : providers) {
    if (!p.get) continue;
    nlohmann::json v = p.get();
    // An object's fields go straight into the top level, where later providers overwrite equal
    // keys; other values are stored under the provider's name.
    if (v.is_object())
      out.update(v);
    else
      out[p.name] = std::move(v);
  }
  return out;
}

bool DebugState::set(const std::string& field, const nlohmann::json& value) {
  // Copied because a setter may add or remove providers during the walk.
  const std::vector<Provider> providers = registry().providers;
  for (const Provider& p : providers)
    if (p.set && p.set(field, value)) return true;
  return false;
}

size_t DebugState::count() {
  return registry().providers.size();
}

}  // namespace hh
