#pragma once
// Linked shader programs kept on disk between launches (GL_OES_get_program_binary), beside the
// rasterised sprites. An entry is keyed by the program's sources and the driver that linked it; it
// is written to a temporary file and renamed into place, and one that is short, foreign or whose
// checksum does not match is ignored (and replaced by the next store). Needs a current context.

#include <cstdint>
#include <string>
#include <string_view>

#include "backends/gles/gl.h"
#include "backends/gles/program_store.h"

#include <GLES2/gl2ext.h>

namespace hh {

class ProgramBinaryCache : public ProgramStore {
 public:
  // Entries live in `dir` (created on the first store); an empty dir, or a context that hands out
  // no program binaries, keeps nothing.
  explicit ProgramBinaryCache(std::string dir);

  bool enabled() const { return !dir_.empty() && getBinary_ && putBinary_; }
  bool load(unsigned program, std::string_view sources) override;
  void store(unsigned program, std::string_view sources) override;
  // The entry's file.
  std::string path(std::string_view sources) const;

 private:
  uint64_t key(std::string_view sources) const;

  std::string dir_;
  // The driver's name and version: a binary is only good for the driver that made it.
  uint64_t driver_ = 0;
  PFNGLGETPROGRAMBINARYOESPROC getBinary_ = nullptr;
  PFNGLPROGRAMBINARYOESPROC putBinary_ = nullptr;
};

}  // namespace hh
