#pragma once
// The coin wallet of a scene. The balance lives in GameManager::Coins and the stored key "Coins";
// this component writes both on every change and lets the shown number count toward the balance.

#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class Coins : public Component {
 public:
  Ref<UIText> Cointext;
  bool IsSet = false;
  bool IsAdd = false;
  bool IsRemove = false;
  // The value on display.
  int score = 0;
  // Seconds since the display last stepped, shared by the three counts.
  float time = 0;

  void start() override;
  void update() override;

  void SetCoins(int x);
  void AddCoins(int x);
  void AddCoins2(int x);
  // The caller checks that the balance suffices.
  void RemoveCoins(int x);
  // Too few coins for a price: the counter (the parent of Cointext) shakes from side to side
  // with the "fail" sound, a sign that needs no reading.
  void NotEnough();
  // Seconds the shake lasts, and how far it swings (UI reference pixels).
  static constexpr float kShakeSeconds = 0.5f;
  static constexpr float kShakeSwing = 40;

 private:
  void show(int value);
  void stepShake();
  // Seconds of shake left, and where the counter rests.
  float shakeLeft_ = 0;
  Vec2 shakeRest_{};
};

}  // namespace hh
