/*
 * Drives the site vehicles through their jobs as chains of timed tweens: a step starts its
 * movements, and the completion callback of one of them starts the next step. Truck6Working picks
 * its leg from two flags at successive EnterScreen calls. The rail truck and the digger use
 * counter for the current rail or dig and show their button between rounds, while the mixer waits
 * between TruckStarted and AddCement. At the end of its job a truck sets done_ and then reports to
 * the WorkingMain found by site().
 */
#include "minigames/site/machines.h"

#include <string>

#include "components/keep_in_view.h"
#include "components/truck_control.h"
#include "core/sound_manager.h"
#include "minigames/site/site_calls.h"
#include "minigames/site/working_main.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

using namespace site_calls;

void showChild(GameObject* o, int i, bool on) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->setActive(on);
}

// Child 0 is the standing look, child 1 the driving look.
void lookDriving(GameObject* truck, bool driving) {
  showChild(truck, 0, !driving);
  showChild(truck, 1, driving);
}

void tyres(GameObject* vehicle, bool active, int x) {
  if (auto* tc = vehicle ? vehicle->getComponent<TruckControl>() : nullptr)
    tc->AnimationControlTyre2(active, x);
}

// The site controller on the main camera's object.
WorkingMain* site() {
  // The camera's component is the fallback when current() gives nothing; the result can still be
  // null, so callers test it.
  if (WorkingMain* m = WorkingMain::current()) return m;
  Camera* cam = Camera::main();
  GameObject* o = cam ? cam->gameObject() : nullptr;
  return o ? o->getComponent<WorkingMain>() : nullptr;
}

// An index outside the list gives null, so a counter that has run past the last entry reads
// nothing out of bounds.
GameObject* at(const std::vector<ObjectRef>& v, int i) {
  return i >= 0 && i < int(v.size()) ? v[size_t(i)].get() : nullptr;
}

}  // namespace

// ---- truck 2 ----

namespace {
// Truck 2 drives in, backs under its mask, comes out to wait, then leaves (local x, seconds).
constexpr float kEnterX = 5, kEnterSeconds = 3;
constexpr float kUnderMaskX = -4.8f, kUnderMaskSeconds = 2;
constexpr float kWaitsRight = 6, kWaitsRightSeconds = 3, kWaitsRightDelay = 0.2f;
constexpr float kGoneRightX = 29, kGoneRightSeconds = 4;
constexpr int kVoiceEntered = 10;  // voice line (stored_keys::voiceLine number)
}  // namespace

// Does a different leg at each stage: the first drives in, the second backs under the mask and
// comes out, the third leaves. EnterScreenbool turns true only on arrival, when the main button
// appears, so a call before that would start the entry again.
void Truck6Working::EnterScreen() {
  GameObject* t = gameObject();
  if (!EnterScreenbool) {
    tyres(t, true, 1);
    loopClip(&SoundManager::truckgo);
    Tweens::localMoveX(t, kEnterX, kEnterSeconds).ease(Ease::Linear).onComplete(this, [this] {
      show(mainButton, true);
      voice(kVoiceEntered, &SoundManager::Work);
      EnterScreenbool = true;
      Log::info("Screen Entered");
      tyres(gameObject(), false, 1);
      stop(mud);
      stopLoop();
    });
  } else if (!offScreenBool) {
    OffScreenLeft();
    Log::info("Off Screen Left");
    Log::info("333");
    // Set when the second leg starts, not when it ends, so the next call takes the leaving branch.
    offScreenBool = true;
  } else {
    OffScreenRight();
    Log::info("Off Screen Right");
  }
  // The truck is still driving when this line runs, so it starts the mud for the leg just begun;
  // the first two legs stop it in their callbacks.
  play(mud);
}

void Truck6Working::OffScreenLeft() {
  GameObject* t = gameObject();
  tyres(t, true, -1);
  loopClip(&SoundManager::truckgo);
  Tweens::localMoveX(t, kUnderMaskX, kUnderMaskSeconds).ease(Ease::Linear).onComplete(this, [this] {
    show(maskRef, true);
    // From here the items show only outside the mask, so whatever part of them lies under maskRef
    // is hidden while the truck drives out.
    for (auto& item : items) {
      GameObject* o = item.get();
      if (auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr)
        sr->maskInteraction = MaskInteraction::VisibleOutsideMask;
    }
    GameObject* truck = gameObject();
    tyres(truck, true, 1);
    loopClip(&SoundManager::truckgo);
    // It waits for the last press with its whole body in the view.
    Tweens::localMoveX(truck, kWaitsRight, kWaitsRightSeconds)
        .ease(Ease::Linear)
        .delay(kWaitsRightDelay)
        .onComplete(this, [this] {
          show(mainButton, true);
          tyres(gameObject(), false, 1);
          stopLoop();
          stop(mud);
        });
  });
}

