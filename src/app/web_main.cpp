// honkhaul.js: the game in a browser page (web/index.html). The page's address may carry
// ?scene=N to start on another build index.

#include <emscripten.h>

#include <memory>
#include <string>

#include "app/driver.h"
#include "app/options.h"
#include "app/services.h"
#include "backends/web/web_app.h"
#include "backends/web/web_services.h"
#include "core/game_state.h"
#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/render.h"
#include "scenes/build_list.h"

namespace {

// clang-format off
EM_JS(int, hh_scene_param, (), {
  const v = new URLSearchParams(window.location.search).get("scene");
  const n = v === null ? 0 : parseInt(v, 10);
  return Number.isFinite(n) && n >= 0 ? n : 0;
});
// clang-format on

constexpr const char* kAssets = "/assets";

}  // namespace

int main() {
  hh::installAppServices(true, false);
  // Lives as long as the page: the browser runs its frames after main returns.
  auto* engine = new hh::Engine();
  // A fresh seed on every visit: the time since the page loaded alone is much the same each time.
  hh::Random::seed(hh::freshSeed() ^ uint64_t(emscripten_get_now() * 1000));
  hh::LocalClock::install(hh::makeSystemCalendar());
  engine->setPrefs(std::make_unique<hh::WebPrefs>("honkhaul.prefs"));
  engine->setServiceStore(std::make_unique<hh::WebPrefs>("honkhaul.services"));
  hh::Assets::setDirectory(kAssets);
  hh::Sprites::loadManifest(kAssets);
  hh::AudioClips::loadManifest(kAssets);
  engine->setBuildList(hh::gameBuildList());
  hh::installServices(hh::loadServiceSettings(kAssets));
  hh::RegisterGameManagerState();

  auto* driver = new hh::Driver(*engine);
  hh::WebRunOptions opt;
  opt.scene = hh_scene_param();
  opt.assetDir = kAssets;
  // Questions only: nothing the page asks can move the game.
  opt.inspect = [driver](const std::string& line) -> std::string {
    const auto cmd = nlohmann::json::parse(line, nullptr, false);
    const std::string name = cmd.is_object() && cmd.contains("cmd") && cmd["cmd"].is_string()
                                 ? cmd["cmd"].get<std::string>()
                                 : "";
    if (name != "state" && name != "objects" && name != "prefs" && name != "log")
      return R"({"error":"only state, objects, prefs and log are answered"})";
    return driver->handle(line);
  };
  hh::runWeb(*engine, std::move(opt));
  return 0;
}
