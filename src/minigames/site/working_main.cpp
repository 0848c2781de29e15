/*
 * Runs the construction site's jobs, from setting the scene for the chosen truck to loading the
 * next one. start picks the truck and its first stage, GameStarted lays out the ground at once,
 * and GameStarted2 sends the truck in after a pause. From there each drive or hold names the
 * method that follows, until one shows the main button and waits. A press runs the phase picked by
 * GameManager's work and raises that number by one. Trucks 0 and 1 are driven from here, trucks 2
 * to 5 partly or wholly by their machine components, and the jobs finish through SceneLoadNext.
 */
#include "minigames/site/working_main.h"

#include <stdexcept>
#include <string>

#include "components/indication.h"
#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "minigames/rules.h"
#include "minigames/site/for_bgs.h"
#include "minigames/site/for_house.h"
#include "minigames/site/machines.h"
#include "minigames/site/site_calls.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

using namespace site_calls;

// Where a truck stops to wait for the next press: its whole body in the view (17.8 units wide
// around x = 0). Truck 0 waits left of the soil heap, truck 1 right of the road works.
constexpr float kTruck0Waits = -6;
constexpr float kTruck1Waits = 5.9f;
constexpr float kGoneRightX = 20;    // world x where a truck has left to the right
constexpr float kDriveSeconds = 4;   // seconds of a drive across the site
constexpr float kSetOffSeconds = 1;  // seconds a truck stands before it sets off again
constexpr float kStartDelay = 2;     // seconds after the scene opens until the first job
constexpr float kWinSeconds = 1.5f;  // seconds the win effects play before the curtain
// Truck 0 pushes the soil heap: it backs off, then pushes while the heap shrinks.
constexpr float kTruck0InSeconds = 2;
constexpr float kTruck0BackX = -18;
constexpr float kTruck0BackSeconds = 3;
constexpr float kHeapPushed = 0.75f;  // the heap's scale once pushed
constexpr float kHeapPushSeconds = 3.5f;
constexpr float kHeapBackSeconds = 2;  // and its return to full size as the truck leaves
// Truck 1 drives to the quarry's loads, and is loaded there.
constexpr float kQuarryX = 0;
constexpr float kQuarrySeconds = 3;
constexpr float kLoadSeconds = 2;  // the rocks grow onto the truck this long
// Truck 1 tips its load at the site: the body tilts, the load shrinks into the road.
constexpr float kTipX = -6;
constexpr float kTipBackSeconds = 3;
constexpr float kTipTilt = 4;  // degrees
constexpr float kTipSeconds = 1;
constexpr float kJackUp = 1.3f;
constexpr float kJackDown = 0.24f;
constexpr float kTipDownSeconds = 0.5f;
constexpr float kLoadTipped = 0.2f;  // the load's scale once tipped
constexpr float kLoadTipSeconds = 7.5f;
constexpr float kTipDriveOffSeconds = 4.5f;
// Truck 5 backs up to the pit.
constexpr float kTruck5PitX = -2.5f;
// The house truck and the train at the end of truck 5's job (world x, seconds).
constexpr float kHouseTruckX = -5, kHouseTruckGoneX = -25;
constexpr float kTrainStopX = 2.15f, kTrainInSeconds = 5, kTrainStopSeconds = 3;
constexpr float kTrainGoneX = 20.15f, kTrainGoneSeconds = 3;
constexpr size_t kHouseDoneCheer = 5;  // the celebration played when the house is built
constexpr int kLastCheeringTruck = 3;  // trucks up to this one cheer when their job is done
constexpr int kRustEvery = 2;          // every second site visit goes on to the rust scene
// Voice lines (stored_keys::voiceLine numbers).
constexpr int kVoiceTruck0 = 11;
constexpr int kVoiceTruck3 = 12;
constexpr int kVoiceTruck4 = 13;
constexpr int kVoiceRemoveSand = 20;
constexpr int kVoiceHeapPushed = 14;
constexpr int kVoiceLoadSand = 21;
constexpr int kVoiceLoadRocks = 22;
constexpr int kVoiceTruck1AtSite = 15;
constexpr int kVoiceTruck5AtSite = 16;
constexpr int kVoiceMakeHouse = 26;

