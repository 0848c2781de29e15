/*
 * Lets another program play and inspect the game through text lines. runDriver keeps calling
 * DriverPump::step, which takes a line from LineReader, hands it to Driver::handle and writes back
 * one answer line. handle parses the JSON, dispatch finds the handler in the command table, and an
 * exception thrown on the way becomes an error answer. Handlers that act on the game feed it an
 * event and then usually run a frame, so their answer shows the effect. Between commands the
 * driver keeps the last pointer position, the captured log lines and the quit flag, so a press,
 * its moves and its release can be separate commands.
 */
#include "app/driver.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>

#include "app/services.h"
#ifndef __EMSCRIPTEN__
#include "backends/common/desktop_app.h"
#endif
#include "backends/headless/headless_app.h"
#include "engine/input.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/debug_state.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/consent_service.h"
#include "services/local_ads.h"

namespace hh {

namespace {

using json = nlohmann::json;

// A command that cannot run as asked; its message becomes the error answer.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Pointer coordinates beyond this are a mistake, not a place in a scene.
constexpr double kMaxCoordinate = 1e6;

// The cut at 200 bytes keeps error answers short when they echo the sender's text. It may split a
// UTF-8 character, which dump() later replaces instead of throwing.
std::string inQuotes(std::string_view s) {
  return "\"" + std::string(s.substr(0, 200)) + "\"";
}

// Throws instead of falling back to a default, so a handler that reads its arguments before acting
// leaves the game untouched when one is bad. Integers and fractions are both accepted.
double number(const json& c, const char* key) {
  auto it = c.find(key);
  if (it == c.end()) throw CommandError(std::string("missing ") + inQuotes(key));
  if (!it->is_number()) throw CommandError(inQuotes(key) + " must be a number");
  const double v = it->get<double>();
  if (!std::isfinite(v)) throw CommandError(inQuotes(key) + " must be finite");
  return v;
}

// The limit itself is allowed: 1000000 and -1000000 pass, 1000001 throws.
double coordinate(const json& c, const char* key) {
  const double v = number(c, key);
  if (std::abs(v) > kMaxCoordinate) throw CommandError(inQuotes(key) + " is out of range");
  return v;
}

// The reference points into the command, so it is valid only while that JSON object lives. The one
// parsed in handle() outlives the handler it is passed to.
const std::string& text(const json& c, const char* key) {
  auto it = c.find(key);
  if (it == c.end()) throw CommandError(std::string("missing ") + inQuotes(key));
  if (!it->is_string()) throw CommandError(inQuotes(key) + " must be a string");
  return it->get_ref<const std::string&>();
}

// Only JSON true and false count; 1 or "true" is refused rather than converted.
bool flag(const json& c, const char* key) {
  auto it = c.find(key);
  if (it == c.end()) throw CommandError(std::string("missing ") + inQuotes(key));
  if (!it->is_boolean()) throw CommandError(inQuotes(key) + " must be true or false");
  return it->get<bool>();
}

json vec3(Vec3 v) {
  return json::array({v.x, v.y, v.z});
}

// A string with a slash is compared with full paths, one without with bare names. The first active
// match wins, and the first inactive one is returned only if no active one exists: with an
// inactive "Door" listed before an active "Door", the active one is returned. Null means no match.
GameObject* findTarget(Engine& e, std::string_view nameOrPath) {
  GameObject* inactive = nullptr;
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  for (GameObject* o : e.world().allObjects()) {
    if (o->destroyed()) continue;
    if (isPath ? o->path() != nameOrPath : o->name() != nameOrPath) continue;
    if (o->activeInHierarchy()) return o;
    if (!inactive) inactive = o;
  }
  return inactive;
}

// A reader has to tell null from absent here: "alpha", "layer", "order" and "collider" are null
// when the object lacks the component, while "drawn", "rect" and "audio" are left out altogether.
json describe(GameObject* o) {
  json d;
  d["path"] = o->path();
  d["name"] = o->name();
  d["tag"] = o->tag();
  d["active"] = o->activeInHierarchy();
  d["position"] = vec3(o->position());
  d["rotation"] = o->rotation();
  d["scale"] = vec3(o->lossyScale());
  const SpriteRenderer* sr = o->getComponent<SpriteRenderer>();
  d["alpha"] = sr ? json(sr->tint.a) : json(nullptr);
  d["layer"] = sr ? json(sr->sortingLayer) : json(nullptr);
  d["order"] = sr ? json(sr->sortingOrder) : json(nullptr);
  // "drawn" appears only if the renderer is enabled, the object is active and a sprite is set, so
  // its absence tells a reader that this renderer shows nothing.
  if (sr && sr->enabled() && o->activeInHierarchy() && !sr->sprite.empty()) {
    const Rect b = sr->worldBounds();
    d["drawn"] = json::array({b.minX, b.minY, b.maxX, b.maxY});
  }
  if (const Collider2D* c = o->getComponent<Collider2D>()) {
    const Rect b = c->bounds();
    d["collider"] = {{"enabled", c->enabled()},
                     {"trigger", c->isTrigger},
                     {"bounds", json::array({b.minX, b.minY, b.maxX, b.maxY})}};
  } else {
    d["collider"] = nullptr;
  }
  // The image's alpha fills the field only where there is no sprite renderer; with both components
  // the sprite's value stays.
  if (const UIImage* img = o->getComponent<UIImage>(); img && !sr) d["alpha"] = img->tint.a;
  if (const UIRect* r = o->getComponent<UIRect>()) {
    const Rect s = r->screenRect();
    d["rect"] = json::array({s.minX, s.minY, s.maxX, s.maxY});
  }
  if (const AudioSource* a = o->getComponent<AudioSource>()) {
    d["audio"] = {
        {"clip", a->clip}, {"playing", a->isPlaying()}, {"volume", a->volume}, {"loop", a->loop}};
  }
  json comps = json::array();
  for (auto& c : o->components()) comps.push_back(c->typeName());
  d["components"] = std::move(comps);
  return d;
}

// An indent of -1 puts everything on one line, and newlines inside strings are escaped, which the
// one-answer-per-line protocol depends on. Invalid UTF-8 is replaced because handle() calls this
// outside its try block, where a throw would escape.
std::string dump(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// A frame length of zero or less falls back to a sixtieth of a second; drag() divides by dt_, so
// it must stay positive.
Driver::Driver(Engine& engine, double frameSeconds)
    : engine_(engine),
      dt_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0),
      alive_(std::make_shared<bool>(true)) {
  // The engine keeps the callback and may outlive the driver. The weak pointer lets the callback
  // notice that before it touches `this`.
  std::weak_ptr<bool> alive = alive_;
  // Long advances log as they go; keep only the newest lines so memory stays bounded.
  engine_.onFrameEnd([this, alive] {
    if (alive.lock()) drainLog();
  });
}

Driver::~Driver() {
  // This runs before the members are destroyed, so a frame that ends later finds the pointer
  // expired and leaves the log members alone.
  alive_.reset();
}

// No "id" can be echoed, since the line that held it was dropped unparsed.
std::string Driver::overlong() const {
  return dump({{"error", "line longer than " + std::to_string(kMaxLine) + " bytes"}});
}

// The id is taken before the command runs, so a failed command still carries it:
// {"id":7,"cmd":"nope"} is answered with an "error" and "id" 7. A line that does not parse is
// answered without one.
std::string Driver::handle(std::string_view line) {
  json answer;
  json id;
  try {
    // The JSON reader would take a NUL byte for the end of the line and run what came before.
    if (line.find('\0') != std::string_view::npos) throw CommandError("a NUL byte in the line");
    // The last argument turns parse exceptions off; bad input comes back as a discarded value,
    // which gets a short message of its own.
    json cmd = json::parse(line.begin(), line.end(), nullptr, false);
    if (cmd.is_discarded()) throw CommandError("malformed JSON");
    if (!cmd.is_object()) throw CommandError("a command must be a JSON object");
    if (auto it = cmd.find("id"); it != cmd.end()) {
      // Only a plain value is echoed: a nested one could be too deep to write back.
      if (it->is_structured()) throw CommandError("\"id\" must be a string, number or boolean");
      id = *it;
    }
    answer = dispatch(cmd);
    // This needs the handler to have returned a JSON object; setting a key on an array or a string
    // throws.
    answer["ok"] = true;
  } catch (const std::exception& e) {
    // Replaces whatever the handler had built, so an error answer never has "ok".
    answer = json{{"error", e.what()}};
  }
  // An id of null counts as no id and is not echoed.
  if (!id.is_null()) answer["id"] = id;
  drainLog();
  return dump(answer);
}

// Both limits are inclusive, so 0 and 3600 are accepted. They are checked before the engine moves,
// and a refused command costs no game time.
Driver::json Driver::advance(const json& cmd) {
  const double s = number(cmd, "seconds");
  if (s < 0) throw CommandError("\"seconds\" must not be negative");
  if (s > kMaxAdvance)
    throw CommandError("\"seconds\" is over " + std::to_string(int(kMaxAdvance)));
  engine_.advance(s, dt_);
  return {{"time", engine_.time().time}, {"unscaledTime", engine_.time().unscaledTime}};
}

// Only sets a flag. The pump looks at it after writing the answer, so the sender still hears back
// from "quit".
Driver::json Driver::quit(const json&) {
  quit_ = true;
  return json::object();
}

// Every command the driver answers; docs/automation.md has a section for each.
const std::vector<Driver::Command>& Driver::commands() {
  // Built on the first call and shared by dispatch() and commandNames(), so a command added here
  // is both runnable and listed. The lambdas adapt handlers that take no arguments to the common
  // signature.
  static const std::vector<Command> table = {
      {"advance", &Driver::advance},
      {"state", [](Driver& d, const json&) { return d.state(); }},
      {"objects", &Driver::objects},
      {"press", &Driver::press},
      {"move", &Driver::move},
      {"release", &Driver::release},
      {"tap", &Driver::tap},
      {"click", &Driver::click},
      {"ad", &Driver::ad},
      {"consent", &Driver::consent},
      {"screenshot", &Driver::screenshot},
      {"drag", &Driver::drag},
      {"load", &Driver::load},
      {"app", &Driver::app},
      {"network", &Driver::network},
      {"clock", &Driver::clock},
      {"prefs", [](Driver& d, const json&) { return d.prefs(); }},
      {"log", [](Driver& d, const json&) { return d.log(); }},
      {"set", &Driver::set},
      {"quit", &Driver::quit},
  };
  return table;
}

std::vector<std::string> Driver::commandNames() {
  std::vector<std::string> names;
  for (const Command& c : commands()) names.emplace_back(c.name);
  return names;
}

// Names must match exactly, including case. A missing or non-string "cmd" throws in text() before
// the table is searched.
Driver::json Driver::dispatch(const json& cmd) {
  const std::string& name = text(cmd, "cmd");
  for (const Command& c : commands())
    if (name == c.name) return c.run(*this, cmd);
  throw CommandError("unknown command " + inQuotes(name));
}

// Each frame gets the fixed dt_ instead of measured time, so the same commands step the game by
// the same amounts however fast they arrive.
void Driver::frame() {
  engine_.frame(dt_);
}

// Beyond kMaxLogLines the oldest line goes and is counted: 10003 lines since the last "log"
// command leave the newest 10000 and dropped_ at 3.
void Driver::drainLog() {
  for (LogLine& l : capture_.take()) {
    lines_.push_back(std::move(l));
    if (lines_.size() > kMaxLogLines) {
      lines_.pop_front();
      ++dropped_;
    }
  }
}

// Never returns null; an unknown name throws. The object may be inactive, and a later frame may
// destroy it, so callers take what they need from it before running one.
GameObject* Driver::target(const json& cmd, const char* key) {
  const std::string& name = text(cmd, key);
  GameObject* o = findTarget(engine_, name);
  if (!o) throw CommandError("no object " + inQuotes(name));
  return o;
}

Vec2 Driver::screenPointOfWorld(Vec2 world) {
  Camera* cam = Camera::main();
  if (!cam) throw CommandError("the scene has no main camera");
  return cam->worldToScreen(world);
}

// A UI rectangle is already in screen space and skips the camera, so a UI object can be tapped in
// a scene without a main camera. The other two cases convert a world point and throw there.
Vec2 Driver::screenPointOf(GameObject* o) {
  if (const UIRect* r = o->getComponent<UIRect>()) return r->screenRect().center();
  if (const Collider2D* c = o->getComponent<Collider2D>())
    return screenPointOfWorld(c->bounds().center());
  return screenPointOfWorld(o->position().xy());
}

// Reads what the input system holds at this moment, so the place of the call matters: after the
// frame for a press, before the Up event for a release.
Driver::json Driver::pressReport() {
  InputSystem* in = InputSystem::current();
  GameObject* world = in ? in->pressedObject() : nullptr;
  GameObject* ui = in ? in->pressedUI() : nullptr;
  return {{"pressed", world ? json(world->path()) : json(nullptr)},
          {"pressedUI", ui ? json(ui->path()) : json(nullptr)}};
}

Driver::json Driver::state() {
  const int scene = engine_.activeScene();
  json game;
  // A failing snapshot is rethrown with a prefix so that the answer says which part of the command
  // failed.
  try {
    game = DebugState::snapshot();
  } catch (const std::exception& e) {
    throw CommandError(std::string("game state failed: ") + e.what());
  }
  json input = nullptr;
  if (const InputSystem* in = engine_.subsystem<InputSystem>())
    input = {{"presses", in->presses()}, {"lastPress", in->lastPressPath()}};
  return {{"scene", scene},
          {"sceneName", Scenes::activeName()},
          {"time", engine_.time().time},
          {"unscaledTime", engine_.time().unscaledTime},
          {"frame", engine_.time().frame},
          {"timeScale", engine_.time().scale},
          {"quitRequested", App::quitRequested()},
          {"input", input},
          {"game", std::move(game)}};
}

// The filters given must all match, and one left out matches everything. Unlike target(), this
// returns every match, active or not, and finding none gives an empty list instead of an error.
Driver::json Driver::objects(const json& cmd) {
  const std::string* name = cmd.contains("name") ? &text(cmd, "name") : nullptr;
  const std::string* path = cmd.contains("path") ? &text(cmd, "path") : nullptr;
  const std::string* tag = cmd.contains("tag") ? &text(cmd, "tag") : nullptr;
  const std::string* comp = cmd.contains("component") ? &text(cmd, "component") : nullptr;
  const bool hasActive = cmd.contains("active");
  // flag() is reached only when the key is present, so leaving "active" out lists both kinds while
  // false lists only the inactive ones.
  const bool active = hasActive && flag(cmd, "active");
  json list = json::array();
  for (GameObject* o : engine_.world().allObjects()) {
    if (o->destroyed()) continue;
    if (name && o->name() != *name) continue;
    if (tag && o->tag() != *tag) continue;
    if (hasActive && o->activeInHierarchy() != active) continue;
    if (path && o->path() != *path) continue;
    if (comp) {
      bool found = false;
      for (auto& c : o->components()) found = found || c->typeName() == *comp;
      if (!found) continue;
    }
    list.push_back(describe(o));
  }
  return {{"objects", std::move(list)}};
}

// Takes world coordinates and leaves the pointer down. The frame lets the game react before the
// report is made.
Driver::json Driver::press(const json& cmd) {
  InputSystem* in = InputSystem::current();
  if (!in) throw CommandError("no input system");
  const Vec2 at = screenPointOfWorld({float(coordinate(cmd, "x")), float(coordinate(cmd, "y"))});
  engine_.pointerEvent(PointerPhase::Down, at);
  pointer_ = at;
  frame();
  return pressReport();
}

Driver::json Driver::move(const json& cmd) {
  InputSystem* in = InputSystem::current();
  if (!in) throw CommandError("no input system");
  const Vec2 at = screenPointOfWorld({float(coordinate(cmd, "x")), float(coordinate(cmd, "y"))});
  engine_.pointerEvent(PointerPhase::Move, at);
  // Remembered so that a release without coordinates happens where the pointer was last moved.
  pointer_ = at;
  frame();
  return pressReport();
}

Driver::json Driver::release(const json& cmd) {
  InputSystem* in = InputSystem::current();
  if (!in) throw CommandError("no input system");
  // Giving one coordinate demands the other, because coordinate() throws on a missing key. With
  // neither, the last pointer position is used.
  if (cmd.contains("x") || cmd.contains("y"))
    pointer_ = screenPointOfWorld({float(coordinate(cmd, "x")), float(coordinate(cmd, "y"))});
  // Taken before the Up event, so it names what was held until now.
  json report = pressReport();
  engine_.pointerEvent(PointerPhase::Up, pointer_);
  frame();
  return {{"released", report["pressed"]}, {"releasedUI", report["pressedUI"]}};
}

// Down and Up fall in separate frames, so the game sees a held press in between, and the report is
// made at that point. The screen point is worked out once; an object that moves or vanishes during
// the first frame does not change where the pointer comes up.
Driver::json Driver::tap(const json& cmd) {
  InputSystem* in = InputSystem::current();
  if (!in) throw CommandError("no input system");
  const Vec2 at = screenPointOf(target(cmd, "object"));
  engine_.pointerEvent(PointerPhase::Down, at);
  pointer_ = at;
  frame();
  json report = pressReport();
  engine_.pointerEvent(PointerPhase::Up, at);
  frame();
  return report;
}

// Calls the button directly, without pointer events or a main camera. target() can return an
// inactive object, hence the checks for active, enabled and interactable before the click.
Driver::json Driver::click(const json& cmd) {
  GameObject* o = target(cmd, "button");
  UIButton* b = o->getComponent<UIButton>();
  if (!b) throw CommandError(inQuotes(o->path()) + " has no UIButton");
  if (!o->activeInHierarchy() || !b->enabled())
    throw CommandError(inQuotes(o->path()) + " is not active");
  if (!b->interactable) throw CommandError(inQuotes(o->path()) + " is not interactable");
  // The frame may destroy the button (a scene load, a closed panel): name it while it lives.
  json answer{{"clicked", o->path()}};
  b->click();
  frame();
  return answer;
}

// Both ends are resolved and the duration is checked before the pointer goes down, so a bad
// argument cannot leave a drag half done. The whole gesture takes one frame for the press, one for
// each step and one for the release.
Driver::json Driver::drag(const json& cmd) {
  InputSystem* in = InputSystem::current();
  if (!in) throw CommandError("no input system");
  const Vec2 from = screenPointOf(target(cmd, "object"));
  auto to_ = cmd.find("to");
  if (to_ == cmd.end()) throw CommandError("missing \"to\"");
  Vec2 to;
  if (to_->is_string()) {
    to = screenPointOf(target(cmd, "to"));
  } else if (to_->is_array() && to_->size() == 2 && (*to_)[0].is_number() &&
             (*to_)[1].is_number()) {
    // Wrapping the pair in an object lets coordinate() apply the same range check and error
    // messages as for "x" and "y" elsewhere.
    const json point{{"x", (*to_)[0]}, {"y", (*to_)[1]}};
    to = screenPointOfWorld({float(coordinate(point, "x")), float(coordinate(point, "y"))});
  } else {
    throw CommandError("\"to\" must be an object name or path, or [x, y]");
  }
  double seconds = 0.5;
  if (cmd.contains("seconds")) {
    seconds = number(cmd, "seconds");
    if (seconds < 0) throw CommandError("\"seconds\" must not be negative");
    if (seconds > kMaxAdvance)
      throw CommandError("\"seconds\" is over " + std::to_string(int(kMaxAdvance)));
  }
  // The small subtraction stops rounding noise from adding a step: half a second at 1/60 gives 30
  // steps even if the division yields slightly more than 30. The minimum of 1 means that a drag of
  // 0 seconds still makes one move.
  const long steps = std::max(1L, long(std::ceil(seconds / dt_ - 1e-6)));
  in->pointerDown(from);
  pointer_ = from;
  frame();
  // Made after the press frame and before the first move, so the answer names what was picked up,
  // not what lies at the end.
  json report = pressReport();
  for (long i = 1; i <= steps; ++i) {
    // Runs from 1/steps to exactly 1: with 30 steps, i = 15 is halfway and i = 30 is the end
    // point.
    const float t = float(double(i) / double(steps));
    pointer_ = from + (to - from) * t;
    in->pointerMove(pointer_);
    frame();
  }
  in->pointerUp(to);
  frame();
  return report;
}

Driver::json Driver::load(const json& cmd) {
  auto it = cmd.find("scene");
  if (it == cmd.end()) throw CommandError("missing \"scene\"");
  const auto& list = engine_.buildList();
  int index = -1;
  if (it->is_string()) {
    // The search does not stop at a match, so if two scenes share a name the later one is loaded.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == it->get_ref<const std::string&>()) index = int(i);
    if (index < 0) throw CommandError("no scene named " + inQuotes(it->get<std::string>()));
  } else {
    const double d = number(cmd, "scene");
    // The index must be whole and within the build list: 1.0 is accepted, 1.5 and -1 are not. The
    // checks come before the cast to int.
    if (d != std::floor(d) || d < 0 || d >= double(list.size()))
      throw CommandError("no scene at that build index (there are " + std::to_string(list.size()) +
                         ")");
    index = int(d);
  }
  engine_.requestLoad(index);
  // A frame runs on the request before the answer reads the active scene.
  frame();
  return {{"scene", engine_.activeScene()}, {"sceneName", Scenes::activeName()}};
}

// Only "back" runs a frame; the other events are passed to the engine and answered at once.
Driver::json Driver::app(const json& cmd) {
  const std::string& event = text(cmd, "event");
  if (event == "pause")
    engine_.appPause(true);
  else if (event == "resume")
    engine_.appPause(false);
  else if (event == "focus")
    engine_.appFocus(true);
  else if (event == "blur")
    engine_.appFocus(false);
  else if (event == "back")
    back();
  else
    throw CommandError("\"event\" must be pause, resume, focus, blur or back");
  return json::object();
}

void Driver::back() {
  // The game sees the key in a frame, as it does a press.
  engine_.backKey();
  frame();
}

Driver::json Driver::network(const json& cmd) {
  const bool online = flag(cmd, "online");
  AppServices& s = App::services();
  // The installed service decides which override applies. The desktop branch is compiled out for
  // Emscripten, where its header is not included either.
  if (auto* h = dynamic_cast<HeadlessAppServices*>(&s)) h->setReachable(online);
#ifndef __EMSCRIPTEN__
  else if (auto* d = dynamic_cast<DesktopAppServices*>(&s))
    d->overrideReachable(online);
#endif
  else
    throw CommandError("these app services cannot change the network");
  // Asks the app services again instead of echoing the request, so the answer shows what the game
  // will see.
  return {{"online", App::internetReachable()}};
}

// Without "set" this only reads the clock. The text is parsed before a new clock is installed, so
// a malformed time leaves the current one running.
Driver::json Driver::clock(const json& cmd) {
  if (cmd.contains("set")) {
    std::int64_t at = 0;
    if (!LocalClock::parse(text(cmd, "set"), at))
      throw CommandError("\"set\" must be a local time such as \"2027-01-04T09:00:00\"");
    LocalClock::install(makeVirtualCalendar(at));
  }
  return {{"local", LocalClock::format(LocalClock::localSeconds())}, {"day", LocalClock::today()}};
}

Driver::json Driver::prefs() {
  // Starting from an object makes empty preferences come out as {} and not null.
  json p = json::object();
  for (auto& [k, v] : engine_.prefs().all()) p[k] = v;
  return {{"prefs", std::move(p)}};
}

// Reading consumes: the next "log" starts with newer lines, and "dropped" counts only those lost
// since the last one. Draining first brings in lines that are still in the capture.
Driver::json Driver::log() {
  drainLog();
  json lines = json::array();
  // Only the error level is told apart; other levels are reported as "info".
  for (const LogLine& l : lines_)
    lines.push_back({{"level", l.level == LogLevel::Error ? "error" : "info"}, {"text", l.text}});
  json out{{"lines", std::move(lines)}, {"dropped", dropped_}};
  lines_.clear();
  dropped_ = 0;
  return out;
}

Driver::json Driver::set(const json& cmd) {
  const std::string& field = text(cmd, "field");
  auto it = cmd.find("value");
  if (it == cmd.end()) throw CommandError("missing \"value\"");
  // The value is passed on with whatever JSON type it has; DebugState decides whether the field
  // takes it, and a refusal becomes the error.
  if (!DebugState::set(field, *it)) throw CommandError("no game state takes " + inQuotes(field));
  return json::object();
}

// ---- line reader ----

bool LineReader::takeLine(std::string& line, Result& result) {
  // Works only on bytes already buffered and returns false when more are needed. Exactly one line
  // is removed per call; whatever follows its newline stays for the next.
  const size_t nl = buf_.find('\n');
  if (nl == std::string::npos) {
    if (discarding_ || buf_.size() > max_) {
      // Keep nothing of an overlong line; its end is still to come.
      buf_.clear();
      // Remembers across reads that the start of this line is gone, so its tail is not mistaken
      // for a command of its own.
      discarding_ = true;
    }
    return false;
  }
  // A line of exactly max_ bytes still passes. A trailing "\r" counts towards the length, since it
  // is removed only afterwards.
  if (discarding_ || nl > max_) {
    discarding_ = false;
    buf_.erase(0, nl + 1);
    result = Result::TooLong;
    return true;
  }
  line.assign(buf_, 0, nl);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  buf_.erase(0, nl + 1);
  result = Result::Line;
  return true;
}

// Buffered lines are handed out before waiting, so when "a\nb\n" arrives in one read the first
// call returns "a" and the second returns "b" without polling.
LineReader::Result LineReader::next(std::string& line, int timeoutMs) {
  Result r;
  for (;;) {
    if (takeLine(line, r)) return r;
    // At end of input, text without a final newline still counts as a last line. An unfinished
    // overlong line is reported once as TooLong, and the call after that returns End.
    if (eof_) {
      if (discarding_) {
        discarding_ = false;
        return Result::TooLong;
      }
      if (buf_.empty()) return Result::End;
      line = std::move(buf_);
      buf_.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return Result::Line;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Result::Timeout;
    char chunk[65536];
    // takeLine() has just found no newline and at most max_ bytes, so the buffer can exceed the
    // limit by no more than one chunk before it is checked again.
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // A read error other than the two retried above ends the input like a real end of file.
      // Looping once more lets the branch above deliver what is left in the buffer.
      eof_ = true;
      continue;
    }
    buf_.append(chunk, size_t(n));
  }
}

// ---- loop ----

namespace {

// Takes a copy so that it can append the newline, which the answers lack. write() may accept only
// part of the data, so the loop goes on from where it stopped; false means that the answer did not
// go out whole.
bool writeAll(int fd, std::string s) {
  s.push_back('\n');
  const char* p = s.data();
  size_t left = s.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

}  // namespace

// The signal setting applies to the whole process and stays after the pump is gone. With it,
// writing to a closed pipe returns an error, which step() turns into the end of the run.
DriverPump::DriverPump(Engine& engine, int in, int out) : driver_(engine), reader_(in), out_(out) {
  ::signal(SIGPIPE, SIG_IGN);
}

// Only the first read waits for the given time; after that the loop takes what has already arrived
// and returns. Once done_ is set, later calls return false without reading.
bool DriverPump::step(int timeoutMs) {
  std::string line;
  while (!done_) {
    const LineReader::Result r = reader_.next(line, timeoutMs);
    if (r == LineReader::Result::Timeout) break;
    if (r == LineReader::Result::End) {
      done_ = true;
      break;
    }
    // An overlong line gets an answer too, so answers match lines one to one and in order.
    const std::string answer =
        r == LineReader::Result::TooLong ? driver_.overlong() : driver_.handle(line);
    // The write comes first in the condition, so the answer to "quit" is sent before the pump
    // stops.
    if (!writeAll(out_, answer) || driver_.quitRequested()) done_ = true;
    // Later lines are taken only if they are already here.
    timeoutMs = 0;
  }
  return !done_;
}

// step(-1) sleeps until input arrives, so the loop does not spin. The status is 0 however the run
// ends, including when the answers can no longer be written.
int runDriver(Engine& engine, int in, int out) {
  DriverPump pump(engine, in, out);
  while (pump.step(-1)) {
  }
  return 0;
}

}  // namespace hh

namespace hh {

// The open full-screen ad and the ad services; "close" is a viewer's tap on the close button.
Driver::json Driver::ad(const json& cmd) {
  // Without an "action" the command only reports. Closing and tapping run a frame first, so the
  // description shows the game's reaction to them.
  LocalAdNetwork* net = LocalAdNetwork::active();
  if (!net) throw CommandError("the installed ad network is not the local one");
  const std::string action = cmd.contains("action") ? text(cmd, "action") : "state";
  if (action == "close") {
    std::string err;
    if (!net->closeOpenAd(err)) throw CommandError(err);
    frame();
  } else if (action == "tap") {
    // These are screen coordinates passed on as given, unlike those of press(), which are world
    // coordinates converted by the camera. Down and Up are both sent before the one frame.
    const Vec2 at{float(coordinate(cmd, "x")), float(coordinate(cmd, "y"))};
    engine_.pointerEvent(PointerPhase::Down, at);
    engine_.pointerEvent(PointerPhase::Up, at);
    frame();
  } else if (action == "closeInspector") {
    net->closeInspector();
  } else if (action != "state") {
    throw CommandError("\"action\" must be state, close, tap or closeInspector");
  }
  return describeAdServices();
}

// The consent step: its state, a parent's answer on the form, or a reset of the stored answer.
Driver::json Driver::consent(const json& cmd) {
  LocalConsentService* c = LocalConsentService::active();
  if (!c) throw CommandError("the installed consent service is not the local one");
  const std::string action = cmd.contains("action") ? text(cmd, "action") : "state";
  if (action == "answer") {
    std::string err;
    // flag() throws on a missing "allow" before the form is touched. If the service refuses the
    // answer, its own message becomes the error and no frame runs.
    if (!c->answerForm(flag(cmd, "allow"), err)) throw CommandError(err);
    frame();
  } else if (action == "reset") {
    c->reset();
  } else if (action != "state") {
    throw CommandError("\"action\" must be state, answer or reset");
  }
  return c->describe();
}

// Draws the current frame into a PNG file; only with a window.
Driver::json Driver::screenshot(const json& cmd) {
  const std::string& file = text(cmd, "file");
  if (file.empty()) throw CommandError("\"file\" must name a file");
  // The handler is tested before it is called, so a run without a window gets a plain error
  // answer.
  if (!engine_.screenshotHandler) throw CommandError("no window to take a screenshot of");
  if (!engine_.screenshotHandler(file)) throw CommandError("cannot write " + file);
  return {{"file", file}};
}

}  // namespace hh
