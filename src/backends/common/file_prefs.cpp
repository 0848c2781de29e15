#include "backends/common/file_prefs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/log.h"

namespace hh {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempSuffix = ".tmp-";
constexpr std::string_view kTempPattern = "XXXXXX";
// A log line names at most this many dropped keys.
constexpr size_t kMaxNamedKeys = 10;

bool writeAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 4 of 10 bytes go out, the next call starts at offset 4 with 6
    // left.
    off += size_t(n);
  }
  return true;
}

void syncDir(const fs::path& dir) {
  // A bare file name has an empty parent path, which stands for the current directory. Syncing the
  // directory makes the rename itself durable; failure here is not reported, as the data is
  // already in place.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Unsigned values are tested first because is_number_integer() is true for them too, and reading
// 18446744073709551615 as int64_t would wrap to -1 and pass the range check. Floats, booleans and
// strings give nullopt, even 1.0.
std::optional<int> storedInt(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u <= uint64_t(INT32_MAX)) return int(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i >= INT32_MIN && i <= INT32_MAX) return int(i);
  }
  return std::nullopt;
}

// A value of another type that means a whole number: a switch, or a whole number written as a
// fraction.
std::optional<int> convertedInt(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && d >= double(INT32_MIN) && d <= double(INT32_MAX))
      return int(d);
  }
  return std::nullopt;
}

std::string quotedKey(const std::string& key) {
  return nlohmann::json(key.substr(0, 100))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Keys as they appear in the file, quoted and escaped, and never too many for one line.
std::string keyList(const std::vector<std::string>& keys) {
  std::string out;
  for (size_t i = 0; i < keys.size() && i < kMaxNamedKeys; ++i) {
    if (i) out += ", ";
    out += quotedKey(keys[i]);
  }
  if (keys.size() > kMaxNamedKeys)
    out += " and " + std::to_string(keys.size() - kMaxNamedKeys) + " more";
  return out;
}

// Missing is kept apart from the failures because load() takes it as a normal empty store, while
// the other two get the file moved aside.
enum class ReadResult { Missing, Read, Unreadable, TooLarge };

// Reads a regular file of at most `limit` bytes; a FIFO or device never blocks the game.
ReadResult readSmallFile(const fs::path& file, size_t limit, std::string& out) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the fstat check
  // below can reject it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadResult::Unreadable;
  }
  if (st.st_size > off_t(limit)) {
    ::close(fd);
    return ReadResult::TooLarge;
  }
  out.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    out.append(chunk, size_t(n));
    // The file grew after fstat.
    if (out.size() > limit) {
      ::close(fd);
      return ReadResult::TooLarge;
    }
  }
  ::close(fd);
  return ReadResult::Read;
}

// Writes `values` to `file` atomically: a fresh temporary file in the same directory, flushed to
// disk, renamed over the old one. Says why not, in `error`.
bool writeStore(const fs::path& file, const std::map<std::string, int, std::less<>>& values,
                std::string& error) {
  std::error_code ec;
  const fs::path dir = file.parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) j[k] = v;
  const std::string data = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // A name of our own, created exclusively: a link planted at a fixed name is never followed.
  std::string tmp = file.string() + std::string(kTempSuffix) + std::string(kTempPattern);
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write next to " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  // A write past the file-size limit fails with EFBIG (the game ignores SIGXFSZ).
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    error = "cannot save " + file.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  syncDir(dir);
  return true;
}

}  // namespace

fs::path defaultDataDir() {
  // A variable that is set but empty counts as unset; otherwise the path would become relative.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "honkhaul";
  if (const char* h = std::getenv("HOME"); h && *h)
    return fs::path(h) / ".local" / "share" / "honkhaul";
  return fs::current_path() / ".honkhaul";
}

PrefsFileContent FilePrefs::parse(std::string_view text) {
  PrefsFileContent out;
  if (text.size() > kMaxFileBytes) return out;
  const auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return out;
  out.readable = true;
  for (const auto& [key, value] : j.items()) {
    if (const auto v = storedInt(value)) {
      out.values[key] = *v;
    } else if (const auto c = convertedInt(value)) {
      out.values[key] = *c;
      out.converted.push_back(quotedKey(key) + ": " + value.dump() + " -> " + std::to_string(*c));
    } else {
      out.dropped.push_back(key);
    }
  }
  return out;
}

