// Making tweens, their settings, and ending them: killed, completed at once, or squeezed out of
// the arrays once dead.

#include "engine/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/tween_record.h"
#include "engine/world.h"

namespace hh {

using namespace tween_record;

namespace {
// What the kinds never written to a placement name instead: no generation matches it, so the
// pass's test for a live root sends them on to their full step, and nothing writes it.
detail::Placement gNoPlacement;
}  // namespace

TweenManager::TweenManager(World& world) : world_(world) {}

void TweenManager::reserve(size_t n) {
  hot_.reserve(n);
  ends_.reserve(n);
  onComplete_.reserve(n);
  slotOf_.reserve(n);
  placeOf_.reserve(n);
  slots_.reserve(n);
  finished_.reserve(n);
  sequences_.reserve(n);
}

Handle TweenManager::create(TweenKind kind, GameObject* target, const float (&to)[4],
                            float seconds) {
  if (!target) return {};
  // Negative, NaN and endless lengths all end at once.
  if (!(seconds >= 0 && seconds <= std::numeric_limits<float>::max())) seconds = 0;
  const Handle th = target->handle();
  if (th.index >= perTarget_.size()) perTarget_.resize(size_t(th.index) + 1, 0);
  uint32_t& ofTarget = perTarget_[th.index];
  detail::Placement& pl = world_.placement(th.index);
  size_t i;
  // Among many tweens these arrays are far from cache, so a place taken over keeps what it holds
  // already: the slot just freed, which the pool hands out again, and the placement of the same
  // target, named unless the kind writes none.
  bool sameSlot = false, samePlace = false;
  const uint8_t body = bodyOf(kind, kDefaultEase, false, seconds);
  // The next tween of a target whose completion is running takes the place it leaves, unless
  // that could change what it runs after or before: another tween of the target, or a parent or
  // child whose placement its own depends on or feeds. A live root says so in its placement.
  if (reuse_ != kNone && hot_[reuse_].target == th && ofTarget == 0 && pl.rootGen == th.gen &&
      target->childCount() == 0) {
    i = reuse_;
    --dead_;
    sameSlot = true;
    samePlace = ((hot_[i].loop >> kBodyShift) != 0) == (body != 0);
  } else {
    i = hot_.size();
    hot_.emplace_back();
    ends_.emplace_back();
    onComplete_.emplace_back();
    slotOf_.push_back(0);
    placeOf_.push_back(nullptr);
  }
  reuse_ = kNone;
  ++ofTarget;
  const Handle h = slots_.add();
  slots_.at(h.index).dense = uint32_t(i);
  if (!sameSlot || h.index != reuseSlot_) slotOf_[i] = h.index;
  hot_[i] = Hot{.target = th,
                .duration = seconds,
                .invDuration = seconds > 0 ? 1 / seconds : 0,
                .kind = kind,
                .loop = uint8_t(body << kBodyShift)};
  // A jump makes one hop unless told otherwise.
  const float fourth = kind.property() == TweenProperty::Jump ? 1 : to[3];
  ends_[i] = Ends{.from = {0, 0, 0, 0}, .to = {to[0], to[1], to[2], fourth}};
  // Last: a store of a pointer makes the compiler read every array's start again.
  if (!samePlace) placeOf_[i] = body != 0 ? &pl : &gNoPlacement;
  return h;
}

Handle TweenManager::createValue(GameObject* owner, float from, float to, float seconds,
                                 InplaceFunction<void(float)> set) {
  const Handle h =
      create({TweenProperty::Value, TweenSpace::Local, kAxisX}, owner, {to, 0, 0, 0}, seconds);
  if (const size_t i = find(h); i != kNone) {
    ends_[i].from[0] = from;
    extra(i).setter = std::move(set);
  }
  return h;
}

void TweenManager::drop(size_t i) {
  if (hot_[i].flags & kKilled) return;
  if (hot_[i].kind.property() == TweenProperty::Sequence) {
    // The steps' tweens go with their sequence; none of them completes.
    std::unique_ptr<SequenceState> q = std::move(extra(i).seq);
    freeSlot(i);
    if (q)
      for (const Step& st : q->steps)
        if (const size_t s = find(st.tween); s != kNone) drop(s);
    return;
  }
  freeSlot(i);
}

void TweenManager::complete(size_t i) {
  const Callback fn = takeCompletion(i);
  freeSlot(i);
  if (fn) fn();
}

int TweenManager::loopsDone(size_t i) {
  const Hot& t = hot_[i];
  const int loops = cold(i).loops;
  return t.loopsLeft < 0 ? -1 - t.loopsLeft : std::max(0, loops - t.loopsLeft);
}

void TweenManager::compact() {
  size_t w = 0;
  for (size_t i = 0; i < hot_.size(); ++i) {
    if (hot_[i].flags & kKilled) continue;
    if (w != i) {
      hot_[w] = hot_[i];
      ends_[w] = ends_[i];
      onComplete_[w] = std::move(onComplete_[i]);
      slotOf_[w] = slotOf_[i];
      placeOf_[w] = placeOf_[i];
      slots_.at(slotOf_[w]).dense = uint32_t(w);
    }
    ++w;
  }
  hot_.resize(w);
  ends_.resize(w);
  onComplete_.resize(w);
  slotOf_.resize(w);
  placeOf_.resize(w);
  dead_ = 0;
}

void TweenManager::setEase(Handle h, Ease e) {
  if (const size_t i = find(h); i != kNone) {
    hot_[i].ease = e;
    chooseBody(hot_[i]);
  }
}
void TweenManager::setDelay(Handle h, float d) {
  if (const size_t i = find(h); i != kNone) {
    Cold& c = cold(i);
    c.delayLeft = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
    c.delay = c.delayLeft;
    hot_[i].flags = c.delayLeft > 0 ? (hot_[i].flags | kDelayed) : (hot_[i].flags & ~kDelayed);
  }
}
void TweenManager::setLoops(Handle h, int count, LoopType type) {
  if (const size_t i = find(h); i != kNone) {
    const int done = loopsDone(i);
    Hot& t = hot_[i];
    const int loops = count < 0 ? -1 : std::max(1, count);
    cold(i).loops = loops;
    // Cycles already run count against the new total, as the next cycle's end will tell.
    t.loopsLeft = loops < 0 ? -1 - done : std::max(1, loops - done);
    t.loop = type == LoopType::Yoyo ? (t.loop | kYoyo) : (t.loop & ~kYoyo);
  }
}
void TweenManager::setOnComplete(Handle h, Callback&& fn, TweenOwner owner) {
  Cold* c = slots_.get(h);
  if (!c || (hot_[c->dense].flags & kKilled)) return;
  onComplete_[c->dense] = std::move(fn);
  c->completionOwner = owner;
}
void TweenManager::bindOwner(Handle h, TweenOwner owner) {
  if (const size_t i = find(h); i != kNone) {
    cold(i).lifeOwner = owner;
    hot_[i].flags |= kBound;
  }
}
void TweenManager::setUnscaled(Handle h, bool on) {
  if (const size_t i = find(h); i != kNone) {
    hot_[i].flags = on ? (hot_[i].flags | kUnscaled) : (hot_[i].flags & ~kUnscaled);
    chooseBody(hot_[i]);
  }
}
void TweenManager::setJump(Handle h, float power, int jumps) {
  if (const size_t i = find(h); i != kNone) {
    ends_[i].from[3] = std::isfinite(power) ? power : 0;
    ends_[i].to[3] = float(std::max(1, jumps));
  }
}
bool TweenManager::alive(Handle h) const {
  return find(h) != kNone;
}
bool TweenManager::paused(Handle h) const {
  const size_t i = find(h);
  return i != kNone && (hot_[i].flags & kPaused);
}
float TweenManager::elapsed(Handle h) const {
  const size_t i = find(h);
  return i != kNone ? float(hot_[i].elapsed) : 0;
}
void TweenManager::setPaused(Handle h, bool p) {
  if (const size_t i = find(h); i != kNone)
    hot_[i].flags = p ? (hot_[i].flags | kPaused) : (hot_[i].flags & ~kPaused);
}

void TweenManager::finish(size_t i, bool complete) {
  if (hot_[i].flags & kKilled) return;
  GameObject* o = world_.resolve(hot_[i].target);
  if (!complete || !o || hot_[i].kind.property() == TweenProperty::Sequence) {
    drop(i);
    return;
  }
  if (!(hot_[i].flags & kStarted)) {
    hot_[i].flags |= kStarted;
    if (!begin(i, o)) {
      drop(i);
      return;
    }
  }
  const int loops = cold(i).loops;
  const int total = loops < 0 ? 1 : loops;
  const bool backwards = (hot_[i].loop & kYoyo) && (total % 2 == 0);
  hot_[i].elapsed = hot_[i].duration;
  apply(i, o, backwards ? 0.0f : 1.0f);
  this->complete(i);
}

void TweenManager::kill(Handle h, bool complete) {
  if (Cold* s = slots_.get(h)) finish(s->dense, complete);
}

int TweenManager::killTarget(Handle target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < hot_.size(); ++i)
    if (!(hot_[i].flags & kKilled) && hot_[i].target == target) {
      finish(i, complete);
      ++n;
    }
  return n;
}

int TweenManager::pauseTarget(Handle target, bool p) {
  int n = 0;
  for (Hot& t : hot_)
    if (!(t.flags & kKilled) && t.target == target) {
      t.flags = p ? (t.flags | kPaused) : (t.flags & ~kPaused);
      ++n;
    }
  return n;
}

bool TweenManager::hasTarget(Handle target) const {
  for (const Hot& t : hot_)
    if (!(t.flags & kKilled) && t.target == target) return true;
  return false;
}

int TweenManager::killAll(bool complete) {
  int n = 0;
  for (size_t i = 0; i < hot_.size(); ++i)
    if (!(hot_[i].flags & kKilled)) {
      finish(i, complete);
      ++n;
    }
  return n;
}

int TweenManager::count() const {
  int n = 0;
  for (const Hot& t : hot_)
    if (!(t.flags & kKilled) && world_.resolve(t.target)) ++n;
  return n;
}

}  // namespace hh
