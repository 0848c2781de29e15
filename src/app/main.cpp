// honkhaul: the game's executable.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/driver.h"
#include "app/options.h"
#include "app/services.h"
#include "backends/common/file_prefs.h"
#include "backends/headless/headless.h"
#include "core/game_state.h"
#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/render.h"
#include "scenes/build_list.h"
#include "scenes/driver_demo.h"
#include "scenes/machines_demo.h"
#include "scenes/render_demo.h"

#if defined(HH_HAVE_SDL) && __has_include("backends/sdl/sdl_app.h")
#include "backends/sdl/device_messages.h"
#include "backends/sdl/sdl_app.h"
#include "backends/sdl/sdl_assets.h"
#define HH_WITH_WINDOW 1
#else
#define HH_WITH_WINDOW 0
#endif

namespace {

// An empty HH_ASSET_DIR in the environment counts as unset, and the run falls back to the path
// given by the macro of the same name.
std::string assetDir() {
  const char* env = std::getenv("HH_ASSET_DIR");
  return env && *env ? env : HH_ASSET_DIR;
}

// An unknown name returns false and leaves `out` untouched; main turns that into exit status 2.
bool buildListFor(const std::string& demo, std::vector<hh::SceneDef>& out) {
  if (demo.empty())
    out = hh::gameBuildList();
  else if (demo == "driver")
    out = hh::driverDemoBuildList();
  else if (demo == "render")
    out = hh::renderDemoBuildList();
  else if (demo == "machines")
    out = hh::machinesDemoBuildList();
  else
    return false;
  return true;
}

// Ends the services when main returns, before the exit handlers of the libraries they loaded run: a
// remote-config request still under way is cancelled and its worker joined while libcurl and its
// TLS library are whole, so what the request holds is freed.
struct ServicesInstalled {
  ServicesInstalled() = default;
  ServicesInstalled(const ServicesInstalled&) = delete;
  ServicesInstalled& operator=(const ServicesInstalled&) = delete;
  ~ServicesInstalled() { hh::uninstallServices(); }
};

}  // namespace

int main(int argc, char** argv) {
  // A save past a file-size limit fails with an error the store logs, instead of killing the game.
  std::signal(SIGXFSZ, SIG_IGN);
  hh::Options opt;
  std::string err;
  if (!hh::parseOptions(argc, argv, opt, err)) {
    std::fprintf(stderr, "honkhaul: %s\n%s", err.c_str(), hh::usage());
    return 2;
  }
  if (opt.help) {
    std::fputs(hh::usage(), stdout);
    return 0;
  }
  std::vector<hh::SceneDef> scenes;
  if (!buildListFor(opt.demo, scenes)) {
    std::fprintf(stderr, "honkhaul: no demo named '%s'\n%s", opt.demo.c_str(), hh::usage());
    return 2;
  }
  if (opt.scene >= int(scenes.size())) {
    std::fprintf(stderr, "honkhaul: --scene %d: there are %zu scenes\n", opt.scene, scenes.size());
    return 2;
  }

  // Answers own stdout: anything else that prints there goes to stderr instead.
  int answers = -1;
  if (opt.drive) {
    answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
      std::perror("honkhaul: cannot set up the driver's output");
      return 1;
    }
  }

  const bool windowed = !opt.headless && HH_WITH_WINDOW;
  hh::installAppServices(windowed, opt.offline);
#if HH_WITH_WINDOW
  // Before the first asset is read: the manifests, the settings documents, the sprites.
  if (windowed) hh::Assets::install(hh::makeSdlAssetReader());
  // A machine without a sound card gets the game's one line about it, not ALSA's eight.
  if (windowed && !opt.verbose) hh::quietDeviceMessages();
#endif

  hh::Engine engine;
  // Gone before the engine, as in the tests' fixtures.
  const ServicesInstalled services;
  const uint64_t seed = opt.seed ? *opt.seed : hh::freshSeed();
  hh::Random::seed(seed);
  // The device's calendar in a window; headless runs keep a virtual one, so the same commands
  // give the same days.
  std::int64_t clockStart = 0;
  if (!opt.clock.empty() && hh::LocalClock::parse(opt.clock, clockStart))
    hh::LocalClock::install(hh::makeVirtualCalendar(clockStart));
  else if (windowed)
    hh::LocalClock::install(hh::makeSystemCalendar());
  else if (hh::LocalClock::parse(hh::kVirtualStart, clockStart))
    hh::LocalClock::install(hh::makeVirtualCalendar(clockStart));
  // Made before anything logs (a corrupt store, the first scene), so the driver's log has it all.
  std::unique_ptr<hh::DriverPump> pump;
  if (opt.drive) pump = std::make_unique<hh::DriverPump>(engine, STDIN_FILENO, answers);
  // What --seed replays this run with.
  hh::Log::info("Random seed: " + std::to_string(seed));
  const auto dataDir =
      opt.dataDir.empty() ? hh::defaultDataDir() : std::filesystem::path(opt.dataDir);
  engine.setPrefs(std::make_unique<hh::FilePrefs>(dataDir / "prefs.json"));
  engine.setServiceStore(std::make_unique<hh::FilePrefs>(dataDir / "services.json"));
  const std::string assets = assetDir();
  hh::Assets::setDirectory(assets);
  hh::Sprites::loadManifest(assets);
  hh::AudioClips::loadManifest(assets);
  engine.setBuildList(std::move(scenes));
  hh::installServices(hh::loadServiceSettings(assets));
  hh::RegisterGameManagerState();

#if HH_WITH_WINDOW
  // The window's loop loads the first scene and feeds the driver between frames.
  if (windowed) {
    const hh::SdlRunOptions run{.scene = opt.scene,
                                .seconds = opt.seconds,
                                .screenshot = opt.screenshot,
                                .after = opt.after};
    if (pump) return hh::runSdl(engine, run, [&pump] { return pump->step(0); });
    return hh::runSdl(engine, run);
  }
#endif

  engine.loadNow(opt.scene);
  if (pump) {
    while (pump->step(-1)) {
    }
    return 0;
  }
  hh::HeadlessLoop loop(engine);
  loop.runSeconds(opt.seconds > 0 ? opt.seconds : 1.0);
  return 0;
}
