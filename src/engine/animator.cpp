/*
 * Plays keyframed states on a game object's hierarchy. Starting a state sets time_ to 0 and
 * samples it at once. After that update() advances time_, fires the events in the span just
 * crossed, then writes the tracks into transforms, sprites and colours. Events are caller code
 * that may start another state or change the state list, so states are looked up by name again
 * after events run, and the plays_ counter tells the running update to stop.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace hh {

namespace {

// Bounds the wraps one long frame runs through (a very short looping state).
constexpr int kMaxLoopsPerFrame = 64;

// Expects keys in ascending time and holds the end values outside their range. Keys (0, 2) and (2,
// 6) at t = 0.5 give 2 + 0.25 * 4 = 3. Two keys at one time make a step: at exactly that time the
// later one wins.
float valueAt(const std::vector<AnimKey>& keys, float t) {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    if (t < b.time) {
      const float span = b.time - a.time;
      return span > 0 ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
    }
  }
  return keys.back().value;
}

// Sprites do not blend: the last key in list order with time <= t wins, and before the first key
// the first one shows. The result points into keys, so it must not outlive a change to them.
const std::string* spriteAt(const std::vector<AnimKey>& keys, float t) {
  if (keys.empty()) return nullptr;
  const AnimKey* k = &keys.front();
  for (const AnimKey& key : keys)
    if (key.time <= t) k = &key;
  return &k->sprite;
}

ColorTarget* colorTargetOf(GameObject* o) {
  if (auto* sr = o->getComponent<SpriteRenderer>()) return sr;
  if (auto* img = o->getComponent<UIImage>()) return img;
  return o->getComponent<ColorTarget>();
}

void apply(GameObject* o, const AnimTrack& track, float t) {
  if (track.property == AnimProperty::Sprite) {
    const std::string* s = spriteAt(track.keys, t);
    if (!s) return;
    if (auto* sr = o->getComponent<SpriteRenderer>()) {
      if (sr->sprite != *s) sr->sprite = *s;
    } else if (auto* img = o->getComponent<UIImage>()) {
      if (img->sprite != *s) img->sprite = *s;
    }
    return;
  }
  // Without this, valueAt() would return 0 for an empty track and overwrite the property.
  if (track.keys.empty()) return;
  const float v = valueAt(track.keys, t);
  Vec3 p = o->localPosition();
  Vec3 s = o->localScale();
  switch (track.property) {
    case AnimProperty::PosX:
      o->setLocalPosition({v, p.y, p.z});
      return;
    case AnimProperty::PosY:
      o->setLocalPosition({p.x, v, p.z});
      return;
    case AnimProperty::Rotation:
      o->setLocalRotation(v);
      return;
    case AnimProperty::ScaleX:
      o->setLocalScale({v, s.y, s.z});
      return;
    case AnimProperty::ScaleY:
      o->setLocalScale({s.x, v, s.z});
      return;
    default:
      break;
  }
  ColorTarget* ct = colorTargetOf(o);
  if (!ct) return;
  // One channel is changed in the current colour, so separate tracks for red, green, blue and
  // alpha add up.
  Color c = ct->color();
  switch (track.property) {
    case AnimProperty::ColorR:
      c.r = v;
      break;
    case AnimProperty::ColorG:
      c.g = v;
      break;
    case AnimProperty::ColorB:
      c.b = v;
      break;
    case AnimProperty::Alpha:
      c.a = v;
      break;
    default:
      return;
  }
  ct->setColor(c);
}

const AnimState* findState(const std::vector<AnimState>& states, std::string_view name) {
  for (const AnimState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace

// An unknown name leaves the running state as it was. Restarting the current state also counts in
// plays_, which is how fireEvents() notices it though the name is the same.
void Animator::play(const std::string& state) {
  if (!findState(states, state)) {
    const GameObject* o = gameObject();
    Log::error("Animator: no state '" + state + "' on " + (o ? o->path() : std::string("?")));
    return;
  }
  current_ = state;
  time_ = 0;
  begun_ = true;
  ++plays_;
  sample();
}

void Animator::reset() {
  if (states.empty()) {
    current_.clear();
    time_ = 0;
    begun_ = false;
    return;
  }
  play(states.front().name);
}

void Animator::start() {
  // A state started before start() ran is kept.
  if (!begun_) reset();
}

void Animator::sample() {
  GameObject* self = gameObject();
  const AnimState* st = findState(states, current_);
  if (!self || !st) return;
  for (const AnimTrack& track : st->tracks) {
    // An empty path means the animator's own object; a track whose child is not found is skipped.
    GameObject* o = track.path.empty() ? self : self->findChild(track.path);
    if (o) apply(o, track, time_);
  }
}

// Fires events in [from, to), so one lying on the border of two frames fires once, in the later
// frame. inclusiveEnd adds the end itself for a state that finishes there. False means the state
// was replaced or is gone, and the caller must leave time_ and the pose alone.
bool Animator::fireEvents(float from, float to, bool inclusiveEnd) {
  const unsigned plays = plays_;
  // The state is looked up again after every call: a handler may change the list of states.
  for (size_t i = 0;; ++i) {
    const AnimState* st = findState(states, current_);
    if (!st) return false;
    if (i >= st->events.size()) return true;
    const AnimEvent& e = st->events[i];
    if (e.time >= from && (e.time < to || (inclusiveEnd && e.time <= to)) && e.fn) {
      // The handler may change the state list and destroy e, so a copy is called.
      Callback fn = e.fn;
      fn();
      // The event started another state (or restarted this one): stop here.
      if (plays_ != plays) return false;
    }
  }
}

void Animator::update() {
  if (!begun_) return;
  const AnimState* st = findState(states, current_);
  if (!st) return;
  const float dt = Time::deltaTime() * speed;
  // Zero, negative and NaN steps all stop here, so time never runs backwards.
  if (!(dt > 0)) return;
  const float length = st->length;
  const float from = time_;
  float to = time_ + dt;
  if (length <= 0 || (!st->loop && to >= length)) {
    const float end = std::max(0.0f, length);
    // A finished state holds its last frame; its events have fired.
    if (from >= end && st->next.empty()) return;
    // time_ is set before the events fire: a handler that calls play() resets it to 0, and that
    // must not be overwritten.
    time_ = end;
    if (!fireEvents(from, end, true)) return;
    sample();
    st = findState(states, current_);
    // The next state starts at 0 and time past the end is dropped: at length 0.5, a step from 0.45
    // to 0.55 loses 0.05.
    if (st && !st->next.empty()) play(std::string(st->next));
    return;
  }
  if (st->loop) {
    // Each pass over the end fires the rest of this pass's events, then wraps.
    float start = from;
    int passes = 0;
    // With length 0.5, from 0.4 and a step of 0.3, to is 0.7: events in [0.4, 0.5) fire, to
    // becomes 0.2, and [0, 0.2) follows below.
    while (to >= length && passes++ < kMaxLoopsPerFrame) {
      time_ = length;
      if (!fireEvents(start, length, false)) return;
      to -= length;
      start = 0;
    }
    // Reached only when the pass limit ran out; the remaining whole passes are dropped without
    // firing their events.
    if (to >= length) to = std::fmod(to, length);
    time_ = to;
    if (!fireEvents(start, to, false)) return;
  } else {
    time_ = to;
    if (!fireEvents(from, to, false)) return;
  }
  sample();
}

}  // namespace hh
