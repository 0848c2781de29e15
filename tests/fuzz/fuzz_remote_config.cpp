// libFuzzer target: the remote-configuration document parser and its typed reads, through the
// service's own path for a document that is read from disk (the shipped defaults).

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "services/http_remote_config.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = [] {
    hh::Log::setEcho(false);
    return fs::temp_directory_path() / ("hh_fuzz_rc_" + std::to_string(::getpid()) + ".json");
  }();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  hh::HttpRemoteConfigSettings s;
  s.defaultsPath = file.string();
  hh::HttpRemoteConfig rc(s);
  // Without an engine the continuations are dropped; the steps themselves still run.
  rc.fetch(0, [](bool) {});
  rc.activate([](bool) {});
  for (const char* key : {"Hide_Ads", "Hide_Banner_Left", "Hide_MREC", "Hide_Appopen",
                          "Min_Ads_Interval", "", "\xff"}) {
    const auto b = rc.getBool(key);
    const auto d = rc.getDouble(key);
    if (!b.valid && b.value) std::abort();
    if (d.valid && !std::isfinite(d.value)) std::abort();
    if (!rc.hasValue(key) && (!b.valid || !d.valid || b.value || d.value != 0)) std::abort();
  }
  if (rc.requestsStarted() != 0) std::abort();
  return 0;
}
