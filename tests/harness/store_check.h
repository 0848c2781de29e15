#pragma once
// What the harnesses check of a store file left behind: that the next launch loads it cleanly.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/common/file_prefs.h"

namespace hh::test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Why `file` would not load whole with every value valid, or empty (a missing file loads empty).
// Reads only: the store's own loader would move a bad file aside.
inline std::string storeProblem(const std::filesystem::path& file,
                                PrefsFileContent* out = nullptr) {
  PrefsFileContent content;
  content.readable = true;
  std::error_code ec;
  std::string problem;
  if (std::filesystem::exists(file, ec)) {
    const std::string text = readFile(file);
    content = FilePrefs::parse(text);
    if (!content.readable)
      problem = "unreadable: " + text.substr(0, 120);
    else if (!content.dropped.empty())
      problem = "invalid value for " + content.dropped.front();
  }
  if (out) *out = std::move(content);
  return problem;
}

}  // namespace hh::test