void Truck6Working::OffScreenRight() {
  GameObject* t = gameObject();
  tyres(t, true, 1);
  loopClip(&SoundManager::truckgo);
  Tweens::localMoveX(t, kGoneRightX, kGoneRightSeconds).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    // Set before the call below, so code that runs inside SceneLoadNext already sees this truck as
    // done.
    done_ = true;
    if (WorkingMain* w = site()) w->SceneLoadNext();
    stopLoop();
  });
}

// ---- truck 3 ----

namespace {
// Truck 3 lays three rails, stopping before each (world x, seconds).
constexpr int kRails = 3;
constexpr float kFirstRailX = -6.9f, kSecondRailX = -0.5f, kThirdRailX = 5.72f;
constexpr float kRailTruckArriveSeconds = 3, kNextRailSeconds = 2;
constexpr float kRailsGoneX = 20, kRailsGoneSeconds = 3;
constexpr int kVoiceRails = 24;  // voice lines (stored_keys::voiceLine numbers)
constexpr int kVoiceSecondRail = 7;
constexpr int kVoiceThirdRail = 8;
}  // namespace

void Truck3Working::TruckStart() {
  GameObject* t = gameObject();
  loopClip(&SoundManager::truckgo);
  lookDriving(t, true);
  tyres(t, true, 1);
  Tweens::moveX(t, kFirstRailX, kRailTruckArriveSeconds)
      .ease(Ease::Linear)
      .onComplete(this, [this] {
        voice(kVoiceRails, &SoundManager::Tracks);
        tyres(gameObject(), false, 1);
        lookDriving(gameObject(), false);
        // The first rail starts by itself on arrival; for the later ones driveOn stops at showing
        // Mainbtn.
        TruckWorking();
      });
}

// Starts the round for the rail at index counter: lift, carry, drop, swap, carriers back, drive
// on. Both pulleys take the same 0.5 seconds, so the callback on the second stands for both.
void Truck3Working::TruckWorking() {
  stopLoop();
  loopClip(&SoundManager::idle);
  Tweens::scaleY(pully1.get(), 0.8f, 0.5f);
  Tweens::scaleY(pully2.get(), 0.8f, 0.5f).onComplete(this, [this] { liftRail(); });
}

void Truck3Working::liftRail() {
  show(string1, true);
  show(string2, true);
  // The rail rises with the same 0.2 delay and 0.5 seconds in which the pulleys shrink from 0.8 to
  // 0.6, so they move as one.
  Tweens::localMoveY(at(Rails, counter), 0.95f, 0.5f).delay(0.2f);
  effect(&SoundManager::pick);
  Tweens::scaleY(pully1.get(), 0.6f, 0.5f).delay(0.2f);
  Tweens::scaleY(pully2.get(), 0.6f, 0.5f).delay(0.2f).onComplete(this, [this] { carryRail(); });
}

void Truck3Working::carryRail() {
  // Carriers and rail travel for the same second, which keeps them together; the carriers end 1.7
  // apart, close to their 1.64 at rest.
  Tweens::localMove(machine1.get(), {8.52f, 0.36f, 0}, 1);
  Tweens::localMove(machine2.get(), {10.22f, 0.36f, 0}, 1);
  Tweens::localMove(at(Rails, counter), {4.7f, 1.31f, 0}, 1).onComplete(this, [this] {
    dropRail();
  });
}

void Truck3Working::dropRail() {
  Tweens::scaleY(pully1.get(), 1.85f, 0.5f);
  Tweens::scaleY(pully2.get(), 1.85f, 0.5f);
  effect(&SoundManager::drop);
  Tweens::localMoveY(at(Rails, counter), -4.2f, 0.5f).onComplete(this, [this] { railLaid(); });
}

void Truck3Working::railLaid() {
  // The carried rail gives way to the one lying on the road. The three lists are read with one
  // index, so their order must match.
  if (GameObject* r = at(Rails, counter)) r->setActive(false);
  if (GameObject* r = at(Railsanim, counter)) r->setActive(false);
  if (GameObject* r = at(RoadRails, counter)) r->setActive(true);
  Tweens::scaleY(pully1.get(), 0.6f, 0.5f);
  Tweens::scaleY(pully2.get(), 0.6f, 0.5f).onComplete(this, [this] { carriersBack(); });
}