void showChild(const ObjectRef& o, int i, bool on) {
  GameObject* g = o.get();
  if (GameObject* c = g ? g->child(i) : nullptr) c->setActive(on);
}

// Moves a hint; a hint pointer also starts its later glides from the new place.
void placeHint(const ObjectRef& o, Vec3 at) {
  GameObject* h = o.get();
  if (!h) return;
  h->setPosition(at);
  if (auto* i = h->getComponent<indication>()) i->initialpos = at;
}

// Takes null, so callers can pass list entries and children without checking them first.
void unmask(GameObject* o) {
  if (auto* r = o ? o->getComponent<SpriteRenderer>() : nullptr)
    r->maskInteraction = MaskInteraction::None;
}

void unmaskChild(const ObjectRef& o, int i) {
  GameObject* g = o.get();
  unmask(g ? g->child(i) : nullptr);
}

void enableCollider(const ObjectRef& o, bool on) {
  GameObject* g = o.get();
  if (auto* c = g ? g->getComponent<Collider2D>() : nullptr) c->setEnabled(on);
}

void enableAnimator(const ObjectRef& o, bool on) {
  GameObject* g = o.get();
  if (auto* a = g ? g->getComponent<Animator>() : nullptr) a->setEnabled(on);
}

// Forward (1), backward (-1) or stopped wheels; `second` drives the other wheel set.
void tyres(const ObjectRef& vehicle, bool on, int x = 1, bool second = false) {
  GameObject* g = vehicle.get();
  TruckControl* tc = g ? g->getComponent<TruckControl>() : nullptr;
  if (!tc) return;
  if (second)
    tc->AnimationControlTyre3(on, x);
  else
    tc->AnimationControlTyre2(on, x);
}

// Finds the machine component on the truck, or null when the truck is gone or carries a different
// machine. Callers then skip the phase.
template <class T>
T* machine(const ObjectRef& truck) {
  GameObject* g = truck.get();
  return g ? g->getComponent<T>() : nullptr;
}

}  // namespace

// The controller sits on the main camera's object, and this is how WorkDrag reaches it. The result
// is null without a main camera or when that camera has no WorkingMain.
WorkingMain* WorkingMain::current() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->getComponent<WorkingMain>() : nullptr;
}

// Moves the object along x at constant speed and calls the given method on arrival. Passing null
// for the method gives a plain move. This chaining carries the order of a job, so a step that
// forgets its follower ends the sequence there.
Tween WorkingMain::drive(const ObjectRef& o, float x, float seconds, void (WorkingMain::*then)()) {
  Tween t = Tweens::moveX(o.get(), x, seconds).ease(Ease::Linear);
  if (then) {
    t.onComplete(this, [this, then] { (this->*then)(); });
  }
  return t;
}

// A pause made from a drive to the object's present x, so nothing moves while the time runs. It
// reads the position when called, so any jump to a new place has to come first. With the object
// gone, the following step is never called.
Tween WorkingMain::hold(const ObjectRef& o, float seconds, void (WorkingMain::*then)()) {
  GameObject* g = o.get();
  return g ? drive(o, g->position().x, seconds, then) : Tween{};
}

