#include "backends/sdl/resident_memory.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace hh {

namespace {

// Calls `mapping(path)` for each mapping's first line (path empty when no file is mapped there)
// and `rss(kb)` for its resident size.
template <class Mapping, class Rss>
void readMappings(const char* file, Mapping mapping, Rss rss) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode path": a file has an inode other than 0.
      unsigned long long inode = 0;
      int pathAt = 0;
      const bool parsed =
          std::sscanf(line.c_str(), "%*x-%*x %*s %*x %*s %llu %n", &inode, &pathAt) >= 1;
      mapping(parsed && inode != 0 ? line.substr(size_t(pathAt)) : std::string());
    } else if (line.rfind("Rss:", 0) == 0) {
      rss(std::strtol(line.c_str() + 4, nullptr, 10));
    }
  }
}

}  // namespace

std::set<std::string> mappedFiles() {
  std::set<std::string> files;
  readMappings(
      "/proc/self/maps",
      [&](const std::string& path) {
        if (!path.empty()) files.insert(path);
      },
      [](long) {});
  return files;
}

ResidentMemory residentMemory(const std::set<std::string>& apart) {
  ResidentMemory m;
  long* into = &m.otherKb;
  readMappings(
      "/proc/self/smaps",
      [&](const std::string& path) {
        into = path.empty() ? &m.otherKb : apart.count(path) ? &m.apartKb : &m.fileKb;
      },
      [&](long kb) { *into += kb; });
  return m;
}

}  // namespace hh