void Truck3Working::carriersBack() {
  // Raised only after the swap: the steps before look up the rail by the old value, and driveOn
  // reads the new one as the number of rails laid.
  ++counter;
  Tweens::localMove(machine1.get(), {0, 0, 0}, 1);
  Tweens::localMove(machine2.get(), {1.64f, 0, 0}, 1).onComplete(this, [this] { driveOn(); });
}

void Truck3Working::driveOn() {
  GameObject* t = gameObject();
  show(string1, false);
  show(string2, false);
  lookDriving(t, true);
  tyres(t, true, 1);
  stopLoop();
  loopClip(&SoundManager::truckgo);
  if (counter >= kRails) {
    Tweens::moveX(t, kRailsGoneX, kRailsGoneSeconds).ease(Ease::Linear).onComplete(this, [this] {
      Log::info("Completed");
      lookDriving(gameObject(), false);
      done_ = true;
      if (WorkingMain* w = site()) w->SceneLoadNext();
      tyres(gameObject(), false, 1);
      stopLoop();
    });
    return;
  }
  // With one rail laid the next stop is -0.5, with two it is 5.72; with three the function has
  // already returned.
  const bool first = counter == 1;
  Tweens::moveX(t, first ? kSecondRailX : kThirdRailX, kNextRailSeconds)
      .ease(Ease::Linear)
      .onComplete(this, [this, first] {
        show(Mainbtn, true);
        lookDriving(gameObject(), false);
        tyres(gameObject(), false, 1);
        voice(first ? kVoiceSecondRail : kVoiceThirdRail, &SoundManager::Work);
        stopLoop();
      });
}

// ---- truck 4 ----

namespace {
// Truck 4 digs three times, each dig raising the heap by a third, then a second truck brings the
// bars, which hop one after another into the pit.
constexpr float kHeapStep = 0.33f;  // the heap's scale after each dig grows by this
constexpr int kDigs = 3;
constexpr float kDigX = 1;  // world x where it digs
constexpr float kDiggerArriveSeconds = 3;
constexpr float kDigSeconds = 3;      // seconds one dig runs
constexpr float kHeapSeconds = 0.7f;  // seconds the heap and the side dirt take to grow
constexpr float kHeapDelay = 1.5f;    // into the dig
constexpr float kSideDirtDelay = 1.75f;
constexpr float kDustSeconds = 1.7f;    // seconds until the dust plays again
constexpr float kSecondTruckDelay = 1;  // seconds after the last dig until the swap
constexpr float kGoneLeftX = -20;
constexpr float kSwapSeconds = 4;  // seconds the digger takes to leave
constexpr float kSecondTruckX = -3;
constexpr float kSecondTruckSeconds = 3;
constexpr float kBarSeconds = 1.5f;    // seconds a bar takes to turn and hop into the pit
constexpr float kBarJumpPower = 5;     // world units above the straight line, below the banner
constexpr float kBarStagger = 0.2f;    // each bar waits this much less than the one before
constexpr float kBarsDoneSeconds = 6;  // seconds after the bars start until the truck leaves
constexpr float kSecondGoneSeconds = 3;
constexpr int kVoiceDig = 9;  // voice line (stored_keys::voiceLine number)
}  // namespace

void Truck4Working::start() {
  scale = kHeapStep;
}

void Truck4Working::TruckStart() {
  GameObject* t = gameObject();
  loopClip(&SoundManager::truckgo);
  lookDriving(t, true);
  tyres(t, true, 1);
  play(mud);
  Tweens::moveX(t, kDigX, kDiggerArriveSeconds).ease(Ease::Linear).onComplete(this, [this] {
    stop(mud);
    tyres(gameObject(), false, 1);
    lookDriving(gameObject(), false);
    TruckWorking();
  });
}

void Truck4Working::TruckWorking() {
  loopClip(&SoundManager::idle);
  lookDriving(gameObject(), false);
  if (Animator* anim = truck.get()) anim->play("worki");
  effect(&SoundManager::digging);
  // The heap finishes growing at 1.5 + 0.7 = 2.2 seconds and the side dirt at 2.45, both before
  // SoilScale ends the dig at 3.
  invoke(&Truck4Working::SoilScale, kDigSeconds);
  Tweens::scale(soil.get(), scale, kHeapSeconds).ease(Ease::Linear).delay(kHeapDelay);
  Tweens::scale(sidedirt.get(), scale, kHeapSeconds).ease(Ease::Linear).delay(kSideDirtDelay);
  if (ParticleSystem* ps = parti.get()) {
    Ref<ParticleSystem> p(ps);
    // This tween serves as a timer: the dust plays again after 1.7 seconds, and SoilScale stops it
    // at 3. The lambda keeps a Ref and looks the particles up again then.
    Tweens::scale(ps->gameObject(), 1, kDustSeconds).onComplete([p] { play(p); });
  }
  // Raised after the tweens were given their target, so the three digs end at 0.33, 0.66 and 0.99.
  scale += kHeapStep;
}

