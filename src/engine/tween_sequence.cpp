// Sequences: steps of tweens, waits and calls run one after another, as far as each frame's time
// takes them.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/tween_manager.h"
#include "engine/tween_record.h"
#include "platform/log.h"

namespace hh {

using namespace tween_record;

Handle TweenManager::createSequence(GameObject* target, TweenOwner owner) {
  const Handle h = create({TweenProperty::Sequence, TweenSpace::Local, 0}, target, {0, 0, 0, 0}, 0);
  if (const size_t i = find(h); i != kNone) {
    hot_[i].flags |= kStarted | kSequence;
    Cold& c = cold(i);
    extra(i).seq = std::make_unique<SequenceState>();
    if (owner.kind == TweenOwner::Kind::Component) {
      c.lifeOwner = owner;
      hot_[i].flags |= kBound;
    }
  }
  return h;
}

void TweenManager::rearm(size_t i) {
  Hot& t = hot_[i];
  Cold& c = cold(i);
  t.flags &= uint8_t(~(kStarted | kDelayed));
  t.elapsed = 0;
  t.loopsLeft = c.loops < 0 ? -1 : c.loops;
  t.loop &= uint8_t(~kOdd);
  c.delayLeft = c.delay;
  if (c.delayLeft > 0) t.flags |= kDelayed;
}

bool TweenManager::runTweenStep(Handle seq, Handle th, double& dt) {
  size_t t = find(th);
  GameObject* o = t != kNone ? world_.resolve(hot_[t].target) : nullptr;
  if (!o) {
    // Its tween was killed or lost its target: the sequence ends here, quietly.
    if (const size_t s = find(seq); s != kNone) drop(s);
    return false;
  }
  // A paused step holds its sequence.
  if (hot_[t].flags & kPaused) return false;
  double left = 0;
  const bool done = step(t, o, dt, left);
  // A value setter may have made tweens and moved both.
  t = find(th);
  const size_t s = find(seq);
  if (s == kNone) return false;
  SequenceState& q = *extra(s).seq;
  if (t == kNone) {
    drop(s);
    return false;
  }
  if (!done) {
    q.stepTime += dt;
    q.cycleTime += dt;
    return false;
  }
  q.cycleTime += dt - left;
  dt = left;
  // The tween stays for later runs through the steps; its completion runs each time.
  Callback fn;
  if (ownerAlive(cold(t).completionOwner)) fn = onComplete_[t];
  rearm(t);
  if (fn) fn();
  return true;
}

void TweenManager::runSequence(Handle h, float scaled, float unscaled) {
  size_t s = find(h);
  if (s == kNone) return;
  double dt = (hot_[s].flags & kUnscaled) ? unscaled : scaled;
  // Every turn ends a step or returns; a run through the steps that takes no time is caught
  // below, so the loop always ends.
  for (;;) {
    // Steps run game code, which may make tweens (moving the arrays) or kill this sequence.
    s = find(h);
    if (s == kNone) return;
    SequenceState& q = *extra(s).seq;
    if (q.current >= q.steps.size()) {
      Hot& t = hot_[s];
      const bool endless = t.loopsLeft < 0;
      if (!endless && --t.loopsLeft <= 0) {
        drop(s);
        return;
      }
      if (endless && t.loopsLeft > INT32_MIN) --t.loopsLeft;
      if (endless && q.cycleTime <= kSlack) {
        Log::error("tween: an endless sequence whose steps take no time is stopped");
        drop(s);
        assert(!"an endless sequence whose steps take no time");
        return;
      }
      q.current = 0;
      q.stepTime = 0;
      q.cycleTime = 0;
      continue;
    }
    Step& st = q.steps[q.current];
    switch (st.type) {
      case Step::Type::Wait: {
        const double need = double(st.seconds) - q.stepTime;
        if (dt + kSlack < need) {
          q.stepTime += dt;
          q.cycleTime += dt;
          return;
        }
        q.cycleTime += std::clamp(need, 0.0, dt);
        dt = std::max(0.0, dt - need);
        ++q.current;
        q.stepTime = 0;
        break;
      }
      case Step::Type::Call: {
        // A copy: the call may add steps or tweens and move the one kept here.
        Callback fn = st.fn;
        ++q.current;
        q.stepTime = 0;
        if (fn) fn();
        break;
      }
      case Step::Type::Tween: {
        const Handle th = st.tween;
        if (!runTweenStep(h, th, dt)) return;
        if (const size_t again = find(h); again != kNone) {
          SequenceState& q2 = *extra(again).seq;
          ++q2.current;
          q2.stepTime = 0;
        }
        break;
      }
    }
  }
}

bool TweenManager::appendTween(Handle sequence, Handle tween) {
  const size_t s = find(sequence);
  const size_t t = find(tween);
  if (s == kNone || hot_[s].kind.property() != TweenProperty::Sequence) {
    // The chain is gone (its owner with it): its tween must not run on its own.
    if (t != kNone) drop(t);
    return false;
  }
  if (t != kNone &&
      ((hot_[t].flags & kHeld) || hot_[t].kind.property() == TweenProperty::Sequence)) {
    Log::error("tween: a sequence step must be a tween of its own");
    return false;
  }
  // A tween that was never made (its target was missing) stays a step: reaching it ends the
  // sequence, as a chain of completions would end there.
  if (t != kNone) {
    hot_[t].flags |= kHeld;
    rearm(t);
  }
  Step st;
  st.type = Step::Type::Tween;
  st.tween = tween;
  extra(s).seq->steps.push_back(std::move(st));
  return true;
}

void TweenManager::appendWait(Handle sequence, float seconds) {
  const size_t s = find(sequence);
  if (s == kNone || hot_[s].kind.property() != TweenProperty::Sequence) return;
  Step st;
  st.seconds = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  extra(s).seq->steps.push_back(std::move(st));
}

void TweenManager::appendCall(Handle sequence, Callback fn) {
  const size_t s = find(sequence);
  if (s == kNone || hot_[s].kind.property() != TweenProperty::Sequence) return;
  Step st;
  st.type = Step::Type::Call;
  st.fn = std::move(fn);
  extra(s).seq->steps.push_back(std::move(st));
}

}  // namespace hh
