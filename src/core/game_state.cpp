/*
 * Registers a reader and a writer for the shared run state with the debug state. Both walk the
 * same field table, so a field added there can be shown and set without a change here.
 */
#include "core/game_state.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/game_manager.h"
#include "platform/debug_state.h"

namespace hh {

namespace {
std::string refusal(const std::string& field, const char* wanted) {
  return "the value of \"" + field + "\" is refused: it must be " + wanted;
}
}  // namespace

void RegisterGameManagerState() {
  DebugState::add(
      "GameManager",
      [] {
        nlohmann::json j = nlohmann::json::object();
        GameManager* gm = GameManager::Instance();
        for (const auto& f : GameManager::Fields()) {
          std::visit([&](auto member) { j[std::string(f.name)] = gm->*member; }, f.member);
        }
        return j;
      },
      [](const std::string& field, const nlohmann::json& v) {
        // Fetched on each call rather than captured at registration, since a reset for tests
        // replaces the object.
        GameManager* gm = GameManager::Instance();
        for (const auto& f : GameManager::Fields()) {
          if (f.name != field) continue;
          // The field is ours: a wrong value is refused by name, not passed to other providers.
          if (auto* b = std::get_if<bool GameManager::*>(&f.member)) {
            if (!v.is_boolean()) throw std::invalid_argument(refusal(field, "true or false"));
            gm->** b = v.get<bool>();
            return true;
          }
          auto* i = std::get_if<int GameManager::*>(&f.member);
          // Anything but a number becomes NAN, so the one test below refuses it along with
          // fractions and values too large. 3.0 passes and 3.5 does not. The range is checked
          // before the cast to int, which is undefined for a value that does not fit.
          const double d = v.is_number() ? v.get<double>() : NAN;
          if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
            throw std::invalid_argument(refusal(field, "a whole number in the 32-bit range"));
          if (d < f.lo || d > f.hi)
            throw std::invalid_argument(refusal(
                field, ("from " + std::to_string(f.lo) + " to " + std::to_string(f.hi)).c_str()));
          gm->** i = int(d);
          return true;
        }
        // No field has this name; false tells the caller so, while a bad value for a known field
        // throws.
        return false;
      });
}

}  // namespace hh