void Truck4Working::SoilScale() {
  stop(parti);
  ++counter;
  // The first two digs bring the button back; the third calls the second truck instead, and the
  // button returns only when that truck has arrived.
  if (counter >= kDigs)
    invoke(&Truck4Working::SecondTruck, kSecondTruckDelay);
  else
    show(MainBtn, true);
  lookDriving(gameObject(), true);
  if (counter == 1) voice(kVoiceDig, &SoundManager::Work);
  loopClip(&SoundManager::truckgo);
}

void Truck4Working::SecondTruck() {
  GameObject* t = gameObject();
  lookDriving(t, true);
  loopClip(&SoundManager::truckgo);
  play(mud);
  tyres(t, true, -1);
  show(truck2, true);
  // The second truck's looks are the other way round: child 0 drives, child 1 rests.
  lookDriving(truck2.get(), false);
  // The trucks swap in turn: the digger takes 4 seconds to leave, and only then does the second
  // start its 3 seconds of driving in.
  Tweens::moveX(t, kGoneLeftX, kSwapSeconds).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    GameObject* second = truck2.get();
    if (!second) return;
    tyres(second, true, -1);
    Tweens::moveX(second, kSecondTruckX, kSecondTruckSeconds)
        .ease(Ease::Linear)
        .onComplete(this, [this] {
          lookDriving(truck2.get(), true);
          stopLoop();
          loopClip(&SoundManager::idle);
          tyres(truck2.get(), false, 1);
          show(MainBtn, true);
          showChild(soil.get(), 0, true);
          // The count of digs is finished with; AddingMaterial tests counter against the number of
          // bars and needs it back at 0.
          counter = 0;
        });
  });
}

void Truck4Working::AddingMaterial() {
  if (counter < int(barstruck.size())) {
    // One call sends the whole load. A bar with no place at the same index in barscement stays put
    // but still uses up its turn in the stagger.
    for (size_t i = 0; i < barstruck.size(); ++i) {
      GameObject* bar = barstruck[i].get();
      GameObject* place = i < barscement.size() ? barscement[i].get() : nullptr;
      if (bar && place) {
        Tweens::rotate(bar, 0, kBarSeconds).ease(Ease::Linear).delay(a);
        // As high as the view lets them: the top of each arc stays below the banner.
        const float power = jumpPowerBelowBanner(bar->position(), place->position(), kBarJumpPower,
                                                 drawnReach(*bar), Ease::Linear);
        Tweens::jump(bar, place->position(), power, 1, kBarSeconds).ease(Ease::Linear).delay(a);
      }
      // The delay drops by 0.2 seconds per bar, so later bars in the list start earlier: the
      // fourth moves 0.6 seconds before the first.
      a -= kBarStagger;
    }
  }
  // A fixed wait, not tied to the hops: as a hop lasts 1.5 seconds, the longest delay must stay
  // within 4.5 for the bars to land before the truck leaves.
  invoke(&Truck4Working::OnCompletion, kBarsDoneSeconds);
}

void Truck4Working::OnCompletion() {
  // Taken off its parent before the drive, so a moving parent cannot carry it away.
  if (GameObject* s = structure.get()) s->setParent(nullptr, true);
  GameObject* second = truck2.get();
  // False gives the driving look here, since this truck's two children are the other way round.
  lookDriving(second, false);
  tyres(second, true, -1);
  stopLoop();
  loopClip(&SoundManager::truckgo);
  Tweens::moveX(second, kGoneLeftX, kSecondGoneSeconds).ease(Ease::Linear).onComplete(this, [this] {
    tyres(truck2.get(), false, 1);
    showChild(soil.get(), 0, true);
    counter = 0;
    done_ = true;
    if (WorkingMain* w = site()) w->SceneLoadNext();
    stopLoop();
    Log::info("completed");
  });
}

// ---- truck 5 ----

