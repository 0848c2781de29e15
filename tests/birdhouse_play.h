#pragma once
// How a driver script plays the bird-house detour to its end, as a child would: the wood cutting
// (scene 9) and the bird-house assembly and painting (scene 10).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {

inline json activeObjects(DriverProcess& g, const char* key, const std::string& value) {
  return g.ok({{"cmd", "objects"}, {key, value}, {"active", true}})["objects"];
}

inline double distance2d(const json& a, const json& b) {
  return std::hypot(a[0].get<double>() - b[0].get<double>(),
                    a[1].get<double>() - b[1].get<double>());
}

// Scene 9: the saw onto the waiting marker nearest to it, so that its way there crosses no other
// line; then the cut's length in seconds plus 1.3 s for the saw to come back. Returns the lines
// cut.
inline int sawWholeHouse(DriverProcess& g, const PassTime& pass = {}) {
  const json saw = activeObjects(g, "name", "Saw");
  if (saw.empty()) {
    ADD_FAILURE() << "no saw";
    return 0;
  }
  const json rest = saw[0]["position"];
  int lines = 0;
  for (json left = activeObjects(g, "component", "SawCol"); !left.empty();
       left = activeObjects(g, "component", "SawCol")) {
    const json m = *std::min_element(left.begin(), left.end(), [&](const json& a, const json& b) {
      return distance2d(a["position"], rest) < distance2d(b["position"], rest);
    });
    const json end = activeObjects(g, "name", "End" + m["name"].get<std::string>().substr(4));
    const double len = end.empty() ? 4 : distance2d(end[0]["position"], m["position"]);
    const json a = g.ok({{"cmd", "drag"}, {"object", "Saw"}, {"to", m["path"]}, {"seconds", 0.5}});
    EXPECT_EQ(a["pressed"], "Saw") << m["path"];
    passTime(g, pass, len + 1.3);
    if (++lines > 20) {
      ADD_FAILURE() << "the lines never run out";
      break;
    }
  }
  return lines;
}

// The bird house on show in scene 10 (0 to 3), or -1 when none is.
inline int shownBirdHouse(DriverProcess& g) {
  for (int house = 0; house < 4; ++house)
    if (!activeObjects(g, "path", "BirdHouse" + std::to_string(house + 1)).empty()) return house;
  return -1;
}

// Scene 10, bird house `house` (0 to 3): each part onto its slot (BirdHouseN/Parts/<part> onto
// BirdHouseN/Slots/<part>), then the paint gun onto each spot still unpainted
// (BirdHouseNPaint/Spots/SpotK) until the house is painted.
inline void buildAndPaintHouse(DriverProcess& g, int house, const PassTime& pass = {}) {
  const std::string prefix = "BirdHouse" + std::to_string(house + 1);
  for (const json& p : activeObjects(g, "component", "HouseAssembleDtag")) {
    const std::string name = p["name"];
    g.ok({{"cmd", "drag"},
          {"object", prefix + "/Parts/" + name},
          {"to", prefix + "/Slots/" + name},
          {"seconds", 0.5}});
    passTime(g, pass, 0.6);
  }
  for (int guard = 0; guard < 40; ++guard) {
    const json spots = activeObjects(g, "component", "SpriteMask");
    auto todo = std::find_if(spots.begin(), spots.end(),
                             [](const json& s) { return s["collider"]["enabled"].get<bool>(); });
    if (todo == spots.end()) return;
    g.ok({{"cmd", "drag"}, {"object", "PaintGun"}, {"to", (*todo)["path"]}, {"seconds", 0.4}});
    passTime(g, pass, 0.35);
  }
  ADD_FAILURE() << "the spots never run out";
}

}  // namespace hh::test
