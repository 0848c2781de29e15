#pragma once
// Where the pop-ups sit, in UI reference pixels (platform/ui.h).

namespace hh {

// A pop-up that shows the medium rectangle (300 x 250 dp at the bottom left, on a view about
// 411 dp tall) centres its panel this far right of the middle of the view, so the rectangle
// covers none of its buttons.
inline constexpr float kBesideMediumRectX = 390;

}  // namespace hh
