// Disk cache of rasterised sprites:
// - one file per SVG content and asked size under the user's cache folder
// - header: magic, asked and real size, key, checksum of the pixels; then the RGBA rows
// - written to a temporary name in the same folder and renamed, so readers never see half a file
// - any entry that does not check out is ignored
// - beside them, short lists of numbers (the page heights of a scene's atlas) in small text files

#include "backends/sdl/sprite_cache.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace hh {

namespace {

constexpr char kMagic[8] = {'H', 'H', 'P', 'X', '0', '0', '0', '1'};

struct Header {
  char magic[8];
  uint32_t askedW, askedH, w, h;
  uint64_t key, checksum;
};
static_assert(sizeof(Header) == 40);

// Sprites are at most one texture of 2048 x 2048.
constexpr uint32_t kMaxSide = 4096;
constexpr char kNumbersMagic[] = "HHNUM1";
constexpr size_t kMaxNumbers = 256;

bool safeName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

struct Part {
  const void* data;
  size_t size;
};

// Writes the parts one after another to `final` through a temporary file in the same folder,
// renamed into place, so readers never see half a file.
bool writeWhole(const std::string& final, std::initializer_list<Part> parts) {
  std::error_code ec;
  // Unique per process: two games starting at once never write into one temporary file.
  const std::string tmp = final + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const Part& p : parts)
      out.write(static_cast<const char*>(p.data), std::streamsize(p.size));
    out.close();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, final, ec);
  if (!ec) return true;
  std::filesystem::remove(tmp, ec);
  return false;
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v * 0x9E3779B97F4A7C15ull;
  h = (h << 27) | (h >> 37);
  return h * 0xFF51AFD7ED558CCDull;
}

}  // namespace

uint64_t contentHash(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  // Four lanes keep the multiplies independent.
  uint64_t lane[4] = {size, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull};
  size_t i = 0;
  for (; i + 32 <= size; i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t v;
      std::memcpy(&v, p + i + 8 * k, 8);
      lane[k] = mix(lane[k], v);
    }
  uint64_t h = mix(mix(lane[0], lane[1]), mix(lane[2], lane[3]));
  for (; i < size; ++i) h = mix(h, p[i]);
  return mix(h, size);
}

std::string SpritePixelCache::defaultDir() {
  if (const char* d = std::getenv("HH_CACHE_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
    return std::string(x) + "/honkhaul/sprites";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/honkhaul/sprites";
  return {};
}

std::string SpritePixelCache::path(uint64_t key, int askedW, int askedH) const {
  char name[64];
  std::snprintf(name, sizeof name, "/%016llx-%dx%d.px", (unsigned long long)key, askedW, askedH);
  return dir_ + name;
}

bool SpritePixelCache::load(uint64_t key, int askedW, int askedH, std::vector<unsigned char>& rgba,
                            int& w, int& h) const {
  if (!enabled()) return false;
  std::ifstream in(path(key, askedW, askedH), std::ios::binary);
  Header hd{};
  if (!in.read(reinterpret_cast<char*>(&hd), sizeof hd)) return false;
  if (std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0 || hd.key != key ||
      hd.askedW != uint32_t(askedW) || hd.askedH != uint32_t(askedH) || hd.w == 0 || hd.h == 0 ||
      hd.w > kMaxSide || hd.h > kMaxSide)
    return false;
  const size_t bytes = size_t(hd.w) * hd.h * 4;
  rgba.resize(bytes);
  if (!in.read(reinterpret_cast<char*>(rgba.data()), std::streamsize(bytes)) ||
      in.peek() != std::char_traits<char>::eof() ||
      contentHash(rgba.data(), bytes) != hd.checksum) {
    rgba.clear();
    return false;
  }
  w = int(hd.w);
  h = int(hd.h);
  return true;
}

bool SpritePixelCache::store(uint64_t key, int askedW, int askedH, const unsigned char* rgba, int w,
                             int h) const {
  if (!enabled() || w <= 0 || h <= 0) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  Header hd{};
  std::memcpy(hd.magic, kMagic, sizeof kMagic);
  hd.askedW = uint32_t(askedW);
  hd.askedH = uint32_t(askedH);
  hd.w = uint32_t(w);
  hd.h = uint32_t(h);
  hd.key = key;
  const size_t bytes = size_t(w) * h * 4;
  hd.checksum = contentHash(rgba, bytes);
  return writeWhole(path(key, askedW, askedH), {{&hd, sizeof hd}, {rgba, bytes}});
}

std::vector<int> SpritePixelCache::loadNumbers(const std::string& name) const {
  if (!enabled() || !safeName(name)) return {};
  std::ifstream in(dir_ + "/" + name + ".num");
  std::string magic;
  size_t n = 0;
  if (!(in >> magic >> n) || magic != kNumbersMagic || n > kMaxNumbers) return {};
  std::vector<int> numbers(n);
  long long sum = 0;
  for (int& v : numbers) {
    if (!(in >> v)) return {};
    sum += v;
  }
  long long check = -1;
  std::string extra;
  if (!(in >> check) || check != sum || (in >> extra)) return {};
  return numbers;
}

bool SpritePixelCache::storeNumbers(const std::string& name,
                                    const std::vector<int>& numbers) const {
  if (!enabled() || !safeName(name) || numbers.size() > kMaxNumbers) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::ostringstream out;
  out << kNumbersMagic << ' ' << numbers.size();
  long long sum = 0;
  for (int v : numbers) {
    out << ' ' << v;
    sum += v;
  }
  out << ' ' << sum << '\n';
  const std::string text = out.str();
  return writeWhole(dir_ + "/" + name + ".num", {{text.data(), text.size()}});
}

}  // namespace hh