FilePrefs::FilePrefs(fs::path file) : file_(std::move(file)) {
  lastGood_ = file_;
  lastGood_ += ".lastgood";
  load();
}

FilePrefs::~FilePrefs() {
  flush();
}

void FilePrefs::removeStaleTemporaries() const {
  // Left by a process killed while it wrote; never the file of a running save.
  const fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  for (const fs::path& of : {file_, lastGood_}) {
    const std::string prefix = of.filename().string() + std::string(kTempSuffix);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() == prefix.size() + kTempPattern.size() && name.starts_with(prefix)) {
        std::error_code rm;
        fs::remove(it->path(), rm);
      }
    }
  }
}

std::string FilePrefs::moveAside() {
  std::error_code ec;
  const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  // += extends the file name where /= would add a path component, so the backup stays in the same
  // directory and a plain rename suffices.
  quarantined_ = file_;
  quarantined_ += ".corrupt-" + std::to_string(stamp);
  fs::rename(file_, quarantined_, ec);
  if (!ec) return "moved to " + quarantined_.string();
  quarantined_.clear();
  return "could not be moved aside (" + ec.message() + ")";
}

void FilePrefs::load() {
  removeStaleTemporaries();
  std::string text;
  const ReadResult r = readSmallFile(file_, kMaxFileBytes, text);
  if (r == ReadResult::Missing) return;
  PrefsFileContent content;
  std::string why = "is corrupt";
  if (r == ReadResult::TooLarge)
    why = "is larger than " + std::to_string(kMaxFileBytes) + " bytes";
  else if (r == ReadResult::Unreadable)
    why = "is unreadable";
  else
    content = parse(text);

  if (!content.readable) {
    const std::string where = moveAside();
    if (restoreLastGood(why + "; " + where)) return;
    Log::error("preferences: " + file_.string() + " " + why + "; " + where +
               " and starting with an empty store");
    return;
  }
  values_ = std::move(content.values);
  for (const std::string& c : content.converted)
    Log::info("preferences: " + file_.string() + ": converted " + c);
  if (content.dropped.empty()) {
    if (!content.converted.empty()) {
      dirty_ = true;
      flush();
    }
    // A clean load: its values are the copy a damaged file falls back to.
    if (std::string error; !writeStore(lastGood_, values_, error))
      Log::error("preferences: no last good copy kept: " + error);
    return;
  }
  // Progress in the valid keys outweighs a few bad values; the original stays as a backup.
  const std::string where = moveAside();
  Log::error("preferences: " + file_.string() + " has invalid values for " +
             keyList(content.dropped) + "; they are dropped, the other " +
             std::to_string(values_.size()) + " keys kept, and the original " + where);
  dirty_ = true;
  flush();
}

bool FilePrefs::restoreLastGood(const std::string& why) {
  std::string text;
  if (readSmallFile(lastGood_, kMaxFileBytes, text) != ReadResult::Read) return false;
  PrefsFileContent copy = parse(text);
  if (!copy.readable || !copy.dropped.empty()) return false;
  values_ = std::move(copy.values);
  Log::error("preferences: " + file_.string() + " " + why + "; the last good copy (" +
             std::to_string(values_.size()) + " keys) takes its place");
  dirty_ = true;
  flush();
  return true;
}

bool FilePrefs::save() {
  std::string error;
  if (writeStore(file_, values_, error)) return true;
  if (!failing_) Log::error("preferences: " + error);
  return false;
}

void FilePrefs::flush() {
  if (!dirty_) return;
  const bool saved = save();
  // A failed save is tried again at the next flush.
  dirty_ = !saved;
  // Updated only after save() returns, so the first failure is logged, repeats stay silent, and a
  // success lets the next failure be logged again.
  failing_ = !saved;
}

int FilePrefs::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void FilePrefs::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Storing an equal value leaves the store clean, which spares a disk write at the next flush.
    if (it->second == value) return;
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  dirty_ = true;
}

bool FilePrefs::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void FilePrefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

std::map<std::string, int> FilePrefs::all() const {
  // The returned map has a different comparator type from values_, so it is built from a range.
  return {values_.begin(), values_.end()};
}

}  // namespace hh
