#include "backends/sdl/sdl_assets.h"

#include <SDL2/SDL.h>

#include <string>

namespace hh {

namespace {

constexpr size_t kMaxAssetBytes = size_t(256) << 20;

class SdlAssetReader : public AssetReader {
 public:
  std::optional<std::string> read(const std::string& path, std::string& why) override {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
      why = SDL_GetError();
      return std::nullopt;
    }
    std::string out;
    // The size is a hint only: a compressed entry of a package may not know it.
    if (const Sint64 size = SDL_RWsize(rw); size > 0 && Uint64(size) <= kMaxAssetBytes)
      out.reserve(size_t(size));
    char buf[64 * 1024];
    size_t n = 0;
    // SDL_RWread gives 0 at the end and on an error alike; only an error leaves a message.
    SDL_ClearError();
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) {
      if (out.size() + n > kMaxAssetBytes) {
        SDL_RWclose(rw);
        why = "larger than 256 MB";
        return std::nullopt;
      }
      out.append(buf, n);
    }
    const std::string error = SDL_GetError();
    SDL_RWclose(rw);
    if (!error.empty()) {
      why = error;
      return std::nullopt;
    }
    return out;
  }

  bool exists(const std::string& path) override {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
  }
};

}  // namespace

std::unique_ptr<AssetReader> makeSdlAssetReader() {
  return std::make_unique<SdlAssetReader>();
}

}  // namespace hh
