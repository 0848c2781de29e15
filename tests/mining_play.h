#pragma once
// How a driver script plays the mining scene (11) as a child would: the rock shovel dragged onto
// the first rock left until the five groups are gone, then the mud shovel onto both dig spots.

#include "driver_client.h"

namespace hh::test {

// Drags the rock shovel onto the first rock left until none is left; returns the drags.
inline int clearRocks(DriverProcess& g, const PassTime& pass = {}) {
  for (int drags = 0; drags < 60; ++drags) {
    const json left = g.ok({{"cmd", "objects"}, {"tag", "cross"}, {"active", true}})["objects"];
    if (left.empty()) return drags;
    const json a =
        g.ok({{"cmd", "drag"}, {"object", "Shovel"}, {"to", left[0]["path"]}, {"seconds", 0.4}});
    EXPECT_EQ(a["pressed"], "Shovel") << left[0]["path"];
    passTime(g, pass, 0.4);
  }
  ADD_FAILURE() << "the rocks never run out";
  return 60;
}

// Digs both spots, spot 2 first: the way to spot 1 crosses spot 2.
inline void digBothSpots(DriverProcess& g, const PassTime& pass = {}) {
  for (const char* spot : {"dig2", "dig1"}) {
    const json a = g.ok({{"cmd", "drag"}, {"object", "shovel2"}, {"to", spot}, {"seconds", 0.5}});
    EXPECT_EQ(a["pressed"], "shovel2") << spot;
    passTime(g, pass, 3);
  }
}

}  // namespace hh::test