void WorkingMain::start() {
  GameManager* gm = GameManager::Instance();
  const int t = gm->TruckChoosed;
  static constexpr int kFirstStage[6] = {0, 2, 4, 6, 8, 11};
  // Each truck owns a run of stages that MainWorkingBtn switches on: truck 0 has 0 and 1, truck 1
  // has 2 and 3, truck 2 has 4 and 5, truck 3 has 6 and 7, truck 4 has 8 to 10, and truck 5 begins
  // at 11. Adding a press to a job means renumbering the runs after it.
  if (t >= 0 && t < 6) gm->work = kFirstStage[t];
  if (t == 3) {
    if (GameObject* w = working.get()) {
      w->setPosition({0, -1, 0});
      w->setLocalScale({1, 0.8f, 0});
    }
    if (GameObject* r = Rails.get()) r->setPosition({0, -0.5f, 0});
    if (GameObject* r = Trucks2.get()) r->setPosition({0, -1.1f, 0});
  }
  if (t >= 0 && t < int(trucks.size())) truck = trucks[size_t(t)];
  show(truck, true);

  // Trucks 1 and 5 begin at the quarry, which is BG2 with the planks. They switch to the site's
  // BG1 later, while the truck is out of view. The other jobs open on BG1 directly.
  if (t == 1 || t == 5) {
    show(BG1, false);
    show(BG2, true);
    show(planks, true);
  } else {
    show(BG1, true);
    if (ForBgs* b = backgrounds.get()) b->ForBackgrounds();
    show(BG2, false);
  }

  // Publishes the job's progress for scripts and accepts two fields from them. Returning false
  // leaves other field names unhandled. The two known ones throw unless the value is true, truck 5
  // is chosen and the event hasn't happened yet, which keeps OnCement and OnTruck5 from being run
  // twice this way.
  state_ = DebugStateEntry(
      "site",
      [this] {
        GameObject* tr = truck.get();
        return nlohmann::json{{"siteRocks", IsRocks},
                              {"siteButton", MainBtn && MainBtn->activeInHierarchy()},
                              {"sitePresses", presses_},
                              {"siteHouseCalls", houseCalls_},
                              {"siteTruckX", tr ? tr->position().x : 0.0f}};
      },
      // Scripts can stand in for the mixer truck: the cement landed, the mixer has left.
      [this](const std::string& field, const nlohmann::json& v) {
        const bool cement = field == "siteCement";
        if (!cement && field != "siteHouseTruck") return false;
        if (v != true) throw std::runtime_error(field + " takes true");
        if (GameManager::Instance()->TruckChoosed != 5)
          throw std::runtime_error(field + " belongs to truck 5's job");
        bool& done = cement ? cementIn_ : houseTruckIn_;
        if (done) throw std::runtime_error(field + " has already happened");
        if (cement)
          OnCement();
        else
          OnTruck5();
        return true;
      });

  // With the trucks completed the scene is only dressed with its backgrounds and truck, and no job
  // starts.
  if (gm->TrucksCompleted) return;
  GameStarted(t);
  invoke(&WorkingMain::start2, kStartDelay);
}

void WorkingMain::start2() {
  GameStarted2(GameManager::Instance()->TruckChoosed);
}

void WorkingMain::ToActive() {
  show(sandroad, true);
  show(rocksroad, true);
  show(Rails, true);
  // Items 0 to 5 are unmasked, or fewer if the list is shorter.
  for (size_t i = 0; i < items.size() && i < 6; ++i) unmask(items[i].get());
}

// Shows the ground as the earlier jobs leave it, so a later truck finds more of the road in place.
// Truck 1 gets only its loads and two unmasked items, truck 3 the roads and the rails object,
// trucks 4 and 5 also the first four rails. Truck 0 needs nothing here.
void WorkingMain::GameStarted(int x) {
  switch (x) {
    case 1:
      show(sand, true);
      show(rocks, true);
      for (size_t i = 0; i < items.size() && i < 2; ++i) unmask(items[i].get());
      break;
    case 2:
      show(mainRoad, true);
      show(sandroad, true);
      show(rocksroad, true);
      for (size_t i = 0; i < items.size() && i < 6; ++i) unmask(items[i].get());
      Log::info("2112");
      break;
    case 3:
      show(mainRoad, true);
      ToActive();
      unmask(mainRoad.get());
      break;
    case 4:
      ToActive();
      show(mainRoad, true);
      unmask(mainRoad.get());
      for (int i = 0; i < 4; ++i) showChild(Rails, i, true);
      break;
    case 5:
      ToActive();
      // The road truck 2 laid is still there when the mixer comes.
      show(mainRoad, true);
      unmask(mainRoad.get());
      // Truck 5 pours into the pit, so the dug hole is shown at full size with its sprite switched
      // on.
      if (GameObject* d = Digged.get()) {
        d->setLocalScale({1, 1, 1});
        if (GameObject* c = d->child(0))
          if (auto* r = c->getComponent<SpriteRenderer>()) r->setEnabled(true);
      }
      for (int i = 0; i < 4; ++i) showChild(Rails, i, true);
      placeHint(inditruck, {-8.12f, 2.58f, 0});
      Tweens::rotate(inditruck.get(), 0, 0.1f);
      placeHint(indisand, {0, -1.3f, 0});
      break;
    default:
      break;
  }
}

