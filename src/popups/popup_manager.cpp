/*
 * Turns the menu's buttons into text commands that meet in onMainButtonClicked. A plain name such
 * as "Rate" fills the shared panel from kPopUps, and the panel's buttons then send that name with
 * "Yes" or "No" added back to the same handler, which opens a link, quits or hides the panel. The
 * table, the listeners made in start() and the handler's branches must therefore spell each name
 * alike.
 */
#include "popups/popup_manager.h"

#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "popups/parents_gate.h"
#include "popups/store_links.h"

namespace hh {

Ref<PopUpManager> PopUpManager::instance;

namespace {

struct PopUpTexts {
  const char* val;
  const char* heading;
  const char* question;
};

constexpr PopUpTexts kPopUps[] = {
    {"Rate", "RATE US", "DO YOU WANT TO RATE THIS GAME?"},
    {"More", "MORE GAMES", "DO YOU WANT TO VISIT OUR MORE GAMES?"},
    {"Privacy", "PRIVACY POLICY", "DO YOU WANT TO VISIT OUR PRIVACY POLICY?"},
    {"Exit", "EXIT GAME", "DO YOU WANT TO QUIT THE GAME?"},
};

}  // namespace

void PopUpManager::start() {
  // The listener keeps the bare pointer, so val must outlive the button; the string literals
  // passed below do.
  auto send = [this](const char* val) {
    return bindTo(this, [this, val] { onMainButtonClicked(val); });
  };
  if (UIButton* b = rateButton.get()) b->addListener(send("Rate"));
  if (UIButton* b = moreButton.get()) b->addListener(send("More"));
  if (UIButton* b = exitButton.get()) b->addListener(send("Exit"));
  if (UIButton* b = privacyButton.get()) b->addListener(send("Privacy"));
  instance = this;
}

void PopUpManager::update() {
  GameObject* panel = gameObject()->child(0);
  // These tests come before takeBack(), so this panel does not ask for a back press while it is
  // hidden or while a gate is open.
  if (!panel || !panel->activeSelf() || ParentsGate::anyOpen()) return;
  if (Input::takeBack()) showPanel(false);
}

void PopUpManager::showPanel(bool on) {
  if (GameObject* p = gameObject()->child(0)) p->setActive(on);
}

void PopUpManager::onMainButtonClicked(const std::string& val) {
  const auto openAndClose = [this](const std::string& url) {
    App::openUrl(url);
    showPanel(false);
    // Leaves yes without a command until UpdatePopUpStatus wires it for the next pop-up.
    if (UIButton* y = yes.get()) y->removeAllListeners();
  };
  if (val == "Rate" || val == "More" || val == "Privacy" || val == "Exit") {
    UpdatePopUpStatus(val);
    showPanel(true);
  } else if (val == "RateYes") {
    openAndClose(StoreLinks::get().appStorePage());
  } else if (val == "MoreYes") {
    openAndClose(moreGamesLink);
  } else if (val == "PrivacyYes") {
    openAndClose(privacyPolicyLink);
  } else if (val == "ExitYes") {
    App::quit();
  } else if (val == "RateNo" || val == "MoreNo" || val == "PrivacyNo" || val == "ExitNo") {
    showPanel(false);
  }
}

void PopUpManager::UpdatePopUpStatus(const std::string& val) {
  for (const PopUpTexts& t : kPopUps) {
    if (val != t.val) continue;
    if (UIText* h = heading.get()) h->text = t.heading;
    if (UIText* d = description.get()) d->text = t.question;
    UIButton* y = yes.get();
    UIButton* n = no.get();
    // A "No" leaves its listeners in place. Without this clearing, refusing "Rate" and then
    // opening "More" would leave yes sending both "RateYes" and "MoreYes".
    if (y) y->removeAllListeners();
    if (n) n->removeAllListeners();
    // "Exit" becomes "ExitYes" and "ExitNo", so a new row in kPopUps also needs branches for its
    // answers in onMainButtonClicked.
    const std::string yesCmd = val + "Yes", noCmd = val + "No";
    // The answer that leaves the game waits for a grown-up; a refused gate leaves the panel
    // as it was.
    if (y)
      y->addListener(bindTo(this, [this, yesCmd] {
        ParentsGate::ensure()->Open(bindTo(this, [this, yesCmd] { onMainButtonClicked(yesCmd); }));
      }));
    if (n) n->addListener(bindTo(this, [this, noCmd] { onMainButtonClicked(noCmd); }));
    return;
  }
}

}  // namespace hh
