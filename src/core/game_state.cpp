/*
 * Registers a reader and a writer for the run state under the name "GameManager". Both walk
 * GameManager::Fields and fetch the instance at call time, so they keep working after a reset.
 */
#include "core/game_state.h"

#include <cmath>

#include "core/game_manager.h"
#include "platform/debug_state.h"

namespace hh {

void RegisterGameManagerState() {
  DebugState::add(
      "GameManager",
      [] {
        nlohmann::json j = nlohmann::json::object();
        GameManager* gm = GameManager::Instance();
        for (const auto& f : GameManager::Fields()) {
          // The variant holds either a bool or an int member pointer, so the JSON value comes out
          // as a boolean or a number to match.
          std::visit([&](auto member) { j[std::string(f.name)] = gm->*member; }, f.member);
        }
        return j;
      },
      [](const std::string& field, const nlohmann::json& v) {
        GameManager* gm = GameManager::Instance();
        for (const auto& f : GameManager::Fields()) {
          if (f.name != field) continue;
          if (auto* b = std::get_if<bool GameManager::*>(&f.member)) {
            if (!v.is_boolean()) return false;
            gm->** b = v.get<bool>();
            return true;
          }
          // Not null here: the variant has two alternatives and the bool one returned above.
          auto* i = std::get_if<int GameManager::*>(&f.member);
          if (!v.is_number()) return false;
          const double d = v.get<double>();
          // Checked before the cast, since converting a double outside the int range is undefined.
          // 3.0 is stored as 3; 2.5, NaN and 3000000000 are refused.
          if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
            return false;
          gm->** i = int(d);
          return true;
        }
        return false;
      });
}

}  // namespace hh