// Sends the chosen truck in. Mind the names: ForTruck1 and the truck1 steps belong to truck 0,
// ForTruck2 and the truck2 steps to truck 1, while the truck5 steps do belong to truck 5.
void WorkingMain::GameStarted2(int x) {
  switch (x) {
    case 0:
      ForTruck1();
      voice(kVoiceTruck0, &SoundManager::Work);
      break;
    case 1:
      ForTruck2();
      break;
    case 2:
      if (auto* m = machine<Truck6Working>(truck)) m->EnterScreen();
      break;
    case 3:
      if (auto* m = machine<Truck3Working>(truck)) m->TruckStart();
      voice(kVoiceTruck3, &SoundManager::Work);
      break;
    case 4:
      voice(kVoiceTruck4, &SoundManager::Work);
      if (auto* m = machine<Truck4Working>(truck)) m->TruckStart();
      break;
    case 5:
      if (auto* m = machine<Truck5Working>(truck)) m->TruckStarted();
      break;
    default:
      break;
  }
}

void WorkingMain::MainWorkingBtn() {
  // The button hides at the press, so a phase can only start from a shown button.
  GameObject* btn = MainBtn.get();
  // A press while the button is hidden is dropped before anything is counted, so a double tap
  // can't skip a stage. Without a button object the press goes through.
  if (btn && !btn->activeInHierarchy()) return;
  show(MainBtn, false);
  ++presses_;
  GameManager* gm = GameManager::Instance();
  // The stage is read once, before the phase runs, and raised after the switch. For truck 4 the
  // presses see 8, 9 and 10: two calls of TruckWorking, then one of AddingMaterial.
  const int w = gm->work;
  switch (w) {
    case 0:
      TruckMove1();
      play(mud1);
      break;
    case 1:
      TruckMove2();
      play(mud1);
      break;
    case 2:
    case 3:
      play(mud2);
      DroppingSand();
      break;
    case 4:
    case 5:
      if (auto* m = machine<Truck6Working>(truck)) m->EnterScreen();
      break;
    case 6:
    case 7:
      if (auto* m = machine<Truck3Working>(truck)) m->TruckWorking();
      break;
    case 8:
    case 9:
      if (auto* m = machine<Truck4Working>(truck)) m->TruckWorking();
      break;
    case 10:
      if (auto* m = machine<Truck4Working>(truck)) m->AddingMaterial();
      break;
    case 11:
      if (auto* m = machine<Truck5Working>(truck)) m->AddCement();
      break;
    default:
      // Stage 12 follows the mixer's stage 11, so this is the press on the house truck. Its load,
      // child 1, holds the ForHouse that builds the house.
      if (w >= 12) {
        GameObject* th = truckhouse.get();
        GameObject* load = th ? th->child(1) : nullptr;
        if (auto* h = load ? load->getComponent<ForHouse>() : nullptr) h->HouseStart();
      }
      break;
  }
  ++gm->work;
}

// Truck 0 drives up to the soil heap.
void WorkingMain::ForTruck1() {
  loopClip(&SoundManager::truckgo);
  play(mud1);
  tyres(truck, true, 1);
  drive(truck, kTruck0Waits, kTruck0InSeconds, &WorkingMain::truck1Arrived);
}

// Showing the button hands control to the child; the job rests here until the press that runs
// TruckMove1.
void WorkingMain::truck1Arrived() {
  stopLoop();
  loopClip(&SoundManager::idle);
  stop(mud1);
  show(MainBtn, true);
  tyres(truck, false);
  voice(kVoiceRemoveSand, &SoundManager::RemoveSand);
}

// First press: the truck reverses out to x = -18, stands for a second, then comes back in
// truck1Push to shove the heap.
void WorkingMain::TruckMove1() {
  stopLoop();
  loopClip(&SoundManager::truckgo);
  tyres(truck, true, -1);
  drive(truck, kTruck0BackX, kTruck0BackSeconds, &WorkingMain::truck1BackedOff);
}

