// Disk cache of linked shader programs:
// - one file per program sources and driver under the user's cache folder
// - header: magic, key, the driver's binary format and length, checksum of the bytes; then the
//   driver's bytes
// - written to a temporary name in the same folder and renamed, so readers never see half a file
// - any entry that does not check out, or that the driver refuses, is ignored

#include "backends/sdl/program_cache.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/sdl/sprite_cache.h"

namespace hh {

namespace {

constexpr char kMagic[8] = {'H', 'H', 'G', 'P', '0', '0', '0', '1'};

struct Header {
  char magic[8];
  uint64_t key;
  uint32_t format, size;
  uint64_t checksum;
};
static_assert(sizeof(Header) == 32);

// A program of two small shaders links to a few kilobytes; anything far larger is not ours.
constexpr uint32_t kMaxBytes = 4u << 20;

std::string glString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

}  // namespace

ProgramBinaryCache::ProgramBinaryCache(std::string dir) : dir_(std::move(dir)) {
  if (dir_.empty() || !SDL_GL_ExtensionSupported("GL_OES_get_program_binary")) return;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
  if (formats <= 0) return;
  getBinary_ = reinterpret_cast<PFNGLGETPROGRAMBINARYOESPROC>(
      SDL_GL_GetProcAddress("glGetProgramBinaryOES"));
  putBinary_ =
      reinterpret_cast<PFNGLPROGRAMBINARYOESPROC>(SDL_GL_GetProcAddress("glProgramBinaryOES"));
  const std::string driver =
      glString(GL_VENDOR) + '\n' + glString(GL_RENDERER) + '\n' + glString(GL_VERSION);
  driver_ = contentHash(driver.data(), driver.size());
}

uint64_t ProgramBinaryCache::key(std::string_view sources) const {
  return contentHash(sources.data(), sources.size()) ^ driver_;
}

std::string ProgramBinaryCache::path(std::string_view sources) const {
  char name[40];
  std::snprintf(name, sizeof name, "/%016llx.prog", (unsigned long long)key(sources));
  return dir_ + name;
}

bool ProgramBinaryCache::load(unsigned program, std::string_view sources) {
  if (!enabled()) return false;
  std::ifstream in(path(sources), std::ios::binary);
  Header hd{};
  if (!in.read(reinterpret_cast<char*>(&hd), sizeof hd)) return false;
  if (std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0 || hd.key != key(sources) || hd.size == 0 ||
      hd.size > kMaxBytes)
    return false;
  std::vector<char> bytes(hd.size);
  if (!in.read(bytes.data(), std::streamsize(bytes.size())) ||
      in.peek() != std::char_traits<char>::eof() ||
      contentHash(bytes.data(), bytes.size()) != hd.checksum)
    return false;
  putBinary_(program, hd.format, bytes.data(), GLint(bytes.size()));
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // A refused binary leaves an error behind; the caller compiles instead.
  while (glGetError() != GL_NO_ERROR) {
  }
  return linked != 0;
}

void ProgramBinaryCache::store(unsigned program, std::string_view sources) {
  if (!enabled()) return;
  GLint size = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &size);
  if (size <= 0 || uint32_t(size) > kMaxBytes) return;
  std::vector<char> bytes(static_cast<size_t>(size));
  GLsizei got = 0;
  GLenum format = 0;
  getBinary_(program, size, &got, &format, bytes.data());
  if (glGetError() != GL_NO_ERROR || got <= 0) return;
  bytes.resize(size_t(got));
  Header hd{};
  std::memcpy(hd.magic, kMagic, sizeof kMagic);
  hd.key = key(sources);
  hd.format = format;
  hd.size = uint32_t(got);
  hd.checksum = contentHash(bytes.data(), bytes.size());
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const std::string final = path(sources);
  // Unique per process: two games starting at once never write into one temporary file.
  const std::string tmp = final + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&hd), sizeof hd);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::filesystem::rename(tmp, final, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace hh
