#pragma once
// Rasterised sprite pixels kept on disk between launches, so a start does not wait on drawing
// every SVG again. An entry is keyed by the SVG's bytes and the size asked for; it is written to
// a temporary file and renamed into place, and one that is short, foreign or whose checksum does
// not match is ignored (and replaced by the next store).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hh {

// A 64-bit hash of bytes, fast enough to check megabytes of pixels at every load.
uint64_t contentHash(const void* data, size_t size);

class SpritePixelCache {
 public:
  // Entries live in `dir` (created on the first store); an empty dir keeps nothing.
  explicit SpritePixelCache(std::string dir) : dir_(std::move(dir)) {}
  // HH_CACHE_DIR, else $XDG_CACHE_HOME/honkhaul/sprites, else ~/.cache/honkhaul/sprites; empty
  // where there is none of them.
  static std::string defaultDir();

  bool enabled() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }
  // The pixels stored for (key, askedW x askedH), with their own size; false when there is no
  // sound entry.
  bool load(uint64_t key, int askedW, int askedH, std::vector<unsigned char>& rgba, int& w,
            int& h) const;
  // Stores w x h RGBA pixels for (key, askedW x askedH); false if the entry could not be written.
  bool store(uint64_t key, int askedW, int askedH, const unsigned char* rgba, int w, int h) const;
  // The entry's file.
  std::string path(uint64_t key, int askedW, int askedH) const;
  // A short list of numbers kept under `name` (letters, digits, '-' and '_'), such as the heights
  // of a scene's atlas pages; empty when there is no sound one.
  std::vector<int> loadNumbers(const std::string& name) const;
  bool storeNumbers(const std::string& name, const std::vector<int>& numbers) const;

 private:
  std::string dir_;
};

}  // namespace hh