void WorkingMain::truck1BackedOff() {
  tyres(truck, false);
  hold(truck, kSetOffSeconds, &WorkingMain::truck1Push);
}

void WorkingMain::truck1Push() {
  play(dirtparti);
  effect(&SoundManager::excavator);
  loopClip(&SoundManager::truckgo);
  show(MaskSoil, true);
  tyres(truck, true, 1);
  // The heap shrinks to 0.75 in 3.5 seconds while the truck covers the 12 units from -18 to -6 in
  // 4, so the heap is done half a second before the truck stops and the button returns.
  Tweens::scale(Soil.get(), kHeapPushed, kHeapPushSeconds).ease(Ease::Linear);
  drive(truck, kTruck0Waits, kDriveSeconds, &WorkingMain::truck1Pushed);
}

void WorkingMain::truck1Pushed() {
  stop(dirtparti);
  show(MainBtn, true);
  stopLoop();
  loopClip(&SoundManager::idle);
  stop(mud1);
  voice(kVoiceHeapPushed, &SoundManager::Work);
  tyres(truck, false);
}

// Second press: the truck drives off to the right in 4 seconds while the heap grows back to full
// size in the first 2. Leaving the view ends truck 0's job.
void WorkingMain::TruckMove2() {
  stopLoop();
  loopClip(&SoundManager::truckgo);
  tyres(truck, true, 1);
  Tweens::scale(Soil.get(), 1, kHeapBackSeconds).ease(Ease::Linear);
  play(dirtparti);
  effect(&SoundManager::excavator);
  loopClip(&SoundManager::truckgo);
  drive(truck, kGoneRightX, kDriveSeconds, &WorkingMain::truck1Left);
}

void WorkingMain::truck1Left() {
  stop(dirtparti);
  stopLoop();
  tyres(truck, false);
  SceneLoadNext();
}

// Truck 1 drives up to the quarry's loads.
void WorkingMain::ForTruck2() {
  loopClip(&SoundManager::truckgo);
  // Truck 1 swaps two looks: child 4 for driving in, with the second wheel set, and child 0 for
  // standing and tipping, with the first set. Change the look and the wheel set together.
  showChild(truck, 0, false);
  showChild(truck, 4, true);
  tyres(truck, true, 1, true);
  drive(truck, kQuarryX, kQuarrySeconds, &WorkingMain::truck2AtQuarry);
}

void WorkingMain::truck2AtQuarry() {
  stopLoop();
  showChild(truck, 0, true);
  showChild(truck, 4, false);
  tyres(truck, false, 1, true);
  // The loads are opened in turn: the sand's collider goes on here, the rocks' only in OnSand,
  // which fixes the order of the two drags.
  enableCollider(sand, true);
  show(indisand, true);
  voice(kVoiceLoadSand, &SoundManager::LoadSand);
}

// Called by WorkDrag when the sand's hop ends. The same hint object is reused for the rocks, and
// placeHint also moves the start of its glide so that it doesn't return to the sand.
void WorkingMain::OnSand() {
  show(sand, false);
  placeHint(indisand, {6.3f, -1.3f, 0});
  voice(kVoiceLoadRocks, &SoundManager::LoadRocks);
  enableCollider(rocks, true);
  show(indisand, true);
}

void WorkingMain::OnStone() {
  show(rocks, false);
  enableCollider(truck, false);
  // The rocks take 2 seconds to grow but the truck stands for only 1, so they are still growing
  // during the first second of the drive.
  Tweens::scale(rocktruck.get(), 1, kLoadSeconds);
  showChild(truck, 0, false);
  showChild(truck, 4, true);
  stopLoop();
  effect2(&SoundManager::truckstart);
  hold(truck, kSetOffSeconds, &WorkingMain::truck2LeaveQuarry);
}

void WorkingMain::truck2LeaveQuarry() {
  loopClip(&SoundManager::truckgo);
  tyres(truck, true, 1, true);
  drive(truck, kGoneRightX, kDriveSeconds, &WorkingMain::truck2LeftQuarry);
}

