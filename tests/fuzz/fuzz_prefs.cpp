// libFuzzer target: the preference loader on any bytes. What it keeps must be exactly the valid
// integers of a readable file, and whatever it writes back must load again unchanged.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "backends/common/file_prefs.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {
// The process id in the name keeps fuzzers running side by side out of each other's files. The
// static initialiser runs once, which also makes it the place to silence the log.
const fs::path& workDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("hh_fuzz_prefs_" + std::to_string(::getpid()));
    fs::create_directories(d);
    hh::Log::setEcho(false);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const hh::PrefsFileContent parsed = hh::FilePrefs::parse(text);
  // An unreadable text must yield nothing at all, neither kept values nor a list of dropped ones.
  if (!parsed.readable && (!parsed.values.empty() || !parsed.dropped.empty())) std::abort();

  const fs::path dir = workDir();
  const fs::path file = dir / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
  }
  {
    hh::FilePrefs store(file);
    const auto all = store.all();
    if (parsed.readable &&
        std::map<std::string, int>(parsed.values.begin(), parsed.values.end()) != all)
      std::abort();
    if (!parsed.readable && !all.empty()) std::abort();
    const bool clean = parsed.readable && parsed.dropped.empty();
    // Something must be quarantined exactly when the file was unreadable or lost an entry, and
    // never otherwise.
    if (clean != store.quarantined().empty()) std::abort();
    // The write makes the store save a file even when the input left it empty. The key may already
    // exist, so the size check below uses the store's current contents.
    store.setInt("fuzz.roundtrip", int(size));
    store.flush();
    std::ifstream in(file, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const hh::PrefsFileContent again = hh::FilePrefs::parse(back);
    if (!again.readable || !again.dropped.empty() || again.values.size() != store.all().size())
      std::abort();
  }
  std::error_code ec;
  // Quarantined copies go too, so each input starts with an empty directory.
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  return 0;
}
