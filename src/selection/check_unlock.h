#pragma once
// Skin items that unlock with coins or rewarded ads. Each locked item carries a CheckUnlock that
// knows its price, its ad count and its stored key (parent's name + "Skin" + the item's name);
// one Controller on the main camera runs the shared unlock pop-up.

#include <optional>
#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class CheckUnlock : public Component {
 public:
  int ItemPrice = 0;
  int adwatch = 0;
  bool Adwatched = false;
  // The item's own image sprite; taken at start.
  std::string thisitem;

  void start() override;

  // Fills the pop-up with this item; `forlocks` is the extra lock hidden on unlock.
  void Unlock(GameObject* forlocks);
  // Buys the item directly; refused unless the wallet holds more than the price.
  void OnUnlock();
  // Shows the item as unlocked and stores its key.
  void OnAdUnlkock();

  bool unlocked() const;
  // parent's name + "Skin" + the item's name.
  std::string key() const;

 private:
  void showUnlocked();
  // The parent's name, kept when the item starts.
  std::optional<std::string> group;
};

class Controller : public Component {
 public:
  ObjectRef UnlockPopup;
  ObjectRef forNotEnoughCoinsPanel;
  Ref<UIImage> unlock;
  ObjectRef lockerimg;
  ObjectRef newlock;
  Ref<UIText> pricenew, showprice;
  Ref<UIText> times;
  int count = 0;
  int currentprice = 0;
  int adcount = 0;
  std::string currentselected;

  void forUnlockpanel(int price, const std::string& item, const std::string& current,
                      GameObject* lockr, int watchadtime, GameObject* anotherlock);
  // Buys the chosen item from the pop-up, taking its price from the wallet.
  void forBuyCoins();
  // Tops the wallet up by kTopUpCoins and hides the note that it is short.
  void ForCoinBuy();
  static constexpr int kTopUpCoins = 7500;
  // One rewarded ad watched to the end for the chosen item.
  void Watchad2();
  // The pop-up's ad button: a rewarded ad whose reward is Watchad2.
  void unlockVideo();
  void AddCoins() {}

  // The text of `times` for `left` ads still needed.
  static std::string adsLeftText(int left);

 private:
  void AfterUnlocked();
};

}  // namespace hh
