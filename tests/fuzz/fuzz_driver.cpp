// libFuzzer target: the driver's line reader and command parser on any bytes, against the small
// driver scenes. Every line gets exactly one answer, a JSON object that is either ok or an error.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/driver.h"
#include "backends/headless/headless_app.h"
#include "engine/engine.h"
#include "platform/app.h"
#include "platform/log.h"
#include "scenes/driver_demo.h"

namespace {
// Lines beyond this are a slow input, not a new path.
constexpr int kMaxLines = 64;
// Long frames keep "advance 3600" to a few thousand of them.
constexpr double kFrameSeconds = 0.5;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    hh::Log::setEcho(false);
    hh::App::install(std::make_unique<hh::HeadlessAppServices>(true));
    return true;
  }();
  (void)ready;
  const int fd = ::memfd_create("driver-input", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != ssize_t(size)) std::abort();
  ::lseek(fd, 0, SEEK_SET);
  {
    hh::Engine engine;
    engine.setBuildList(hh::driverDemoBuildList());
    engine.loadNow(0);
    hh::Driver driver(engine, kFrameSeconds);
    // A small limit reaches the overlong-line path with small inputs.
    hh::LineReader reader(fd, 512);
    std::string line;
    for (int n = 0; n < kMaxLines && !driver.quitRequested(); ++n) {
      const auto r = reader.next(line, 0);
      if (r == hh::LineReader::Result::End || r == hh::LineReader::Result::Timeout) break;
      const std::string answer =
          r == hh::LineReader::Result::TooLong ? driver.overlong() : driver.handle(line);
      const auto j = nlohmann::json::parse(answer, nullptr, false);
      if (!j.is_object()) std::abort();
      const bool ok = j.contains("ok") && j["ok"] == true;
      const bool error = j.contains("error") && j["error"].is_string();
      if (ok == error) std::abort();
    }
  }
  ::close(fd);
  return 0;
}
