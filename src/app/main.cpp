// honkhaul: the game's executable.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/options.h"
#include "backends/common/file_prefs.h"
#include "backends/headless/headless.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "scenes/build_list.h"

int main(int argc, char** argv) {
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
  hh::Engine engine;
  hh::Random::seed(opt.seed);
  const auto dataDir =
      opt.dataDir.empty() ? hh::defaultDataDir() : std::filesystem::path(opt.dataDir);
  engine.setPrefs(std::make_unique<hh::FilePrefs>(dataDir / "prefs.json"));
  engine.setBuildList(hh::gameBuildList());
  engine.loadNow(0);
  hh::HeadlessLoop loop(engine);
  loop.runSeconds(opt.seconds > 0 ? opt.seconds : 1.0);
  return 0;
}
