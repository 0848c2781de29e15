#pragma once
// Linked GL programs kept between launches, where the driver can hand them out: a start that finds
// its programs kept skips the shader compiler (its time, and the memory it holds afterwards).

#include <string_view>

namespace hh {

class ProgramStore {
 public:
  virtual ~ProgramStore() = default;
  // Gives `program` what was kept for the program built from `sources`; false (and `program` left
  // unlinked) when nothing usable was kept. The caller still checks the link status.
  virtual bool load(unsigned program, std::string_view sources) = 0;
  // Keeps the linked `program`, built from `sources`.
  virtual void store(unsigned program, std::string_view sources) = 0;
};

}  // namespace hh
