#pragma once
// The menu's pop-ups: the shared confirmation panel of the rate, more-games, privacy and exit
// buttons, and the star-rating panel behind its own button.

namespace hh {

class mainemenu;
class GameObject;

// `menuCanvas` holds the menu's buttons; the pop-ups get a canvas of their own above it.
void buildMenuPopUps(mainemenu* menu, GameObject* menuCanvas);

}  // namespace hh
