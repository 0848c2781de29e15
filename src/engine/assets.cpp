/*
 * Routes asset reads through one replaceable AssetReader, by default one that reads plain files.
 * Failure comes back as an empty optional with a reason, so an empty file is still a successful
 * read. The asset directory is only stored here: reads use the path as given, and callers join the
 * two themselves.
 */
#include "platform/assets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace hh {

namespace {

// Far above any shipped file: a path that names something else fails instead of filling memory.
constexpr size_t kMaxAssetBytes = size_t(256) << 20;

class FileAssetReader : public AssetReader {
 public:
  std::optional<std::string> read(const std::string& path, std::string& why) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    std::string out;
    char buf[64 * 1024];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      // Tested before appending, so out never grows past the limit.
      if (out.size() + n > kMaxAssetBytes) {
        std::fclose(f);
        why = "larger than 256 MB";
        return std::nullopt;
      }
      out.append(buf, n);
    }
    // A directory opens but does not read.
    const bool failed = std::ferror(f) != 0;
    // Saved first because fclose() may change errno.
    const int err = errno;
    std::fclose(f);
    if (failed) {
      why = std::strerror(err);
      return std::nullopt;
    }
    return out;
  }

  // Tells whether the path can be opened, which does not promise that read() will succeed.
  bool exists(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
};

std::unique_ptr<AssetReader>& installed() {
  static std::unique_ptr<AssetReader> r = makeFileAssetReader();
  return r;
}

std::string& assetDirectory() {
  static std::string dir;
  return dir;
}

}  // namespace

std::unique_ptr<AssetReader> makeFileAssetReader() {
  return std::make_unique<FileAssetReader>();
}

std::optional<std::string> Assets::read(const std::string& path, std::string* why) {
  std::string reason;
  auto bytes = installed()->read(path, reason);
  // *why is written only on failure; a reader that gives no reason gets a general one.
  if (!bytes && why) *why = reason.empty() ? "cannot be read" : reason;
  return bytes;
}

bool Assets::exists(const std::string& path) {
  return installed()->exists(path);
}

// Null restores the file reader. The old reader is destroyed, so references from reader() end
// here.
void Assets::install(std::unique_ptr<AssetReader> reader) {
  installed() = reader ? std::move(reader) : makeFileAssetReader();
}

AssetReader& Assets::reader() {
  return *installed();
}

void Assets::setDirectory(std::string dir) {
  assetDirectory() = std::move(dir);
}

const std::string& Assets::directory() {
  return assetDirectory();
}

}  // namespace hh
