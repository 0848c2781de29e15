#pragma once
// Runs every tween. Tweens live in a dense array (swap-removed when they end) and are named by
// pooled handles, so a frame of updates allocates nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tween.h"

namespace hh {

class World;

enum class TweenKind : uint8_t {
  Move,
  MoveX,
  MoveY,
  MoveZ,
  LocalMove,
  LocalMoveX,
  LocalMoveY,
  LocalMoveZ,
  Jump,
  LocalJump,
  Rotate,
  LocalRotate,
  Scale,
  ScaleX,
  ScaleY,
  ScaleZ,
  Color,
  Value,
};

class TweenManager {
 public:
  explicit TweenManager(World& world);

  Handle create(TweenKind kind, GameObject* target, Vec3 to, float seconds);
  Handle createColor(GameObject* target, Color to, bool alphaOnly, float seconds);
  Handle createValue(GameObject* owner, float from, float to, float seconds,
                     InplaceFunction<void(float)> set);

  // Steps every tween; `scaled` and `unscaled` are this frame's seconds.
  void update(float scaled, float unscaled);

  // Per-tween settings; a dead handle is ignored.
  void setEase(Handle h, Ease e);
  void setDelay(Handle h, float d);
  void setLoops(Handle h, int count, LoopType type);
  void setOnComplete(Handle h, Callback fn);
  void setUnscaled(Handle h, bool on);
  void setJump(Handle h, float power, int jumps);
  bool alive(Handle h) const;
  void kill(Handle h, bool complete);
  void setPaused(Handle h, bool paused);
  bool paused(Handle h) const;
  float elapsed(Handle h) const;

  int killTarget(Handle target, bool complete);
  int pauseTarget(Handle target, bool paused);
  bool hasTarget(Handle target) const;
  int killAll(bool complete);
  int count() const;
  void reserve(size_t n);

 private:
  struct Item {
    Handle target;
    uint32_t slot = 0;
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    uint8_t flags = 0;
    int loops = 1;
    int loopsDone = 0;
    float duration = 0;
    float delayLeft = 0;
    double elapsed = 0;
    float from[4] = {};
    float to[4] = {};
    float jumpPower = 0;
    int jumps = 1;
  };

  struct Cold {
    Callback onComplete;
    InplaceFunction<void(float)> setter;
  };
  Item* find(Handle h);
  const Item* find(Handle h) const;
  uint32_t newSlot(uint32_t dense);
  bool begin(Item& t, GameObject* o);
  void apply(Item& t, GameObject* o, float eased);
  bool step(Item& t, GameObject* o, double dt);
  void freeSlot(Item& t);
  void finish(size_t i, bool complete);
  void compact();

  World& world_;
  std::vector<Item> items_;
  std::vector<Cold> cold_;
  // Slot table: handle index -> dense index, with generations.
  std::vector<uint32_t> slotDense_;
  std::vector<uint32_t> slotGen_;
  std::vector<uint32_t> freeSlots_;
  std::vector<size_t> finished_;
  size_t dead_ = 0;
};

}  // namespace hh
