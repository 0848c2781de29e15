#include "scenes/menu_popups.h"

#include <string>

#include "ads/ad_placements.h"
#include "core/game_manager.h"
#include "menu/mainemenu.h"
#include "popups/popup_layout.h"
#include "popups/popup_manager.h"
#include "popups/rate_us_popup.h"
#include "popups/store_links.h"
#include "scenes/common.h"

namespace hh {

namespace {

// Above the settings panel, below the curtain.
constexpr int kPopUpCanvasOrder = 60;
const Color kInk{0.15f, 0.2f, 0.4f, 1};

// A full-screen dim that takes every tap outside the pop-up's box.
GameObject* dimmed(GameObject* parent, std::string name) {
  return makeImage(parent, std::move(name),
                   {{0.5f, 0.5f}, {0, 0}, {0, 0}, "", {0.05f, 0.08f, 0.18f, 0.55f}, {1, 1}});
}

// The pop-up's box, right of the medium rectangle.
GameObject* box(GameObject* root) {
  return makeImage(root, "Box",
                   {{0.5f, 0.5f}, {kBesideMediumRectX, -60}, {1000, 640}, "popups/panel"});
}

UIButton* buttonOf(GameObject* o) {
  return o ? o->getComponent<UIButton>() : nullptr;
}

GameObject* labelled(GameObject* parent, std::string name, const UIDef& d, std::string label,
                     Callback onClick = {}) {
  return makeLabelledButton(parent, std::move(name), d, std::move(label), 64, std::move(onClick));
}

void buildConfirmation(mainemenu* menu, GameObject* canvas) {
  GameObject* holder = createObject("PopUps", canvas);
  {
    auto* r = holder->addComponent<UIRect>();
    r->size = {0, 0};
    r->stretch = {1, 1};
  }
  // The shared panel is the holder's first child: a dim over the menu with the box beside the
  // medium rectangle, which shows while the panel is open.
  GameObject* root = dimmed(holder, "ConfirmPanel");
  root->addComponent<MRECHandler>();
  GameObject* panel = box(root);
  GameObject* heading =
      makeText(panel, "Heading", {{0.5f, 0.5f}, {0, 200}, {900, 120}, "", kInk}, "", 84);
  GameObject* question =
      makeText(panel, "Question", {{0.5f, 0.5f}, {0, 50}, {900, 160}, "", kInk}, "", 48);
  GameObject* yes = labelled(panel, "YesButton",
                             {{0.5f, 0.5f}, {-230, -170}, {320, 160}, "popups/btn_yes"}, "YES");
  GameObject* no =
      labelled(panel, "NoButton", {{0.5f, 0.5f}, {230, -170}, {320, 160}, "popups/btn_no"}, "NO");
  root->setActive(false);

  auto* pm = holder->addComponent<PopUpManager>();
  const StoreLinks& links = StoreLinks::get();
  pm->moreGamesLink = links.moreGames;
  pm->privacyPolicyLink = links.privacyPolicy;
  pm->rateButton = buttonOf(menu->rateusbtn.get());
  pm->moreButton = buttonOf(menu->moregames.get());
  pm->exitButton = buttonOf(menu->exit.get());
  pm->privacyButton = buttonOf(menu->privacybtn.get());
  pm->yes = buttonOf(yes);
  pm->no = buttonOf(no);
  pm->heading = heading->getComponent<UIText>();
  pm->description = question->getComponent<UIText>();
}

void buildStars(GameObject* menuCanvas, GameObject* canvas) {
  GameObject* root = dimmed(canvas, "RatePanel");
  root->addComponent<MRECHandler>();
  GameObject* panel = box(root);
  auto* rate = root->addComponent<rateUsPopUp>();
  Ref<rateUsPopUp> ref(rate);
  rate->goldenStar = "popups/star_gold";
  rate->greyStar = "popups/star_grey";
  makeText(panel, "Heading", {{0.5f, 0.5f}, {-50, 210}, {760, 110}, "", kInk}, "DO YOU LIKE IT?",
           72);
  for (int i = 0; i < 5; ++i) {
    GameObject* star =
        makeButton(panel, "Star" + std::to_string(i),
                   {{0.5f, 0.5f}, {float(i - 2) * 180, 40}, {160, 160}, rate->greyStar}, [ref, i] {
                     if (rateUsPopUp* r = ref.get()) r->starsBtnClicked(i);
                   });
    rate->rateBtns.push_back(star->getComponent<UIImage>());
  }
  // The thanks cover the stars and end below the heading (its lower edge 155 above the centre),
  // so the question stays whole above them.
  GameObject* thanks =
      makeImage(panel, "ThankYou", {{0.5f, 0.5f}, {0, 20}, {900, 260}, "", {1, 0.97f, 0.88f, 1}});
  makeText(thanks, "Label", {{0.5f, 0.5f}, {0, 0}, {900, 260}, "", kInk}, "THANK YOU!", 96);
  thanks->setActive(false);
  // The rating is over once the thanks show: a natural break for an interstitial, which the ad
  // service shows only when its flags and interval allow.
  thanks->addComponent<ShowInterAd>();
  rate->thankYouObj = thanks;
  rate->rateUsBtnObj =
      labelled(panel, "RateUsButton", {{0.5f, 0.5f}, {0, -180}, {360, 160}, "popups/btn_yes"},
               "RATE", [ref] {
                 if (rateUsPopUp* r = ref.get()) r->onRateUsBtnClicked();
               });
  rate->rateUsBtnObj.get()->setActive(false);
  labelled(panel, "RateClose", {{0.5f, 0.5f}, {420, 240}, {140, 140}, "ui/btn_close"}, "", [ref] {
    if (rateUsPopUp* r = ref.get()) r->SetDisable();
  });
  root->setActive(false);

  // The stars have a button of their own under the rate button; opening them pauses the game.
  ObjectRef panelRef(root);
  makeButton(menuCanvas, "StarsButton", {{0, 0.5f}, {130, -280}, {170, 170}, "popups/btn_stars"},
             [ref, panelRef] {
               rateUsPopUp* r = ref.get();
               GameObject* p = panelRef.get();
               if (!r || !p) return;
               r->SetIt();
               if (GameObject* b = r->rateUsBtnObj.get()) b->setActive(false);
               GameManager::Instance()->ForPause = true;
               p->setActive(true);
             });
}

}  // namespace

void buildMenuPopUps(mainemenu* menu, GameObject* menuCanvas) {
  GameObject* canvas = makeCanvas("PopUpCanvas", kPopUpCanvasOrder);
  buildConfirmation(menu, canvas);
  buildStars(menuCanvas, canvas);
}

}  // namespace hh