namespace {
// Truck 5 backs up, lifts and tilts its drum, pours, swings back and leaves (local units,
// degrees, seconds).
constexpr float kPourX = 0;  // world x where it pours
constexpr float kMixerArriveSeconds = 3;
constexpr float kStandUp = 1.52f;
constexpr Vec3 kDrumPouring{-3, 0.25f, 0};
constexpr float kDrumTilt = -30;
constexpr float kTiltSeconds = 2;
constexpr float kHoldTiltSeconds = 1;
constexpr float kPourSeconds = 3;  // with no slab to show it, the pour just takes this long
constexpr float kSlabY = -4.85f;
constexpr float kSlabSinkSeconds = 1.5f;
constexpr float kSlabGrowDelay = 1;
constexpr float kSlabGrowSeconds = 2;
constexpr Vec3 kDrumRest{-2.95f, 0.5f, 0};
constexpr float kSwingBackSeconds = 1;
constexpr float kMixerGoneX = -25;
constexpr float kMixerGoneSeconds = 3;
constexpr int kVoiceCement = 25;  // voice line (stored_keys::voiceLine number)
}  // namespace

void Truck5Working::TruckStarted() {
  GameObject* t = gameObject();
  lookDriving(t, true);
  loopClip(&SoundManager::truckgo);
  tyres(t, true, 1);
  Tweens::moveX(t, kPourX, kMixerArriveSeconds).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    lookDriving(gameObject(), false);
    // Arrival only switches on the cement's collider and shows the hint; the pour waits for
    // AddCement.
    GameObject* c = cement.get();
    if (auto* col = c ? c->getComponent<Collider2D>() : nullptr) col->setEnabled(true);
    voice(kVoiceCement, &SoundManager::LoadCement);
    stopLoop();
    show(indi, true);
  });
}

void Truck5Working::AddCement() {
  GameObject* drum = mixer.get();
  // The animator runs from here until pour stops it, through 2 seconds of tilting and 1 of
  // holding.
  if (auto* a = drum ? drum->getComponent<Animator>() : nullptr) a->setEnabled(true);
  Tweens::localMoveY(stand.get(), kStandUp, kTiltSeconds);
  Tweens::localMove(drum, kDrumPouring, kTiltSeconds);
  Tweens::localRotate(drum, kDrumTilt, kTiltSeconds).onComplete(this, [this] {
    // Held tilted for a moment before the cement runs.
    Tweens::localRotate(mixer.get(), kDrumTilt, kHoldTiltSeconds).onComplete(this, [this] {
      pour();
    });
  });
}

void Truck5Working::pour() {
  stopLoop();
  loopClip(&SoundManager::cementpour);
  GameObject* drum = mixer.get();
  if (auto* a = drum ? drum->getComponent<Animator>() : nullptr) a->setEnabled(false);
  play(cementparti);
  play(clouds);
  auto next = [this] { swingBack(); };
  GameObject* slab = cementslab.get();
  // Either way swingBack comes 3 seconds after the pour starts: the plain wait is 3, and the
  // slab's growth is a delay of 1 plus 2. The sinking ends at 1.5, so the growth carries the
  // callback.
  if (!slab) {
    callLater(kPourSeconds, next);
    return;
  }
  Tweens::moveY(slab, kSlabY, kSlabSinkSeconds);
  Tweens::scale(slab, 1, kSlabGrowSeconds).delay(kSlabGrowDelay).onComplete(this, next);
}

void Truck5Working::swingBack() {
  stop(cementparti);
  stop(clouds);
  stopLoop();
  effect2(&SoundManager::truckstart);
  show(bars, false);
  Tweens::localMoveY(stand.get(), 0, kSwingBackSeconds);
  GameObject* drum = mixer.get();
  Tweens::localMove(drum, kDrumRest, kSwingBackSeconds);
  Tweens::localRotate(drum, 0, kSwingBackSeconds).onComplete(this, [this] {
    // Turning to the angle it already has serves as a pause of 1 second before the truck drives
    // off.
    Tweens::localRotate(mixer.get(), 0, kHoldTiltSeconds).onComplete(this, [this] { leave(); });
  });
}

void Truck5Working::leave() {
  GameObject* t = gameObject();
  stopLoop();
  loopClip(&SoundManager::truckgo);
  lookDriving(t, true);
  tyres(t, true, 1);
  Tweens::moveX(t, kMixerGoneX, kMixerGoneSeconds).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    done_ = true;
    // The mixer reports through OnTruck5, where the other trucks here call SceneLoadNext.
    if (WorkingMain* w = site()) w->OnTruck5();
  });
}

}  // namespace hh
