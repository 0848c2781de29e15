/*
 * Keeps the coin balance, its stored copy and the counter on screen in step. start loads the
 * balance that AddCoins and RemoveCoins then change and save at once. Those calls also raise a
 * flag, and update moves score toward the balance over the next frames, so the number on display
 * may lag behind the real one. NotEnough starts a shake of the counter that update advances
 * separately, without touching the balance.
 */
#include "selection/coins.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace hh {

namespace {
// A stored balance may have been tampered with up to the integer limits.
int saturatingAdd(int a, int b) {
  // On overflow the sign of b tells which limit was crossed: adding a positive number can only
  // pass INT_MAX, a negative one only INT_MIN.
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}
}  // namespace

void Coins::start() {
  // Seeds the store on a first run, so the read below finds the starting coins; an existing
  // balance, even 0, is kept.
  if (!Prefs::hasKey(stored_keys::kCoins))
    Prefs::setInt(stored_keys::kCoins, GameManager::kStartingCoins);
  GameManager* gm = GameManager::Instance();
  gm->Coins = Prefs::getInt(stored_keys::kCoins);
  SetCoins(gm->Coins);
}

void Coins::show(int value) {
  if (UIText* t = Cointext.get()) t->text = std::to_string(value);
}

// Changes the display, not the balance. The flag makes update count up from score, which is 0 on a
// new component.
void Coins::SetCoins(int x) {
  show(x);
  IsSet = true;
}

void Coins::AddCoins(int x) {
  GameManager* gm = GameManager::Instance();
  gm->Coins = saturatingAdd(gm->Coins, x);
  Prefs::setInt(stored_keys::kCoins, gm->Coins);
  IsAdd = true;
}

void Coins::AddCoins2(int x) {
  AddCoins(x);
}

void Coins::RemoveCoins(int x) {
  GameManager* gm = GameManager::Instance();
  // -INT_MIN does not fit in an int, so that one value is replaced by INT_MAX before adding.
  gm->Coins = saturatingAdd(gm->Coins, x == INT_MIN ? INT_MAX : -x);
  Prefs::setInt(stored_keys::kCoins, gm->Coins);
  IsRemove = true;
}

void Coins::NotEnough() {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2("fail");
  UIText* t = Cointext.get();
  GameObject* frame = t ? t->gameObject()->parent() : nullptr;
  UIRect* r = frame ? frame->getComponent<UIRect>() : nullptr;
  // Without the counter's frame there is nothing to shake, but the sound has already played.
  if (!r) return;
  // A shake that starts during another keeps the place the counter rests at.
  if (shakeLeft_ <= 0) shakeRest_ = r->anchoredPosition;
  shakeLeft_ = kShakeSeconds;
}

void Coins::stepShake() {
  if (shakeLeft_ <= 0) return;
  UIText* t = Cointext.get();
  GameObject* frame = t ? t->gameObject()->parent() : nullptr;
  UIRect* r = frame ? frame->getComponent<UIRect>() : nullptr;
  if (!r) return;
  // Unscaled: the pop-up that asks for the coins may hold the game's time.
  shakeLeft_ = std::max(0.0f, shakeLeft_ - Time::unscaledDeltaTime());
  // Runs from 0 to 1 over the shake. At 1/16 the sine peaks and the swing is 40 * 15/16 = 37.5; at
  // 1 the factor (1 - done) is 0, which puts the counter back exactly at rest.
  const float done = 1 - shakeLeft_ / kShakeSeconds;
  // Four swings that die away, ending where it rests.
  const float swing = kShakeSwing * (1 - done) * std::sin(done * 8 * 3.14159265f);
  r->anchoredPosition = {shakeRest_.x + swing, shakeRest_.y};
}

void Coins::update() {
  stepShake();
  const int balance = GameManager::Instance()->Coins;
  const float dt = Time::deltaTime();
  if (IsSet) {
    if (score < balance) {
      time += dt;
      if (time > 0.01f) {
        // Small balances still take visible steps.
        score = saturatingAdd(score, balance < 50 ? 2 : balance / 50);
        time = 0;
        show(score);
      }
    } else {
      time = 0;
      IsSet = false;
      // Steps can overshoot, so the count ends by showing the balance itself. With 49 coins the
      // steps of 2 reach 50, then 49 is shown.
      show(balance);
    }
  }
  if (IsAdd) {
    if (score < balance) {
      time += dt;
      if (time > 0.05f) {
        // A top-up of 7500 takes 15 steps of 500, each more than 0.05 seconds after the last.
        score = saturatingAdd(score, 500);
        time = 0;
        show(score);
      }
    } else {
      time = 0;
      IsAdd = false;
      show(balance);
    }
  }
  if (IsRemove) {
    if (balance < score) {
      time += dt;
      if (time > 0.05f) {
        score = saturatingAdd(score, -500);
        time = 0;
        show(score);
      }
    } else {
      time = 0;
      IsRemove = false;
      show(balance);
    }
  }
}

}  // namespace hh
