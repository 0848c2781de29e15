#include "backends/common/file_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"

namespace hh {

namespace fs = std::filesystem;

namespace {
bool writeAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += size_t(n);
  }
  return true;
}

void syncDir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

fs::path defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "honkhaul";
  if (const char* h = std::getenv("HOME"); h && *h)
    return fs::path(h) / ".local" / "share" / "honkhaul";
  return fs::current_path() / ".honkhaul";
}

FilePrefs::FilePrefs(fs::path file) : file_(std::move(file)) {
  load();
}

void FilePrefs::load() {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buf;
  bool ok = false;
  if (in) {
    buf << in.rdbuf();
    try {
      auto j = nlohmann::json::parse(buf.str());
      if (j.is_object()) {
        ok = true;
        for (auto& [k, v] : j.items()) {
          if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN &&
              v.get<int64_t>() <= INT32_MAX) {
            values_[k] = int(v.get<int64_t>());
          } else {
            ok = false;
            break;
          }
        }
      }
    } catch (const nlohmann::json::exception&) {
      ok = false;
    }
  }
  if (ok) return;
  values_.clear();
  const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  quarantined_ = file_;
  quarantined_ += ".corrupt-" + std::to_string(stamp);
  fs::rename(file_, quarantined_, ec);
  if (ec) {
    Log::error("preferences: " + file_.string() + " is unreadable and could not be moved aside (" +
               ec.message() + "); starting with an empty store");
    quarantined_.clear();
  } else {
    Log::error("preferences: " + file_.string() + " is corrupt; moved to " + quarantined_.string() +
               " and starting with an empty store");
  }
}

bool FilePrefs::save() const {
  std::error_code ec;
  const fs::path dir = file_.parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string data = j.dump(1) + "\n";
  fs::path tmp = file_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::error("preferences: cannot write " + tmp.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), file_.c_str()) != 0) {
    Log::error("preferences: cannot save " + file_.string() + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  syncDir(dir);
  return true;
}

int FilePrefs::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void FilePrefs::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[std::string(key)] = value;
  save();
}

bool FilePrefs::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void FilePrefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  save();
}

std::map<std::string, int> FilePrefs::all() const {
  return {values_.begin(), values_.end()};
}

}  // namespace hh