void WorkingMain::truck2LeftQuarry() {
  show(rocktruck, false);
  show(sandtruck, true);
  // The truck left at x = 20 and is put back at -20, both outside a view that ends near 8.9 on
  // either side. The jump comes before hold, which would otherwise pull the truck towards its old
  // x.
  if (GameObject* tr = truck.get()) tr->setPosition({-20, -0.25f, 0});
  hold(truck, kSetOffSeconds, &WorkingMain::truck2ToSite);
}

void WorkingMain::truck2ToSite() {
  // The scenery changes from quarry to site while the truck is still off screen, just before it
  // drives in.
  show(BG1, true);
  if (ForBgs* b = backgrounds.get()) b->ForBackgrounds();
  show(BG2, false);
  show(planks, false);
  drive(truck, kTruck1Waits, kDriveSeconds, &WorkingMain::truck2AtSite);
}

void WorkingMain::truck2AtSite() {
  tyres(truck, false, 1, true);
  show(MainBtn, true);
  voice(kVoiceTruck1AtSite, &SoundManager::Work);
  stopLoop();
  loopClip(&SoundManager::idle);
}

// Runs for both of truck 1's presses, stages 2 and 3. IsRocks, not the stage, decides in tip which
// load comes off.
void WorkingMain::DroppingSand() {
  stopLoop();
  loopClip(&SoundManager::truckgo);
  tyres(truck, true, -1, true);
  drive(truck, kTipX, kTipBackSeconds, &WorkingMain::tip);
}

void WorkingMain::tip() {
  effect2(&SoundManager::pouring);
  GameObject* body = truck2back.get();
  // Fixes which load this tip is for, so the branch here and the callback 7.5 seconds later agree
  // even if IsRocks changes.
  const bool rocksNow = IsRocks;
  ObjectRef load = rocksNow ? rocktruck : sandtruck;
  if (rocksNow) {
    show(rocksroad, true);
    // The load is hung on the truck's body so that it follows the tilt.
    if (GameObject* r = rocktruck.get()) r->setParent(body, true);
    play(rockparti);
  } else {
    if (GameObject* s = sandtruck.get()) s->setParent(body, true);
    show(sandroad, true);
    play(sandparti);
  }
  showChild(truck, 0, true);
  showChild(truck, 4, false);
  Tweens::rotate(body, kTipTilt, kTipSeconds);
  Tweens::localMoveY(jack2.get(), kJackUp, kTipSeconds);
  enableAnimator(ladder, true);
  tyres(truck, false, 1, true);
  hold(truck, kSetOffSeconds, &WorkingMain::tipDriveOff);
  // Two chains run side by side from here. The truck stands 1 second and drives 4.5, gone after
  // 5.5 seconds, while the load shrinks for 7.5. The load's tween decides what comes next, so it
  // must outlast the truck's chain by more than the half second that lowering the body takes.
  Tweens::scale(load.get(), kLoadTipped, kLoadTipSeconds).onComplete(this, [this, rocksNow] {
    if (rocksNow)
      stonesTipped();
    else
      sandTipped();
  });
}

void WorkingMain::tipDriveOff() {
  tyres(truck, true, 1);
  drive(truck, kGoneRightX, kTipDriveOffSeconds, &WorkingMain::tipDrivenOff);
}

void WorkingMain::tipDrivenOff() {
  stop(rockparti);
  stop(sandparti);
  tyres(truck, false);
  enableAnimator(ladder, false);
  // The body and jack go down once the truck has reached x = 20, out of sight, ready for the next
  // trip.
  Tweens::rotate(truck2back.get(), 0, kTipDownSeconds);
  Tweens::localMoveY(jack2.get(), kJackDown, kTipDownSeconds);
}

void WorkingMain::sandTipped() {
  unmaskChild(sandroad, 0);
  unmaskChild(sandroad, 1);
  show(rocktruck, true);
  // From now on tip unloads the rocks. This is the step that makes the second trip differ from the
  // first.
  IsRocks = true;
  GameObject* tr = truck.get();
  if (!tr) return;
  // Stops whatever tween still holds the truck before it is moved to the left edge, as a running
  // drive would drag it away again. The short scale tween then starts the second drive in.
  Tweens::kill(tr);
  tr->setPosition({-20, -0.25f, 0});
  tyres(truck, false);
  Tweens::scale(tr, 0.9f, 0.1f).onComplete(this, [this] {
    showChild(truck, 0, false);
    showChild(truck, 4, true);
    tyres(truck, true, 1, true);
    drive(truck, kTruck1Waits, kDriveSeconds, &WorkingMain::truck2Back);
  });
}

