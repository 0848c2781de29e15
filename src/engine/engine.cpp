/*
 * Runs the frame loop and stands behind the static time, random, preference and scene calls, which
 * act on the current engine and fall back to plain defaults without one. A frame ticks the
 * overlays and, unless one of them blocks the game, goes through starts, fixed steps, updates, due
 * calls, tweens and late updates. Scene requests only store an index; the load happens at the end
 * of the frame, after destroyed objects are flushed, so components are not torn down in the middle
 * of their own callbacks.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/subsystems.h"
#include "engine/tween_manager.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

namespace hh {

namespace {
// The engine constructed last. Each one remembers its predecessor and restores it when destroyed,
// so engines must go in the reverse order of their creation.
Engine* gEngine = nullptr;
// Due times are sums of frame times; this absorbs their rounding so a 0.1 s call fires on the
// sixth 1/60 s frame, not the seventh.
constexpr double kTimeSlack = 1e-6;
// Bounds the work of one frame, so slow fixed steps cannot pile up ever more steps.
constexpr int kMaxFixedSteps = 17;
}  // namespace

// ---- random ----

void Rng::seed_(uint64_t s) {
  // Spreads one seed over the whole state. The counter moves before each mix and the mix is
  // one-to-one, so at most one word can be zero; an all-zero state would make next() return 0
  // forever.
  for (auto& v : s_) {
    s += 0x9E3779B97F4A7C15ull;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    v = z ^ (z >> 31);
  }
}

uint64_t Rng::next() {
  auto rotl = [](uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  // Taken before s_[1] changes; the xors below also depend on their order, and altering it would
  // change every seeded sequence.
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

void Random::seed(uint64_t s) {
  if (gEngine) gEngine->rng().seed_(s);
}

int Random::range(int min, int max) {
  if (max <= min || !gEngine) return min;
  // Widened first, because the distance between two ints may not fit in an int. `max` is excluded:
  // range(1, 4) has span 3 and gives 1, 2 or 3.
  const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  return static_cast<int>(int64_t(min) + int64_t(gEngine->rng().next() % span));
}

float Random::range(float min, float max) {
  return min + (max - min) * value();
}

float Random::value() {
  if (!gEngine) return 0;
  // The top 24 bits divided by their largest value, so both 0 and 1 can come out, and the float
  // range() can return its `max`.
  return static_cast<float>(double(gEngine->rng().next() >> 40) / double((1u << 24) - 1));
}

// ---- time ----

float Time::deltaTime() {
  if (!gEngine) return 0;
  auto& t = gEngine->time();
  // Inside a fixed step callers get the fixed step, so the same call suits both kinds of update.
  return t.inFixed ? t.fixedDelta : t.delta;
}
float Time::unscaledDeltaTime() {
  return gEngine ? gEngine->time().unscaledDelta : 0;
}
float Time::fixedDeltaTime() {
  return gEngine ? gEngine->time().fixedDelta : 0.02f;
}
float Time::timeScale() {
  return gEngine ? gEngine->time().scale : 1;
}
void Time::setTimeScale(float s) {
  if (!gEngine) return;
  if (!std::isfinite(s) || s < 0) {
    Log::error("setTimeScale: ignoring a negative or non-finite scale");
    return;
  }
  // Zero is allowed and halts scaled time. A change made during a frame's updates counts from the
  // next frame, whose scaled step is computed at its start.
  gEngine->time().scale = std::min(s, 100.0f);
}
double Time::time() {
  if (!gEngine) return 0;
  auto& t = gEngine->time();
  return t.inFixed ? t.fixedTime : t.time;
}
double Time::unscaledTime() {
  return gEngine ? gEngine->time().unscaledTime : 0;
}
double Time::realtimeSinceStartup() {
  return gEngine ? gEngine->time().realTime : 0;
}
long Time::frameCount() {
  return gEngine ? gEngine->time().frame : 0;
}

// ---- preferences ----

int MemoryPrefs::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}
void MemoryPrefs::setInt(std::string_view key, int value) {
  values_[std::string(key)] = value;
}
bool MemoryPrefs::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}
void MemoryPrefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

int Prefs::getInt(std::string_view key, int fallback) {
  return gEngine ? gEngine->prefs().getInt(key, fallback) : fallback;
}
void Prefs::setInt(std::string_view key, int value) {
  if (gEngine) gEngine->prefs().setInt(key, value);
}
bool Prefs::hasKey(std::string_view key) {
  return gEngine && gEngine->prefs().hasKey(key);
}
void Prefs::deleteKey(std::string_view key) {
  if (gEngine) gEngine->prefs().deleteKey(key);
}
std::map<std::string, int> Prefs::all() {
  return gEngine ? gEngine->prefs().all() : std::map<std::string, int>{};
}

// ---- scenes ----

namespace {
// Belongs to the process and not to an engine, so it stays set when engines are replaced.
std::function<int(int)>& sceneRedirect() {
  static std::function<int(int)> redirect;
  return redirect;
}
}  // namespace

void Scenes::load(int buildIndex) {
  if (!gEngine) return;
  const auto& redirect = sceneRedirect();
  // Consulted only for valid indices and applied once; requestLoad() checks the range of its
  // answer.
  if (redirect && buildIndex >= 0 && buildIndex < count()) buildIndex = redirect(buildIndex);
  gEngine->requestLoad(buildIndex);
}
void Scenes::load(std::string_view name) {
  if (!gEngine) return;
  const auto& list = gEngine->buildList();
  // A known name goes through the index overload so that the redirect applies; an unknown one
  // reaches requestLoad(), which logs it.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return load(int(i));
  gEngine->requestLoad(name);
}
void Scenes::setRedirect(std::function<int(int)> redirect) {
  sceneRedirect() = std::move(redirect);
}
int Scenes::activeIndex() {
  return gEngine ? gEngine->activeScene() : -1;
}
std::string Scenes::activeName() {
  if (!gEngine) return {};
  int i = gEngine->activeScene();
  auto& l = gEngine->buildList();
  return i >= 0 && i < int(l.size()) ? l[i].name : std::string();
}
int Scenes::count() {
  return gEngine ? int(gEngine->buildList().size()) : 0;
}

// ---- engine ----

Engine::Engine()
    : world_(std::make_unique<World>()),
      tweens_(std::make_unique<TweenManager>(*world_)),
      prefs_(std::make_unique<MemoryPrefs>()),
      serviceStore_(std::make_unique<MemoryPrefs>()),
      previous_(gEngine) {
  // Set before the subsystems are installed, so one that asks for the current engine gets this
  // one.
  gEngine = this;
  installBuiltInSubsystems(*this);
}

Engine::~Engine() {
  // Components may reach the engine while they are torn down.
  world_->clear();
  // In order, each out of the list before it goes, so none finds one already gone.
  while (!subsystems_.empty()) {
    std::unique_ptr<Subsystem> first = std::move(subsystems_.front());
    subsystems_.erase(subsystems_.begin());
    // Cleared on both sides of the destruction, so nothing recorded before or during it outlives
    // the subsystem.
    lookups_.clear();
    first.reset();
    lookups_.clear();
  }
  // Comes after the teardown to catch preferences written there, and before the previous engine
  // becomes current again.
  flushStores();
  gEngine = previous_;
}

Engine* Engine::current() {
  return gEngine;
}

void Engine::setPrefs(std::unique_ptr<PreferenceStore> p) {
  // Null selects a memory store, so flushStores() needs no check.
  prefs_ = p ? std::move(p) : std::make_unique<MemoryPrefs>();
}

void Engine::setServiceStore(std::unique_ptr<PreferenceStore> p) {
  serviceStore_ = p ? std::move(p) : std::make_unique<MemoryPrefs>();
}

void Engine::flushStores() {
  prefs_->flush();
  serviceStore_->flush();
}

void Engine::setBuildList(std::vector<SceneDef> scenes) {
  scenes_ = std::move(scenes);
}

void Engine::requestLoad(int index) {
  if (index < 0 || index >= int(scenes_.size())) {
    Log::error("load: no scene at build index " + std::to_string(index));
    return;
  }
  // The last valid request in a frame wins; an invalid one leaves an earlier request in place.
  pendingScene_ = index;
}

bool Engine::requestLoad(std::string_view name) {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) {
      pendingScene_ = int(i);
      return true;
    }
  Log::error("load: no scene named '" + std::string(name) + "'");
  return false;
}

void Engine::build(const std::function<void()>& builder) {
  world_->beginBuild();
  builder();
  world_->finishBuild();
}

void Engine::loadNow(int index) {
  if (index < 0 || index >= int(scenes_.size())) {
    Log::error("load: no scene at build index " + std::to_string(index));
    return;
  }
  // Cleared before the teardown, so a load requested while the old scene is destroyed or the new
  // one is built survives to a later frame.
  pendingScene_ = -1;
  for (auto& s : subsystems_) s->sceneUnloading();
  world_->destroyScene();
  // Set before the builder runs, so code in it sees the new scene as active.
  activeScene_ = index;
  if (scenes_[index].build) build(scenes_[index].build);
}

// Overlays are not owned: the caller must remove one before destroying it. Null and repeated
// additions are ignored.
void Engine::addOverlay(Overlay* o) {
  if (o && std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end())
    overlays_.push_back(o);
}

void Engine::removeOverlay(Overlay* o) {
  overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), o), overlays_.end());
}

bool Engine::gameBlocked() const {
  for (Overlay* o : overlays_)
    if (o->blocksGame()) return true;
  return false;
}

void Engine::pointerEvent(PointerPhase phase, Vec2 screen) {
  // A copy, since a handler may add or remove overlays. The walk runs backwards because the last
  // added is drawn on top, and the first to return true consumes the event.
  const std::vector<Overlay*> list = overlays_;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->pointer(phase, screen)) return;
  if (gameBlocked()) return;
  if (pointerSink_) pointerSink_(phase, screen);
}

void Engine::drawOverlays(DrawList& out) {
  for (Overlay* o : overlays_) o->draw(out);
}

void Engine::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  // Real time moves on even while an overlay blocks the game; scaled and unscaled game time stand
  // still then.
  time_.realTime += dt;
  {
    const std::vector<Overlay*> list = overlays_;
    for (Overlay* o : list) o->tick(dt);
  }
  if (gameBlocked()) {
    flushStores();
    return;
  }
  ++gameFrames_;
  TimeState& t = time_;
  // Only the scaled clock and the steps are capped. After a 5 s stall unscaled time grows by the
  // full 5 s, while the game moves by at most maxDelta times the scale.
  const double stepDt = std::min(dt, double(t.maxDelta));
  const double scaled = stepDt * t.scale;
  t.frame++;
  t.unscaledDelta = float(dt);
  t.unscaledTime += dt;

  world_->runStarts();

  t.accumulator += scaled;
  int steps = 0;
  // Spends scaled time in whole steps and carries the rest over. With a 0.02 s step and 1/60 s
  // frames, the first frame runs none, and the second has 0.0333 s, runs one and keeps 0.0133 s.
  while (t.accumulator + kTimeSlack >= t.fixedDelta && steps < kMaxFixedSteps) {
    t.inFixed = true;
    t.fixedTime += t.fixedDelta;
    world_->runFixedUpdate();
    for (auto& s : subsystems_) s->fixedStep();
    t.inFixed = false;
    t.accumulator -= t.fixedDelta;
    ++steps;
  }
  // At the cap the backlog is cut to one step at most, so the game slows down instead of chasing
  // lost time. The slack can also let a step run slightly early, leaving a tiny negative rest that
  // is set to zero.
  if (steps == kMaxFixedSteps) t.accumulator = std::min(t.accumulator, double(t.fixedDelta));
  if (t.accumulator < 0) t.accumulator = 0;

  t.time += scaled;
  t.delta = float(scaled);

  for (auto& s : subsystems_) s->preUpdate();
  // A second pass, so objects created during the fixed steps are started before their first
  // update.
  world_->runStarts();
  world_->runUpdate();
  scheduler_.run(t.time + kTimeSlack, *world_);
  // Due on unscaled time, so these calls still fire while the time scale is 0.
  realtimeScheduler_.run(t.unscaledTime + kTimeSlack, *world_);
  tweens_->update(float(scaled), float(stepDt));
  world_->runLateUpdate();
  for (auto& s : subsystems_) s->postLateUpdate();

  world_->flushDestroyed();
  // Runs before the frame-end callbacks, which therefore already see the new scene.
  if (pendingScene_ >= 0) loadNow(pendingScene_);
  for (auto& fn : frameEnd_) fn();
  flushStores();
}

void Engine::advance(double seconds, double dt) {
  if (!(dt > 0)) dt = 1.0 / 60.0;
  double done = 0;
  // The slack keeps rounding from adding a frame: 0.1 s at 1/60 s runs six frames, not seven.
  while (done + kTimeSlack < seconds) {
    frame(dt);
    done += dt;
  }
}

void Engine::appPause(bool paused) {
  world_->broadcastPause(paused);
  // The system may end a paused app without another word.
  if (paused) flushStores();
}
void Engine::backKey() {
  if (gameBlocked()) return;
  if (auto* in = subsystem<InputSystem>()) in->backKey();
}
void Engine::appFocus(bool focused) {
  world_->broadcastFocus(focused);
  if (!focused) flushStores();
}

}  // namespace hh
