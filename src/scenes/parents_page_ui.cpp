/*
 * Builds the grown-ups' page once, as a tree of objects under one canvas, and leaves it hidden.
 * Five section builders fill one content area each, and they hand the page component the labels
 * and buttons it has to change later. Data goes one way here: the sprite names and the privacy
 * link are stored on the page first, then the builders read them back while making controls.
 * Control comes back through the buttons, whose callbacks look the page up again at each press and
 * call one of its methods. The reset question is made last and starts hidden inside the panel.
 */
#include "scenes/parents_page_ui.h"

#include <string>

#include "core/play_time.h"
#include "popups/parents_page.h"
#include "popups/store_links.h"
#include "scenes/ad_services.h"
#include "scenes/common.h"

namespace hh {

namespace {

// Above the menu's pop-ups (60), below the parents' gate.
constexpr int kPageCanvasOrder = 300;
const Color kInk{0.15f, 0.2f, 0.36f, 1};
// The content area right of the tabs, in the panel's reference pixels.
constexpr Vec2 kContentAt{210, -60};
// Taken from centres, the area spans x -440 to 860 in a panel whose half width is 920. The tabs,
// centred at -700 and 380 wide, end at -510, which leaves a gap of 70.
constexpr Vec2 kContentSize{1300, 720};

using Section = ParentsPage::Section;

// A control's action: `op` on the page while it lives.
Callback action(Ref<ParentsPage> page, void (ParentsPage::*op)()) {
  // The page is looked up when the button is pressed, not when it is built, so a press after the
  // page is gone does nothing instead of reaching a dead object.
  return [page, op] {
    if (ParentsPage* p = page.get()) (p->*op)();
  };
}

// Returns the object, not its UIText. Callers whose words change later fetch the component
// themselves and store it on the page.
GameObject* text(GameObject* parent, std::string name, Vec2 at, Vec2 size, std::string words,
                 float fontSize) {
  return makeText(parent, std::move(name), {.position = at, .size = size, .tint = kInk},
                  std::move(words), fontSize);
}

GameObject* heading(GameObject* section, const char* words) {
  return text(section, "Heading", {0, 300}, {1250, 90}, words, 64);
}

// limitButtons is filled in the order of PlayTime::kLimitChoices, so the same index finds both a
// button and its minutes. The two callbacks come in ready made because they need nothing from this
// section.
void buildPlayTime(ParentsPage* page, GameObject* s, const Callback& more, const Callback& free) {
  Ref<ParentsPage> ref(page);
  heading(s, "Play time per day");
  const int n = int(std::size(PlayTime::kLimitChoices));
  for (int i = 0; i < n; ++i) {
    const int minutes = PlayTime::kLimitChoices[i];
    // n / 2 is an integer division, so an odd count is centred: five choices stand at -360, -180,
    // 0, 180 and 360. An even count sits half a step to the left. Seven choices still fit the 1300
    // wide area, while eight would start at -720 and stick out of it.
    page->limitButtons.push_back(makeLabelledButton(s, "Limit" + std::to_string(minutes),
                                                    {.position = {float(i - n / 2) * 180, 170},
                                                     .size = {165, 130},
                                                     .sprite = page->choiceSprite},
                                                    minutes == 0 ? "OFF" : std::to_string(minutes),
                                                    56, [ref, minutes] {
                                                      if (ParentsPage* p = ref.get())
                                                        p->ChooseLimit(minutes);
                                                    }));
  }
  text(s, "Unit", {0, 75}, {1250, 60}, "minutes a day", 40);
  // Built empty and kept on the page, since the played time is not known to this builder.
  page->playedText = text(s, "PlayedToday", {0, -20}, {1250, 110}, "", 46)->getComponent<UIText>();
  makeLabelledButton(s, "MoreTimeButton",
                     {.position = {-320, -160}, .size = {600, 140}, .sprite = "parents/btn_wide"},
                     "10 more minutes today", 46, more);
  makeLabelledButton(s, "NoLimitButton",
                     {.position = {320, -160}, .size = {600, 140}, .sprite = "parents/btn_wide"},
                     "No limit today", 46, free);
  text(s, "Note", {0, -275}, {1250, 100},
       "When the time is up, the game being played finishes (at most 3 more minutes), then the "
       "trucks go to sleep until a grown-up lets them go on, or until tomorrow.",
       32);
}

void buildSound(ParentsPage* page, GameObject* s) {
  Ref<ParentsPage> ref(page);
  auto call = [ref](void (ParentsPage::*op)()) { return action(ref, op); };
  // Like action(), but for methods that take a number: the delta is fixed when the button is
  // built, -1 for "-" and 1 for "+".
  auto step = [ref](void (ParentsPage::*op)(int), int delta) {
    return [ref, op, delta] {
      if (ParentsPage* p = ref.get()) (p->*op)(delta);
    };
  };
  heading(s, "Sound");
  // Pointers to members let one loop lay out both rows and still store each control in its own
  // field of the page. A further row needs its own switch, level label, flip and step method in
  // ParentsPage.
  const struct {
    const char* label;
    const char* prefix;
    float y;
    std::string onSprite;
    ObjectRef ParentsPage::*toggle;
    void (ParentsPage::*flip)();
    void (ParentsPage::*stepper)(int);
    Ref<UIText> ParentsPage::*level;
  } rows[] = {
      {"Sounds", "Sound", 150, page->soundOn, &ParentsPage::soundSwitch, &ParentsPage::ToggleSound,
       &ParentsPage::StepEffects, &ParentsPage::effectsLevel},
      {"Music", "Music", -40, page->musicOn, &ParentsPage::musicSwitch, &ParentsPage::ToggleMusic,
       &ParentsPage::StepMusic, &ParentsPage::musicLevel},
  };
  for (const auto& r : rows) {
    const std::string p = r.prefix;
    text(s, p + "Label", {-470, r.y}, {300, 120}, r.label, 56);
    // The dot binds tighter than ->*, so this assigns the page's member that r.toggle points to.
    // The button always starts with the "on" picture, whatever the setting is.
    page->*r.toggle = makeButton(
        s, "Page" + p, {.position = {-200, r.y}, .size = {160, 160}, .sprite = r.onSprite},
        call(r.flip));
    makeLabelledButton(s, p + "Down",
                       {.position = {150, r.y}, .size = {140, 140}, .sprite = page->choiceSprite},
                       "-", 80, step(r.stepper, -1));
    // The "5" is only the text the label is built with; no volume is read here.
    page->*r.level = text(s, p + "Level", {310, r.y}, {160, 120}, "5", 64)->getComponent<UIText>();
    makeLabelledButton(s, p + "Up",
                       {.position = {470, r.y}, .size = {140, 140}, .sprite = page->choiceSprite},
                       "+", 80, step(r.stepper, 1));
  }
  text(s, "Note", {0, -250}, {1250, 110},
       "The same switches and volumes (0 to 10) as the settings panel in the game: a change here "
       "shows there, and the other way round.",
       36);
}

void buildAds(ParentsPage* page, GameObject* s) {
  Ref<ParentsPage> ref(page);
  heading(s, "Ads");
  // Read once, while building. No handle to the label is kept on the page, so a later change of
  // the profile does not alter these words by itself.
  const bool families = adServiceSettings().familiesProfile;
  text(s, "Families", {0, 160}, {1250, 200},
       families ? "Families profile: ON. No app-open ads ever; every full-screen ad can be closed "
                  "within 5 seconds; every ad request asks for ads meant for children; videos "
                  "wait for a grown-up."
                : "Families profile: OFF. The ads follow the game's remote settings alone.",
       40);
  text(s, "NoPurchase", {0, -10}, {1250, 120},
       "Ads cannot be bought away in this version: the game sells nothing.", 40);
  makeLabelledButton(s, "ConsentButton",
                     {.position = {0, -180}, .size = {760, 140}, .sprite = "parents/btn_wide"},
                     "Ask the ads question again", 46, action(ref, &ParentsPage::ReopenConsent));
}

void buildProgress(ParentsPage* page, GameObject* s) {
  Ref<ParentsPage> ref(page);
  auto call = [ref](void (ParentsPage::*op)()) { return action(ref, op); };
  heading(s, "Progress");
  // The amounts are typed into the text, not taken from the wallet's code, so a change of the coin
  // rules needs an edit here too.
  text(s, "CoinsInfo", {0, 175}, {1250, 160},
       "A new game starts with 10,000 coins, and a wallet too short for a colour offers a free "
       "top-up of 7,500. Finishing trucks opens more trucks and houses. Coins are never bought "
       "with money.",
       38);
  page->coinsText = text(s, "Coins", {0, 55}, {1250, 80}, "", 44)->getComponent<UIText>();
  // Only asks: the press goes to AskReset, and ConfirmReset is reached from the YES button of the
  // question box.
  makeLabelledButton(s, "ResetButton",
                     {.position = {0, -110}, .size = {860, 150}, .sprite = "parents/btn_danger"},
                     "Start again from the first house", 48, call(&ParentsPage::AskReset));
  text(s, "Note", {0, -270}, {1250, 110},
       "Clears the houses, trucks, colours and coins, as on the first day. The settings, the "
       "play time and the ads answer stay.",
       36);
}

void buildAbout(ParentsPage* page, GameObject* s) {
  Ref<ParentsPage> ref(page);
  heading(s, "About");
  // Starting with a std::string makes the plus signs join text; two bare literals cannot be added
  // in C++.
  text(s, "Version", {0, 200}, {1250, 70}, std::string("Honk & Haul, version ") + HH_GAME_VERSION,
       44);
  text(s, "Stored", {0, 20}, {1250, 260},
       "Kept on this device only: the houses and trucks finished, the truck colours, the coins, "
       "the settings and today's play time (prefs.json), and the ads answer (services.json), in "
       "the game's data folder (~/.local/share/honkhaul on a computer; the browser's local "
       "storage on the web). No name, photo or account.",
       36);
  makeLabelledButton(s, "PrivacyLink",
                     {.position = {0, -200}, .size = {600, 140}, .sprite = "parents/btn_wide"},
                     "Privacy policy", 46, action(ref, &ParentsPage::OpenPrivacyPolicy));
}

// The second ask of the reset, over the whole page.
GameObject* buildResetQuestion(ParentsPage* page, GameObject* panel) {
  Ref<ParentsPage> ref(page);
  auto call = [ref](void (ParentsPage::*op)()) { return action(ref, op); };
  // A child of the panel, so it is hidden along with the page. It is centred on the panel, not on
  // the screen, which is why it needs size to spare.
  GameObject* dim = makeImage(
      panel, "ResetQuestion",
      // Twice the reference view: over the whole screen of any shape, wherever the panel is.
      {.size = {kUIReferenceWidth * 2, kUIReferenceHeight * 2},
       .tint = {0.05f, 0.08f, 0.18f, 0.55f}});
  GameObject* box = makeImage(dim, "Box", {.size = {1100, 620}, .sprite = "popups/panel"});
  text(box, "Question", {0, 110}, {950, 260},
       "Really start again from the first house? Every house, truck, colour and coin goes back to "
       "the first day.",
       48);
  makeLabelledButton(box, "ResetYes",
                     {.position = {-230, -170}, .size = {320, 160}, .sprite = "popups/btn_yes"},
                     "YES", 64, call(&ParentsPage::ConfirmReset));
  makeLabelledButton(box, "ResetNo",
                     {.position = {230, -170}, .size = {320, 160}, .sprite = "popups/btn_no"}, "NO",
                     64, call(&ParentsPage::CancelReset));
  dim->setActive(false);
  return dim;
}

}  // namespace

ParentsPage* buildParentsPage() {
  GameObject* canvas = makeCanvas("ParentsPageCanvas", kPageCanvasOrder);
  auto* page = canvas->addComponent<ParentsPage>();
  Ref<ParentsPage> ref(page);
  // These names must be set before any control is made: the tabs, the limit buttons and the sound
  // rows copy them from the page as they are built.
  page->tabSprite = "parents/tab";
  page->tabOnSprite = "parents/tab_on";
  page->choiceSprite = "parents/choice";
  page->choiceOnSprite = "parents/choice_on";
  page->soundOn = "ui/toggle_sound_on";
  page->soundOff = "ui/toggle_sound_off";
  page->musicOn = "ui/toggle_music_on";
  page->musicOff = "ui/toggle_music_off";
  page->privacyPolicyLink = StoreLinks::get().privacyPolicy;

  // A full-screen dim takes every tap around the panel, which stays below the top banner.
  GameObject* root =
      makeImage(canvas, "ParentsPage",
                {.size = {0, 0}, .tint = {0.05f, 0.08f, 0.18f, 0.6f}, .stretch = {1, 1}});
  GameObject* panel = makeImage(
      root, "Panel", {.position = {0, -85}, .size = {1840, 890}, .sprite = "parents/page"});
  text(panel, "Title", {-560, 385}, {700, 90}, "For grown-ups", 60);
  makeButton(panel, "PageClose",
             {.position = {855, 380}, .size = {120, 120}, .sprite = "ui/btn_close"},
             action(ref, &ParentsPage::Close));

  // Both arrays follow the order of ParentsPage::Section and need kSections entries, because the
  // loop below turns its index straight into a Section.
  const char* labels[] = {"Play time", "Sound", "Ads", "Progress", "About"};
  const char* names[] = {"PlayTimeTab", "SoundTab", "AdsTab", "ProgressTab", "AboutTab"};
  for (int i = 0; i < ParentsPage::kSections; ++i) {
    const auto s = Section(i);
    // Tabs are 120 high and 132 apart, so their centres run 245, 113, -19, -151, -283 with 12
    // between neighbours. The section is captured by value, so each tab keeps its own.
    page->tabs.push_back(makeLabelledButton(
        panel, names[i],
        {.position = {-700, 245 - float(i) * 132}, .size = {380, 120}, .sprite = page->tabSprite},
        labels[i], 48, [ref, s] {
          if (ParentsPage* p = ref.get()) p->Show(s);
        }));
    // All sections share one place and size and are left active here, so one of them has to be
    // chosen with Show before the page is readable.
    GameObject* section = createObject(std::string(labels[i]) + "Section", panel);
    auto* r = section->addComponent<UIRect>();
    r->anchoredPosition = kContentAt;
    r->size = kContentSize;
    page->sections.push_back(section);
  }
  // The indexes repeat the tab order: moving a tab means moving its label, its object name, its
  // Section value and its line here together.
  buildPlayTime(page, page->sections[0].get(), action(ref, &ParentsPage::MoreTime),
                action(ref, &ParentsPage::NoLimitToday));
  buildSound(page, page->sections[1].get());
  buildAds(page, page->sections[2].get());
  buildProgress(page, page->sections[3].get());
  buildAbout(page, page->sections[4].get());
  page->resetQuestion = buildResetQuestion(page, panel);
  // The page's panel is the full-screen root, not the local variable of that name, so switching it
  // also switches the dim that catches taps. The component itself sits on the canvas, which stays
  // active.
  page->panel = root;
  root->setActive(false);
  return page;
}

}  // namespace hh
