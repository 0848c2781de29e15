// The calls game code makes (platform/tween.h), each handed to the running engine's tween manager;
// without an engine they do nothing.

#include <utility>

#include "engine/engine.h"
#include "engine/tween_manager.h"
#include "platform/tween.h"

namespace hh {

namespace {
// Each call looks the manager up afresh and passes on the handle the Tween or Sequence holds, so
// these objects own nothing and copies of one name the same tween. Generations are never shared
// between engines, so a handle kept from an earlier engine matches nothing in the current one.
// Without a manager, factories return an empty handle, queries give false or 0, and setters still
// return themselves so a chain carries on.
TweenManager* tm() {
  Engine* e = Engine::current();
  return e ? &e->tweens() : nullptr;
}
// `w` fills the fourth end value, which only colours use here, for alpha. A null `o` makes
// create() return an empty handle, and later settings on it are ignored.
Tween make(TweenProperty p, TweenSpace s, uint8_t axes, GameObject* o, Vec3 to, float seconds,
           float w = 0) {
  TweenManager* m = tm();
  return Tween(m ? m->create({p, s, axes}, o, {to.x, to.y, to.z, w}, seconds) : Handle{});
}
Tween position(TweenSpace s, uint8_t axes, GameObject* o, Vec3 to, float seconds) {
  return make(TweenProperty::Position, s, axes, o, to, seconds);
}
Tween jumpTween(TweenSpace s, GameObject* o, Vec3 to, float power, int jumps, float seconds) {
  TweenManager* m = tm();
  if (!m) return {};
  // The fourth end value is only a placeholder: create() puts one hop there, then setJump() writes
  // the height and the hop count, taking a count below 1 as 1.
  const Handle h = m->create({TweenProperty::Jump, s, kAxesXYZ}, o, {to.x, to.y, to.z, 0}, seconds);
  m->setJump(h, power, jumps);
  return Tween(h);
}
Tween scaleTween(uint8_t axes, GameObject* o, Vec3 to, float seconds) {
  return make(TweenProperty::Scale, TweenSpace::Local, axes, o, to, seconds);
}
constexpr TweenSpace kWorld = TweenSpace::World;
constexpr TweenSpace kLocal = TweenSpace::Local;
}  // namespace

Tween& Tween::ease(Ease e) {
  if (auto* m = tm()) m->setEase(h_, e);
  return *this;
}
// Negative and non-finite delays count as 0. A later call replaces what is left of the wait
// instead of adding to it.
Tween& Tween::delay(float s) {
  if (auto* m = tm()) m->setDelay(h_, s);
  return *this;
}
// A negative count is endless and 0 means one cycle. Cycles already done count towards the total:
// after two, loops(5) leaves three, while loops(1) still lets the current one finish.
Tween& Tween::loops(int count, LoopType type) {
  if (auto* m = tm()) m->setLoops(h_, count, type);
  return *this;
}
// A tween holds one completion, so a later call replaces the earlier one. With no owner given,
// nothing but the tween's own end decides whether it runs.
Tween& Tween::onComplete(Callback fn) {
  if (auto* m = tm()) m->setOnComplete(h_, std::move(fn));
  return *this;
}
// The owner guards only the callback, which is skipped once the owner is gone; the tween itself
// runs on. Use bind() to tie the tween's life.
Tween& Tween::onComplete(const Component* owner, Callback fn) {
  if (auto* m = tm()) m->setOnComplete(h_, std::move(fn), TweenOwner::of(owner));
  return *this;
}
Tween& Tween::onComplete(const GameObject* owner, Callback fn) {
  if (auto* m = tm()) m->setOnComplete(h_, std::move(fn), TweenOwner::of(owner));
  return *this;
}
// There is one life owner per tween, shared with the overload below: the last bind() wins.
Tween& Tween::bind(const Component* owner) {
  if (auto* m = tm()) m->bindOwner(h_, TweenOwner::of(owner));
  return *this;
}
Tween& Tween::bind(const GameObject* owner) {
  if (auto* m = tm()) m->bindOwner(h_, TweenOwner::of(owner));
  return *this;
}
Tween& Tween::unscaled(bool on) {
  if (auto* m = tm()) m->setUnscaled(h_, on);
  return *this;
}
// True for paused and delayed tweens too; false once the tween has ended or been killed.
bool Tween::active() const {
  auto* m = tm();
  return m && m->alive(h_);
}
// With `complete`, the tween takes its final value and its completion runs before this returns. A
// yoyo with an even number of cycles ends back at its start value. If the target is gone, the
// tween is dropped without completing.
void Tween::kill(bool complete) {
  if (auto* m = tm()) m->kill(h_, complete);
}
void Tween::pause() {
  if (auto* m = tm()) m->setPaused(h_, true);
}
void Tween::play() {
  if (auto* m = tm()) m->setPaused(h_, false);
}
bool Tween::paused() const {
  auto* m = tm();
  return m && m->paused(h_);
}
// Time into the current cycle, not summed over loops; 0 for a dead tween.
float Tween::elapsed() const {
  auto* m = tm();
  return m ? m->elapsed(h_) : 0;
}

// The result of appendTween() is not passed on: a step that cannot be added is logged, and the
// chain goes on without it.
Sequence& Sequence::then(Tween t) {
  if (auto* m = tm()) m->appendTween(h_, t.handle());
  return *this;
}
Sequence& Sequence::wait(float seconds) {
  if (auto* m = tm()) m->appendWait(h_, seconds);
  return *this;
}
Sequence& Sequence::call(Callback fn) {
  if (auto* m = tm()) m->appendCall(h_, std::move(fn));
  return *this;
}
// Sequences take no loop type: each cycle runs the steps from the first again.
Sequence& Sequence::loops(int count) {
  if (auto* m = tm()) m->setLoops(h_, count, LoopType::Restart);
  return *this;
}
Sequence& Sequence::unscaled(bool on) {
  if (auto* m = tm()) m->setUnscaled(h_, on);
  return *this;
}
bool Sequence::active() const {
  auto* m = tm();
  return m && m->alive(h_);
}
// The tweens of its steps are dropped with it, and none of their completions run.
void Sequence::kill() {
  if (auto* m = tm()) m->kill(h_, false);
}
void Sequence::pause() {
  if (auto* m = tm()) m->setPaused(h_, true);
}
void Sequence::play() {
  if (auto* m = tm()) m->setPaused(h_, false);
}

Tween Tweens::move(GameObject* o, Vec3 to, float s) {
  return position(kWorld, kAxesXYZ, o, to, s);
}
// The zeros are fillers: the axis mask makes only x count, so y and z stay free for other tweens.
Tween Tweens::moveX(GameObject* o, float x, float s) {
  return position(kWorld, kAxisX, o, {x, 0, 0}, s);
}
Tween Tweens::moveY(GameObject* o, float y, float s) {
  return position(kWorld, kAxisY, o, {0, y, 0}, s);
}
Tween Tweens::moveZ(GameObject* o, float z, float s) {
  return position(kWorld, kAxisZ, o, {0, 0, z}, s);
}
Tween Tweens::localMove(GameObject* o, Vec3 to, float s) {
  return position(kLocal, kAxesXYZ, o, to, s);
}
Tween Tweens::localMoveX(GameObject* o, float x, float s) {
  return position(kLocal, kAxisX, o, {x, 0, 0}, s);
}
Tween Tweens::localMoveY(GameObject* o, float y, float s) {
  return position(kLocal, kAxisY, o, {0, y, 0}, s);
}
Tween Tweens::localMoveZ(GameObject* o, float z, float s) {
  return position(kLocal, kAxisZ, o, {0, 0, z}, s);
}
Tween Tweens::jump(GameObject* o, Vec3 to, float power, int jumps, float s) {
  return jumpTween(kWorld, o, to, power, jumps, s);
}
Tween Tweens::localJump(GameObject* o, Vec3 to, float power, int jumps, float s) {
  return jumpTween(kLocal, o, to, power, jumps, s);
}
// The angle is a single number carried in the first component, hence the kAxisX mask.
Tween Tweens::rotate(GameObject* o, float d, float s) {
  return make(TweenProperty::Rotation, kWorld, kAxisX, o, {d, 0, 0}, s);
}
Tween Tweens::localRotate(GameObject* o, float d, float s) {
  return make(TweenProperty::Rotation, kLocal, kAxisX, o, {d, 0, 0}, s);
}
Tween Tweens::scale(GameObject* o, float u, float s) {
  return scaleTween(kAxesXYZ, o, {u, u, u}, s);
}
Tween Tweens::scale(GameObject* o, Vec3 to, float s) {
  return scaleTween(kAxesXYZ, o, to, s);
}
Tween Tweens::scaleX(GameObject* o, float x, float s) {
  return scaleTween(kAxisX, o, {x, 0, 0}, s);
}
Tween Tweens::scaleY(GameObject* o, float y, float s) {
  return scaleTween(kAxisY, o, {0, y, 0}, s);
}
Tween Tweens::scaleZ(GameObject* o, float z, float s) {
  return scaleTween(kAxisZ, o, {0, 0, z}, s);
}
Tween Tweens::color(GameObject* o, Color to, float s) {
  return make(TweenProperty::Color, kLocal, kAxesAll, o, {to.r, to.g, to.b}, s, to.a);
}
// Only the alpha axis is named, so the empty Vec3 does not turn the colour black.
Tween Tweens::fade(GameObject* o, float alpha, float s) {
  return make(TweenProperty::Color, kLocal, kAxisW, o, {}, s, alpha);
}
// The owner stands as the tween's target: a null one yields no tween, and kill(owner) ends this
// tween along with the others on that object.
Tween Tweens::value(GameObject* owner, float from, float to, float s,
                    InplaceFunction<void(float)> set) {
  TweenManager* m = tm();
  return Tween(m ? m->createValue(owner, from, to, s, std::move(set)) : Handle{});
}

Sequence Tweens::sequence(const Component* owner) {
  TweenManager* m = tm();
  // The sequence lives on the component's object and is also tied to the component, so it needs
  // both; if either is null the result is an empty handle.
  GameObject* o = owner ? owner->gameObject() : nullptr;
  return Sequence(m && o ? m->createSequence(o, TweenOwner::of(owner)) : Handle{});
}
Sequence Tweens::sequence(GameObject* owner) {
  TweenManager* m = tm();
  return Sequence(m ? m->createSequence(owner, TweenOwner::of(owner)) : Handle{});
}

// Returns how many tweens were ended, sequences and value tweens on the object included.
int Tweens::kill(GameObject* o, bool complete) {
  TweenManager* m = tm();
  return m && o ? m->killTarget(o->handle(), complete) : 0;
}
// The count includes tweens that were already paused.
int Tweens::pause(GameObject* o) {
  TweenManager* m = tm();
  return m && o ? m->pauseTarget(o->handle(), true) : 0;
}
int Tweens::play(GameObject* o) {
  TweenManager* m = tm();
  return m && o ? m->pauseTarget(o->handle(), false) : 0;
}
bool Tweens::isTweening(GameObject* o) {
  TweenManager* m = tm();
  return m && o && m->hasTarget(o->handle());
}
int Tweens::killAll(bool complete) {
  TweenManager* m = tm();
  return m ? m->killAll(complete) : 0;
}
// Paused tweens count, but those whose target no longer resolves do not.
int Tweens::activeCount() {
  TweenManager* m = tm();
  return m ? m->count() : 0;
}

}  // namespace hh
