#pragma once
// The engine: world, time, scheduler, tweens, scenes and services, driven one frame at a time by a
// backend's main loop. One engine is current at a time; the platform functions reach it.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "engine/world.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace hh {

class TweenManager;

struct TimeState {
  float delta = 0;
  float unscaledDelta = 0;
  float fixedDelta = 0.02f;
  float scale = 1;
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  // Every frame's real seconds, blocked frames included (Time::realtimeSinceStartup).
  double realTime = 0;
  double accumulator = 0;
  long frame = 0;
  bool inFixed = false;
  // Longest frame the simulation takes at once (a hitch is not replayed in full).
  float maxDelta = 1.0f / 3.0f;
};

// xoshiro256** with a splitmix64 seeder.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1) { seed_(seed); }
  void seed_(uint64_t s);
  uint64_t next();

 private:
  uint64_t s_[4] = {};
};

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // Called every fixed step after fixedUpdate.
  virtual void fixedStep() {}
  // Called after the fixed steps and before update (input routing).
  virtual void preUpdate() {}
  // Called after lateUpdate, before destruction is applied.
  virtual void postLateUpdate() {}
  // Called when the world is about to be cleared of a scene.
  virtual void sceneUnloading() {}
};

struct DrawList;

enum class PointerPhase { Down, Move, Up };

// Something drawn above the game by a service (a full-screen ad, a consent form). While one
// blocks the game, the game's frames stop entirely, as they do on a phone while another screen
// is in front; only overlays tick, and they get the pointer first.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual bool blocksGame() const = 0;
  virtual void tick(double /*realSeconds*/) {}
  // Screen pixels of the view; returns true when the overlay took the event.
  virtual bool pointer(PointerPhase /*phase*/, Vec2 /*screen*/) { return false; }
  virtual void draw(DrawList& /*out*/) {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current();

  World& world() { return *world_; }
  TimeState& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  // Delayed calls on unscaled time.
  Scheduler& realtimeScheduler() { return realtimeScheduler_; }
  TweenManager& tweens() { return *tweens_; }
  Rng& rng() { return rng_; }

  void setPrefs(std::unique_ptr<PreferenceStore> p);
  PreferenceStore& prefs() { return *prefs_; }
  // The device services' own keys (the consent answer), kept apart from the game's progress.
  void setServiceStore(std::unique_ptr<PreferenceStore> p);
  PreferenceStore& serviceStore() { return *serviceStore_; }
  // Saves both stores' pending changes (end of frame, pause, focus loss, quit).
  void flushStores();

  // Subsystems added by later layers (physics, input, audio...); the engine owns them.
  template <class T>
  T* addSubsystem(std::unique_ptr<T> s) {
    T* raw = s.get();
    subsystems_.push_back(std::move(s));
    lookups_.clear();
    return raw;
  }
  // Looked up per sound source and collider every frame: the scan runs once per type.
  template <class T>
  T* subsystem() const {
    const size_t id = subsystemTypeId<T>();
    if (id < lookups_.size() && lookups_[id].known) return static_cast<T*>(lookups_[id].found);
    T* found = nullptr;
    for (auto& s : subsystems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    if (id >= lookups_.size()) lookups_.resize(id + 1);
    lookups_[id] = {true, found};
    return found;
  }

  // Scenes.
  void setBuildList(std::vector<SceneDef> scenes);
  const std::vector<SceneDef>& buildList() const { return scenes_; }
  void requestLoad(int index);
  bool requestLoad(std::string_view name);
  // Loads at once (for start-up and tests): clears the scene and builds `index`.
  void loadNow(int index);
  int activeScene() const { return activeScene_; }
  int pendingScene() const { return pendingScene_; }
  // Builds objects with lifecycle held back until the builder returns, like a scene load.
  void build(const std::function<void()>& builder);

  // One frame of `dt` real seconds.
  void frame(double dt);
  // Runs frames of `dt` until `seconds` of unscaled time have passed.
  void advance(double seconds, double dt = 1.0 / 60.0);

  void appPause(bool paused);
  void appFocus(bool focused);
  // The system's back key, seen by the game in its next frame (Input::backPressed); an open
  // full-screen ad or form holds it back.
  void backKey();

  // Overlays are owned by their services; they remove themselves before they go.
  void addOverlay(Overlay* o);
  void removeOverlay(Overlay* o);
  bool gameBlocked() const;
  // Pointer events from a backend or the driver: overlays first, then the game's input.
  void pointerEvent(PointerPhase phase, Vec2 screen);
  void setPointerSink(std::function<void(PointerPhase, Vec2)> sink) {
    pointerSink_ = std::move(sink);
  }
  // Appends every overlay's drawing (after the game's items).
  void drawOverlays(DrawList& out);
  // Frames in which the game itself ran (not blocked by an overlay).
  long gameFrames() const { return gameFrames_; }
  // Set by a backend that can draw: renders the current frame to a PNG file.
  std::function<bool(const std::string& file)> screenshotHandler;

  // Hooks run at the end of each frame (after destruction and scene loads).
  void onFrameEnd(std::function<void()> fn) { frameEnd_.push_back(std::move(fn)); }

 private:
  std::unique_ptr<World> world_;
  TimeState time_;
  Scheduler scheduler_;
  Scheduler realtimeScheduler_;
  std::unique_ptr<TweenManager> tweens_;
  Rng rng_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<PreferenceStore> serviceStore_;
  static size_t nextSubsystemTypeId() {
    static size_t next = 0;
    return next++;
  }
  template <class T>
  static size_t subsystemTypeId() {
    static const size_t id = nextSubsystemTypeId();
    return id;
  }
  struct Lookup {
    bool known = false;
    void* found = nullptr;
  };

  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  // By subsystem type id: what subsystem<T>() found, filled on first use.
  mutable std::vector<Lookup> lookups_;
  std::vector<SceneDef> scenes_;
  std::vector<std::function<void()>> frameEnd_;
  std::vector<Overlay*> overlays_;
  std::function<void(PointerPhase, Vec2)> pointerSink_;
  long gameFrames_ = 0;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  Engine* previous_ = nullptr;
};

// An in-memory preference store (tests, and the fallback when no file can be used).
class MemoryPrefs : public PreferenceStore {
 public:
  int getInt(std::string_view key, int fallback) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  std::map<std::string, int> all() const override { return {values_.begin(), values_.end()}; }

 private:
  std::map<std::string, int, std::less<>> values_;
};

}  // namespace hh
