#pragma once
// The automation driver: one JSON command per line in, one JSON answer per line out. The driver
// is fed a line at a time between frames, so the headless loop and a window's loop can both use
// it; it runs the frames a command needs itself. The protocol is described in docs/automation.md.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/math.h"

namespace hh {

class GameObject;

class Driver {
 public:
  static constexpr size_t kMaxLine = 1 << 20;
  static constexpr double kMaxAdvance = 3600;
  static constexpr size_t kMaxLogLines = 10000;

  explicit Driver(Engine& engine, double frameSeconds = 1.0 / 60.0);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Answers one line (without its newline); the answer has no newline either.
  std::string handle(std::string_view line);
  // The answer to a line longer than kMaxLine, which the reader dropped.
  std::string overlong() const;
  // Set once a "quit" command has been answered.
  bool quitRequested() const { return quit_; }
  // The names of every command the driver answers.
  static std::vector<std::string> commandNames();

 private:
  using json = nlohmann::json;
  struct Command {
    const char* name;
    std::function<json(Driver&, const json&)> run;
  };
  static const std::vector<Command>& commands();
  json dispatch(const json& cmd);
  json advance(const json& cmd);
  json quit(const json& cmd);
  json state();
  json objects(const json& cmd);
  json press(const json& cmd);
  json move(const json& cmd);
  json release(const json& cmd);
  json tap(const json& cmd);
  json click(const json& cmd);
  json ad(const json& cmd);
  json consent(const json& cmd);
  json screenshot(const json& cmd);
  json drag(const json& cmd);
  json load(const json& cmd);
  json app(const json& cmd);
  void back();
  json network(const json& cmd);
  json clock(const json& cmd);
  json prefs();
  json log();
  json set(const json& cmd);

  void frame();
  void drainLog();
  GameObject* target(const json& cmd, const char* key);
  // Screen point of an object: its UI rectangle's centre, else its collider's, else its position.
  Vec2 screenPointOf(GameObject* o);
  Vec2 screenPointOfWorld(Vec2 world);
  json pressReport();

  Engine& engine_;
  double dt_;
  bool quit_ = false;
  Vec2 pointer_{0, 0};
  LogCapture capture_;
  std::deque<LogLine> lines_;
  size_t dropped_ = 0;
  std::shared_ptr<bool> alive_;
};

// Reads lines from a file descriptor without ever holding more than about `maxLine` bytes.
class LineReader {
 public:
  enum class Result { Line, TooLong, End, Timeout };
  explicit LineReader(int fd, size_t maxLine = Driver::kMaxLine) : fd_(fd), max_(maxLine) {}
  // Waits up to `timeoutMs` (-1: without limit) for a whole line; a trailing "\r" is dropped.
  Result next(std::string& line, int timeoutMs = -1);

 private:
  bool takeLine(std::string& line, Result& result);

  int fd_;
  size_t max_;
  std::string buf_;
  bool discarding_ = false;
  bool eof_ = false;
};

// The driver on file descriptors. A window's loop calls step(0) once a frame, between frames;
// the headless loop blocks in step(-1).
class DriverPump {
 public:
  // Ignores SIGPIPE: a reader that goes away ends the driver quietly instead of the process.
  DriverPump(Engine& engine, int in, int out);
  // Answers the lines that arrive within `timeoutMs` (-1: waits for one); false once input has
  // ended, "quit" was answered or the answers can no longer be written.
  bool step(int timeoutMs);
  bool done() const { return done_; }

 private:
  Driver driver_;
  LineReader reader_;
  int out_;
  bool done_ = false;
};

// Runs the driver over `in` and `out` until end of input or "quit"; returns the exit status.
int runDriver(Engine& engine, int in, int out);

}  // namespace hh