void WorkingMain::truck2Back() {
  stopLoop();
  loopClip(&SoundManager::idle);
  tyres(truck, false, 1, true);
  show(MainBtn, true);
}

void WorkingMain::stonesTipped() {
  unmaskChild(rocksroad, 0);
  unmaskChild(rocksroad, 1);
  show(rocktruck, true);
  IsRocks = true;
  GameObject* tr = truck.get();
  if (!tr) return;
  Tweens::kill(tr);
  tyres(truck, false);
  // The truck is already at 0.9 from sandTipped, so this tween mainly serves as a one second wait
  // before the job is closed.
  Tweens::scale(tr, 0.9f, 1).onComplete(this, [this] {
    tyres(truck, false);
    SceneLoadNext();
    stopLoop();
  });
}

// Truck 5's cement is on board: it leaves the quarry and backs up to the pit.
void WorkingMain::OnCement() {
  // Also blocks a later siteCement from a script, whichever way the cement arrived.
  cementIn_ = true;
  showChild(truck, 0, false);
  showChild(truck, 1, true);
  stopLoop();
  effect2(&SoundManager::truckstart);
  hold(truck, kSetOffSeconds, &WorkingMain::truck5LeaveQuarry);
}

void WorkingMain::truck5LeaveQuarry() {
  loopClip(&SoundManager::truckgo);
  tyres(truck, true, 1);
  drive(truck, kGoneRightX, kDriveSeconds, &WorkingMain::truck5LeftQuarry);
}

void WorkingMain::truck5LeftQuarry() {
  show(sandtruck, true);
  tyres(truck, false);
  show(BG1, true);
  if (ForBgs* b = backgrounds.get()) b->ForBackgrounds();
  show(BG2, false);
  show(planks, false);
  if (GameObject* tr = truck.get()) {
    // Mirroring the truck along x lets it back in: it travels right from -20 to -2.5 while its
    // wheels turn backward.
    tr->setLocalScale({-1, 1, 1});
    tr->setPosition({-20, -0.25f, 0});
  }
  hold(truck, kSetOffSeconds, &WorkingMain::truck5ToSite);
}

void WorkingMain::truck5ToSite() {
  tyres(truck, true, -1);
  drive(truck, kTruck5PitX, kDriveSeconds, &WorkingMain::truck5AtSite);
}

// The wheels stop, the standing look returns and the button appears. That press is stage 11 and
// calls AddCement on the mixer.
void WorkingMain::truck5AtSite() {
  stopLoop();
  tyres(truck, false);
  showChild(truck, 0, true);
  showChild(truck, 1, false);
  voice(kVoiceTruck5AtSite, &SoundManager::Work);
  show(MainBtn, true);
}

void WorkingMain::OnTruck5() {
  houseTruckIn_ = true;
  show(truckhouse, true);
  // The chosen house's number picks the child of the shadow object to show, so those children must
  // be in the same order as the house numbers.
  const int h = GameManager::Instance()->HouseChoosed;
  if (GameObject* s = ShadowHosues.get())
    if (GameObject* c = s->child(h)) c->setActive(true);
  showChild(truckhouse, 0, false);
  showChild(truckhouse, 2, true);
  // The wheels turn backward on the way in and forward when OnHouse sends the truck off to x =
  // -25.
  tyres(truckhouse, true, -1);
  drive(truckhouse, kHouseTruckX, kDriveSeconds, &WorkingMain::houseTruckArrived);
}

void WorkingMain::houseTruckArrived() {
  tyres(truckhouse, false);
  showChild(truckhouse, 0, true);
  showChild(truckhouse, 2, false);
  show(MainBtn, true);
  stopLoop();
  loopClip(&SoundManager::idle);
  voice(kVoiceMakeHouse, &SoundManager::MakeHouse);
}

