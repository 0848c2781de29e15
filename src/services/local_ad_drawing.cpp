/*
 * Works out where ads and their buttons sit on the screen and draws them as quads and text into a
 * draw list. draw appends banners first, then the open full-screen ad, then the inspector.
 * Rectangles are in screen pixels with y growing downwards, and are worked out afresh from the
 * current screen size on each call, so a resize needs no extra step. The close buttons are drawn
 * at exactly the rectangles that closeRect and inspectorCloseRect return.
 */
#include "services/local_ad_runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/overlay_draw.h"
#include "platform/render.h"

namespace hh {

// Sizes are in dp and are held to the screen. On a 1080 x 1920 screen at 3 pixels per dp, a 320 x
// 50 banner at Bottom is 960 x 150 pixels at x 60, y 1770. A screen size of 0 counts as 1.
Rect LocalBanner::screenRect() const {
  const float ppd = pixelsPerDp();
  const float sw = float(std::max(1, Screen::width()));
  const float sh = float(std::max(1, Screen::height()));
  const float w = size_.width == AdSize::kFullWidth ? sw : std::min(sw, float(size_.width) * ppd);
  const float h = std::min(sh, float(size_.height) * ppd);
  // Starts centred on both axes; each case overrides just the axis it pins, so Top and Bottom stay
  // centred sideways.
  float x = (sw - w) * 0.5f, y = (sh - h) * 0.5f;
  switch (position_) {
    case AdPosition::Top:
      y = 0;
      break;
    case AdPosition::Bottom:
      y = sh - h;
      break;
    case AdPosition::TopLeft:
      x = 0;
      y = 0;
      break;
    case AdPosition::TopRight:
      x = sw - w;
      y = 0;
      break;
    case AdPosition::BottomLeft:
      x = 0;
      y = sh - h;
      break;
    case AdPosition::BottomRight:
      x = sw - w;
      y = sh - h;
      break;
    case AdPosition::Center:
      break;
  }
  return rectAt(x, y, w, h);
}

// Both sides come from the height, which keeps the button square. At 2000 x 1000 it spans x 1840
// to 1960 and y 40 to 160. The rectangle is returned as soon as an ad is open, even before
// canClose() allows closing.
Rect LocalAdRuntime::closeRect() const {
  if (!open_) return {};
  const float h = float(std::max(1, Screen::height()));
  const float w = float(std::max(1, Screen::width()));
  const float size = h * 0.12f;
  const float margin = h * 0.04f;
  return rectAt(w - margin - size, margin, size, size);
}

// The same corner as closeRect, as 0.16 is its margin 0.04 plus its size 0.12, but given whether
// or not the inspector is open.
Rect LocalAdRuntime::inspectorCloseRect() {
  const float h = float(std::max(1, Screen::height()));
  const float w = float(std::max(1, Screen::width()));
  return rectAt(w - h * 0.16f, h * 0.04f, h * 0.12f, h * 0.12f);
}

void LocalAdRuntime::drawBanners(DrawList& out) {
  const float ppd = pixelsPerDp();
  for (const auto& w : banners_) {
    // The list holds weak pointers: an expired banner is skipped, and a live one is kept alive
    // while it is drawn.
    auto b = w.lock();
    if (!b || !b->visible()) continue;
    const Rect r = b->screenRect();
    const bool test = b->unitId() == adTestUnitId(AdFormat::Banner);
    const bool big = b->size().height >= 200;
    out.items.push_back(screenQuad(r, {0.18f, 0.55f, 0.95f, 1}));
    // The smaller second quad leaves a border of 4 dp in the first one's colour.
    const float inset = 4 * ppd;
    out.items.push_back(screenQuad({r.minX + inset, r.minY + inset, r.maxX - inset, r.maxY - inset},
                                   {1.0f, 0.84f, 0.3f, 1}));
    // A 50 dp banner gets text of 25 dp and a 250 dp one 45 dp; the cap of 48 dp takes hold from
    // about 267 dp.
    const float textSize = std::min(r.size().y * (big ? 0.18f : 0.5f), 48 * ppd);
    out.items.push_back(screenText(test ? "Test Ad" : "Ad", r, textSize, {0.15f, 0.2f, 0.4f, 1}));
  }
}

// Reads openCore_ without a check, so call it only while an ad is open, as draw does.
void LocalAdRuntime::drawOpenAd(DrawList& out) {
  const float w = float(std::max(1, Screen::width()));
  const float h = float(std::max(1, Screen::height()));
  const AdFormat f = openCore_->format;
  const Color bg = f == AdFormat::Rewarded  ? Color{1.0f, 0.78f, 0.25f, 1}
                   : f == AdFormat::AppOpen ? Color{0.45f, 0.85f, 0.5f, 1}
                                            : Color{0.36f, 0.7f, 0.98f, 1};
  out.items.push_back(screenQuad(rectAt(0, 0, w, h), bg));
  const Rect panel = rectAt(w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f);
  out.items.push_back(screenQuad(panel, {1, 1, 1, 0.92f}));
  const bool test = openCore_->unitId == adTestUnitId(f);
  const Color ink{0.15f, 0.2f, 0.4f, 1};
  out.items.push_back(screenText(
      test ? "Test Ad" : "Ad", rectAt(panel.minX, panel.minY + h * 0.04f, panel.size().x, h * 0.2f),
      h * 0.14f, ink));
  const char* kind = f == AdFormat::Rewarded  ? "Rewarded video"
                     : f == AdFormat::AppOpen ? "Welcome back!"
                                              : "Interstitial";
  out.items.push_back(screenText(
      kind, rectAt(panel.minX, panel.minY + h * 0.26f, panel.size().x, h * 0.1f), h * 0.06f, ink));
  std::string countdown;
  if (f == AdFormat::Rewarded && !rewardGiven_) {
    // Rounded up, so 5 seconds with 3.2 shown reads 2, and 0 does not appear while time is left.
    // The max keeps an overrun from going negative.
    const int left = int(std::ceil(std::max(0.0, settings_->rewardSeconds - shown_)));
    countdown = "Reward in " + std::to_string(left);
  } else if (f == AdFormat::Rewarded) {
    countdown = "Reward earned!";
  } else if (!canClose()) {
    // Other formats count down to closing; once closing is allowed the text stays empty and no
    // line is drawn.
    const int left = int(std::ceil(std::max(0.0, closeSeconds() - shown_)));
    countdown = "Close in " + std::to_string(left);
  }
  if (!countdown.empty())
    out.items.push_back(
        screenText(countdown, rectAt(panel.minX, panel.minY + h * 0.4f, panel.size().x, h * 0.1f),
                   h * 0.07f, ink));
  if (canClose()) {
    const Rect c = closeRect();
    out.items.push_back(screenQuad(c, {1, 1, 1, 1}, "ui/btn_close"));
  }
}

void LocalAdRuntime::drawInspector(DrawList& out) {
  const float w = float(std::max(1, Screen::width()));
  const float h = float(std::max(1, Screen::height()));
  out.items.push_back(screenQuad(rectAt(0, 0, w, h), {0.1f, 0.12f, 0.18f, 1}));
  const Color ink{1, 1, 1, 1};
  out.items.push_back(
      screenText("Ad inspector", rectAt(0, h * 0.03f, w, h * 0.1f), h * 0.06f, ink));
  const RequestConfiguration cfg = Ads::requestConfiguration();
  // Unset is shown as a state of its own, distinct from an explicit "no".
  const char* child = cfg.tagForChildDirectedTreatment == ChildDirectedTag::True    ? "yes"
                      : cfg.tagForChildDirectedTreatment == ChildDirectedTag::False ? "no"
                                                                                    : "unset";
  out.items.push_back(screenText(
      std::string("Initialised: ") + (initialized_ ? "yes" : "no") + "   Child-directed: " + child,
      rectAt(w * 0.05f, h * 0.14f, w * 0.9f, h * 0.05f), h * 0.035f, ink, 0));
  float y = h * 0.21f;
  const float line = h * 0.045f;
  for (const auto& entry : inspect()) {
    // Rows start at 0.21 of the height and take 0.045 each, so 17 fit; entries beyond that are not
    // shown.
    if (y + line > h) break;
    // Each entry must hold these three as texts, since get throws on a value of another type.
    std::string text = entry["format"].get<std::string>() + "   " +
                       entry["unitId"].get<std::string>() + "   " +
                       entry["state"].get<std::string>();
    out.items.push_back(screenText(text, rectAt(w * 0.05f, y, w * 0.9f, line), h * 0.032f, ink, 0));
    y += line;
  }
  out.items.push_back(screenQuad(inspectorCloseRect(), {1, 1, 1, 1}, "ui/btn_close"));
}

void LocalAdRuntime::draw(DrawList& out) {
  drawBanners(out);
  if (open_) drawOpenAd(out);
  if (inspectorOpen_) drawInspector(out);
}

}  // namespace hh
