#pragma once
// The build list of scenes and loading.

#include <functional>
#include <string>
#include <string_view>

namespace hh {

// A builder creates the objects of one scene.
struct SceneDef {
  std::string name;
  std::function<void()> build;
};

struct Scenes {
  // A load takes effect at the end of the frame; an unknown index or name is logged and ignored.
  static void load(int buildIndex);
  static void load(std::string_view name);
  static int activeIndex();
  static std::string activeName();
  static int count();
  // Every load the game asks for passes `redirect`, which returns the build index to load in
  // its place (the one it was given to let it be); empty lets every load be. Loads made by the
  // automation driver and the first scene are not redirected.
  static void setRedirect(std::function<int(int)> redirect);
};

}  // namespace hh
