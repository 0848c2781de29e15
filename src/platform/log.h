#pragma once
// The engine log: informational and error lines. They go to stderr and to any capture.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

struct Log {
  static void info(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);
  // Silence stderr output (the driver and tests read captures instead).
  static void setEcho(bool on);
};

// Collects every line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  // Lines since the last take.
  std::vector<LogLine> take();
  bool contains(std::string_view text) const;
  void add(LogLine line) { lines_.push_back(std::move(line)); }

 private:
  std::vector<LogLine> lines_;
};

}  // namespace hh
