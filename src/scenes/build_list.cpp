#include "scenes/build_list.h"

#include "platform/object.h"

namespace hh {

std::vector<SceneDef> gameBuildList() {
  // Scenes arrive one by one; until then each index holds an empty stage.
  std::vector<SceneDef> list;
  list.push_back({"0.MainMenu", [] { createObject("Main Camera"); }});
  return list;
}

}  // namespace hh
