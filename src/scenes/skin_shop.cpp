/*
 * Builds a row of truck colour swatches along the bottom of the given canvas and a hidden pop-up
 * for unlocking the locked ones. Tapping an open swatch stores its index as the chosen paint, then
 * showChoice reads that index back to move the ring and repaint the cards. Tapping a locked one
 * hands its CheckUnlock the padlock and shows the shared pop-up, whose buttons call the Controller
 * on the camera. The callbacks hold weak-style refs and test the objects they act on, so a tap
 * does nothing once those are gone.
 */
#include "scenes/skin_shop.h"

#include <string>

#include "ads/ad_placements.h"
#include "popups/popup_layout.h"
#include "scenes/common.h"
#include "selection/check_unlock.h"
#include "selection/mapselection.h"
#include "selection/truck_paint.h"

namespace hh {

namespace {

constexpr Color kInk{0.149f, 0.2f, 0.361f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr float kSwatch = 150;
// Centre to centre, so neighbouring swatches lie 185 - 150 = 35 units apart; the ring, 150 + 34 =
// 184 wide, just fits in one step.
constexpr float kSwatchStep = 185;
constexpr float kBarY = 95;

// Repaints the open looks of the cards and moves the ring to the chosen swatch.
void showChoice(GameObject* bar, mapselection* ms) {
  // The ring is the bar's child 0, so the swatch of paint i is child i + 1: paint 2 is child 3.
  // Any other child put before the swatches would shift the ring to the wrong one.
  const int chosen = chosenTruckPaint();
  if (GameObject* ring = bar->findChild("Chosen"))
    if (GameObject* item = bar->child(chosen + 1))
      ring->getComponent<UIRect>()->anchoredPosition =
          item->getComponent<UIRect>()->anchoredPosition;
  // Only the "Open" child of a card is painted; entries whose object is gone are skipped.
  for (const ObjectRef& card : ms->items)
    if (GameObject* c = card.get()) paintTruck(c->findChild("Open"));
}

struct PopUp {
  GameObject* root;
  Controller* controller;
};

// Builds the pop-up once, hidden, and fills the Controller's widget fields as it goes. All the
// locked swatches share this one panel.
PopUp buildPopUp(GameObject* camera) {
  auto* ctl = camera->addComponent<Controller>();
  // Above the title and the settings button, below the curtain.
  GameObject* canvas = makeCanvas("SkinPopupCanvas", 60);
  GameObject* root =
      makeImage(canvas, "SkinPopup", {{0.5f, 0.5f}, {0, 0}, {0, 0}, "", {0, 0, 0, 0.45f}, {1, 1}});
  GameObject* panel = makeImage(
      root, "SkinPanel", {{0.5f, 0.5f}, {kBesideMediumRectX, -60}, {1000, 640}, "popups/panel"});
  makeText(panel, "Heading", {{0.5f, 0.5f}, {0, 230}, {900, 100}, "", kInk}, "NEW COLOUR!", 72);
  ctl->unlock = makeImage(panel, "SkinImage", {{0.5f, 0.5f}, {0, 95}, {170, 170}, ""})
                    ->getComponent<UIImage>();
  ctl->times = makeText(panel, "Times", {{0.5f, 0.5f}, {0, -30}, {900, 70}, "", kInk}, "", 44)
                   ->getComponent<UIText>();
  Ref<Controller> ref(ctl);
  GameObject* buy = makeButton(panel, "SkinBuyButton",
                               {{0.5f, 0.5f}, {-230, -180}, {340, 160}, "popups/btn_yes"}, [ref] {
                                 if (Controller* c = ref.get()) c->forBuyCoins();
                               });
  // The coin lies on top of the button, so it must not catch the taps meant for it.
  makeImage(buy, "Coin", {{0.5f, 0.5f}, {-105, 0}, {90, 90}, "fx/coin"})
      ->getComponent<UIImage>()
      ->raycastTarget = false;
  ctl->pricenew = makeText(buy, "Price", {{0.5f, 0.5f}, {40, 0}, {220, 140}, "", kWhite}, "", 60)
                      ->getComponent<UIText>();
  ctl->showprice =
      makeText(panel, "ShowPrice", {{0.5f, 0.5f}, {250, 95}, {260, 90}, "", kInk}, "", 56)
          ->getComponent<UIText>();
  makeButton(panel, "SkinWatchButton",
             {{0.5f, 0.5f}, {230, -180}, {300, 180}, "selection/btn_video"}, [ref] {
               if (Controller* c = ref.get()) c->unlockVideo();
             });
  // One line, with the top-up under it and both above the ads' count (from y 5 down).
  GameObject* notEnough = makeText(
      panel, "NotEnough", {{0.5f, 0.5f}, {-265, 135}, {340, 60}, "", {0.8f, 0.2f, 0.2f, 1}},
      "Not enough coins", 36);
  // A short wallet is topped up from the note itself, which the top-up hides.
  GameObject* topUp = makeButton(notEnough, "TopUpButton",
                                 {{0.5f, 0.5f}, {0, -70}, {300, 70}, "popups/btn_yes"}, [ref] {
                                   if (Controller* c = ref.get()) c->ForCoinBuy();
                                 });
  makeImage(topUp, "Coin", {{0.5f, 0.5f}, {-100, 0}, {56, 56}, "fx/coin"})
      ->getComponent<UIImage>()
      ->raycastTarget = false;
  // The label is made from the same constant the Controller exposes, so the two can't drift apart.
  makeText(topUp, "Amount", {{0.5f, 0.5f}, {30, 0}, {200, 64}, "", kWhite},
           std::string("+").append(std::to_string(Controller::kTopUpCoins)), 40);
  notEnough->setActive(false);
  ctl->forNotEnoughCoinsPanel = notEnough;
  // Closing only hides the root, so the next locked swatch can show the same pop-up again.
  ObjectRef rootRef(root);
  makeButton(panel, "SkinClose", {{0.5f, 0.5f}, {430, 250}, {140, 140}, "ui/btn_close"}, [rootRef] {
    if (GameObject* r = rootRef.get()) r->setActive(false);
  });
  // The pop-up is a pause between picks: the medium rectangle shows beside it while it is open.
  panel->addComponent<MRECHandler>();
  root->setActive(false);
  ctl->UnlockPopup = root;
  return {root, ctl};
}

}  // namespace

// Fill ms->items before calling: the showChoice at the end paints the cards found there, and a
// card added later keeps its look until the next pick.
void buildTruckPaints(GameObject* camera, GameObject* canvas, mapselection* ms) {
  PopUp pop = buildPopUp(camera);
  const auto paints = truckPaints();
  // Centres the row on the bar: five paints, say, would start at -185 * 4 / 2 = -370 and end at
  // 370.
  const float firstX = -kSwatchStep * float(paints.size() - 1) / 2;
  GameObject* bar = createObject(kTruckPaintGroup, canvas);
  auto* br = bar->addComponent<UIRect>();
  br->anchor = {0.5f, 0};
  br->size = {kSwatchStep * float(paints.size()), kSwatch + 40};
  br->anchoredPosition = {0, kBarY};
  // Must be made before the swatches, because showChoice counts on it being child 0.
  GameObject* ring = makeImage(
      bar, "Chosen", {{0.5f, 0.5f}, {firstX, 0}, {kSwatch + 34, kSwatch + 34}, "skins/ring"});
  ring->getComponent<UIImage>()->raycastTarget = false;

  Ref<mapselection> msRef(ms);
  ObjectRef barRef(bar);
  ObjectRef popRef(pop.root);
  for (int i = 0; i < int(paints.size()); ++i) {
    const TruckPaintDef& d = paints[size_t(i)];
    GameObject* item = makeButton(
        bar, d.name,
        {{0.5f, 0.5f}, {firstX + kSwatchStep * float(i), 0}, {kSwatch, kSwatch}, d.swatch},
        [i, msRef, barRef] {
          chooseTruckPaint(i);
          GameObject* b = barRef.get();
          mapselection* m = msRef.get();
          if (b && m) showChoice(b, m);
        });
    // Paint 0 is open from the start: it gets no lock, price or CheckUnlock.
    if (i == 0) continue;
    // Locked: the item's button waits behind its lock, which opens the pop-up.
    item->getComponent<UIButton>()->interactable = false;
    auto* cu = item->addComponent<CheckUnlock>();
    cu->ItemPrice = d.price;
    cu->adwatch = d.ads;
    Ref<CheckUnlock> cuRef(cu);
    // As large as the swatch and laid over it, so it takes the tap while the swatch's own button
    // is off. Its listener is added below, once the padlock it needs exists.
    GameObject* lock = makeButton(
        item, "Lock", {{0.5f, 0.5f}, {0, 0}, {kSwatch, kSwatch}, "", {0.55f, 0.55f, 0.6f, 1}}, {});
    GameObject* padlock =
        makeImage(item, "Padlock", {{0.5f, 0.5f}, {0, 0}, {80, 95}, "popups/lock"});
    padlock->getComponent<UIImage>()->raycastTarget = false;
    ObjectRef padRef(padlock);
    // Unlock runs before the pop-up is shown, and neither happens if the CheckUnlock or the pop-up
    // is gone.
    lock->getComponent<UIButton>()->addListener([cuRef, padRef, popRef] {
      CheckUnlock* c = cuRef.get();
      GameObject* p = popRef.get();
      if (!c || !p) return;
      c->Unlock(padRef.get());
      p->setActive(true);
    });
  }
  // The ring and the cards show the stored choice from the first frame.
  showChoice(bar, ms);
}

}  // namespace hh