// Starts the closing chain: the house truck leaves, the train comes in, halts for 3 seconds and
// goes. The train is shown now but moves only in houseTruckLeft. The call count goes out as
// siteHouseCalls.
void WorkingMain::OnHouse() {
  ++houseCalls_;
  showChild(truckhouse, 0, false);
  showChild(truckhouse, 2, true);
  stopLoop();
  show(train, true);
  loopClip(&SoundManager::truckgo);
  showChild(train, 0, true);
  tyres(truckhouse, true, 1);
  drive(truckhouse, kHouseTruckGoneX, kDriveSeconds, &WorkingMain::houseTruckLeft);
}

void WorkingMain::houseTruckLeft() {
  // The size test guards the fixed index 5, so a shorter list of celebrations just plays none.
  if (SoundManager* sm = sound(); sm && sm->Celebrations.size() > kHouseDoneCheer)
    sm->PlayEffect(sm->Celebrations[kHouseDoneCheer]);
  tyres(truckhouse, false);
  loopClip(&SoundManager::train2);
  if (SoundManager* sm = sound()) sm->PlayLooptracks();
  tyres(train, true, 1);
  drive(train, kTrainStopX, kTrainInSeconds, &WorkingMain::trainHalted);
}

void WorkingMain::trainHalted() {
  stopLoop();
  // The ForTracks source is stopped separately from the loop, and trainLeaves starts both sounds
  // again.
  if (SoundManager* sm = sound())
    if (AudioSource* a = sm->ForTracks.get()) a->stop();
  showChild(train, 0, false);
  showChild(train, 1, true);
  hold(train, kTrainStopSeconds, &WorkingMain::trainLeaves);
}

void WorkingMain::trainLeaves() {
  loopClip(&SoundManager::train2);
  if (SoundManager* sm = sound()) sm->PlayLooptracks();
  showChild(train, 0, true);
  showChild(train, 1, false);
  // The train covers 18 units in 3 seconds, from 2.15 to 20.15, and its arrival there ends truck
  // 5's job through the same exit as the others.
  drive(train, kTrainGoneX, kTrainGoneSeconds, &WorkingMain::SceneLoadNext);
}

// The common end of a job: effects first, then the curtain 1.5 seconds later. Trucks 0 to 3 get a
// random cheer here; truck 5's celebration was already played in houseTruckLeft.
void WorkingMain::SceneLoadNext() {
  play(win1);
  play(win2);
  if (GameManager::Instance()->TruckChoosed <= kLastCheeringTruck) PlayRandomCheer();
  effect2(&SoundManager::t1);
  stopLoop();
  invoke(&WorkingMain::SceneLoadNext2, kWinSeconds);
}

void WorkingMain::SceneLoadNext2() {
  GameManager* gm = GameManager::Instance();
  Log::info(std::to_string(gm->working));
  effect2(&SoundManager::loading);
  invoke(&WorkingMain::Toload, kCurtainSeconds);
  if (hh::loading* l = loading.get()) l->LoadDisable();
  gm->loading = 6;
  // Rust is tested before it is raised, so a count of 0 selects 12, 1 leaves 6 and 2 selects 12
  // again. Both values are set before Toload runs, since that call waits for the curtain.
  if (gm->Rust % kRustEvery == 0) gm->loading = 12;
  ++gm->Rust;
  ++gm->working;
}

// Closes the popup and goes through the same curtain, but with loading fixed at 6 and without
// touching the Rust and working counts.
void WorkingMain::AdPopupClose() {
  show(Adpopup, false);
  invoke(&WorkingMain::Toload, kCurtainSeconds);
  if (hh::loading* l = loading.get()) l->LoadDisable();
  GameManager::Instance()->loading = 6;
}

// Hands over to the SettingPopup on the main camera once the curtain time has passed. Without a
// camera or that component nothing is loaded.
void WorkingMain::Toload() {
  Camera* cam = Camera::main();
  SettingPopup* sp = cam ? cam->gameObject()->getComponent<SettingPopup>() : nullptr;
  if (sp) sp->nextforload();
}

}  // namespace hh
