#pragma once
// Where this process's resident memory lies, for the start-up report: in mappings of files (the
// executable, libraries) and in the rest (heap, stacks, the GL driver's buffers). Linux only;
// elsewhere every figure is 0.

#include <set>
#include <string>

namespace hh {

// Paths of the files mapped now.
std::set<std::string> mappedFiles();

struct ResidentMemory {
  // Resident kilobytes in mappings of files outside `apart`, of files in `apart`, and in the rest.
  long fileKb = 0, apartKb = 0, otherKb = 0;
};
ResidentMemory residentMemory(const std::set<std::string>& apart);

}  // namespace hh
