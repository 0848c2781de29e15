/*
 * Writes each log line to stderr, unless echo is off, and copies it to every registered
 * LogCapture. One mutex guards the echo flag, the capture list and the captured lines.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace hh {

namespace {
std::mutex gLogMutex;
bool gEcho = true;
// A function-local static, so a capture created during static initialisation finds the list ready.
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> c;
  return c;
}
}  // namespace

void Log::info(std::string_view text) {
  write(LogLevel::Info, text);
}
void Log::error(std::string_view text) {
  write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gEcho) {
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                 static_cast<int>(text.size()), text.data());
  }
  // Captures get the line even with echo off. add() runs under the lock, so it must not log.
  for (LogCapture* c : captures()) c->add({level, std::string(text)});
}

void Log::setEcho(bool on) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gEcho = on;
}

LogCapture::LogCapture() {
  std::lock_guard<std::mutex> lock(gLogMutex);
  captures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(gLogMutex);
  auto& c = captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<LogLine> LogCapture::take() {
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::vector<LogLine> out = std::move(lines_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  lines_.clear();
  return out;
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard<std::mutex> lock(gLogMutex);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace hh
