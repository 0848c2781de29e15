/*
 * Simulates a hanging rope as a chain of points and copies it into a line renderer. Each fixed
 * step moves the points by their own momentum and the pull, then alternates pinning the ends with
 * correcting the link lengths. The per-frame update only copies the result.
 */
#include "components/rope_bridge.h"

#include <cmath>

#include "platform/render.h"
#include "platform/time.h"

namespace hh {

void RopeBridge::start() {
  lineRenderer = gameObject()->getComponent<LineRenderer>();
  ropeSegments.clear();
  GameObject* from = StartPoint.get();
  Vec2 p = from ? from->position().xy() : gameObject()->position().xy();
  for (int i = 0; i < segmentLength; ++i) {
    ropeSegments.emplace_back(p);
    p.y -= ropeSegLen;
  }
}

void RopeBridge::fixedUpdate() {
  simulate(Time::fixedDeltaTime());
}

void RopeBridge::simulate(float dt) {
  const Vec2 pull{0, -dt};
  // The front point is left out: only the pin moves it, so without a start object it stays where
  // start() put it.
  for (size_t i = 1; i < ropeSegments.size(); ++i) {
    RopeSegment& s = ropeSegments[i];
    const Vec2 velocity = s.posNow - s.posOld;
    s.posOld = s.posNow;
    // Velocity is distance per step, and the pull adds dt to it each step: at dt 0.02 a free point
    // falls 0.02, then 0.04, then 0.06.
    s.posNow = s.posNow + velocity + pull;
  }
  if (ropeSegments.empty()) return;
  // The ends stand still while the links are pulled back, so they are read once a step.
  GameObject* a = StartPoint.get();
  GameObject* b = EndPoint.get();
  const Vec2 from = a ? a->position().xy() : Vec2{}, to = b ? b->position().xy() : Vec2{};
  for (int pass = 0; pass < kConstraintPasses; ++pass) {
    if (a) ropeSegments.front().posNow = from;
    if (b) ropeSegments.back().posNow = to;
    applyConstraints();
  }
}

void RopeBridge::applyConstraints() {
  for (size_t i = 0; i + 1 < ropeSegments.size(); ++i) {
    RopeSegment& first = ropeSegments[i];
    RopeSegment& second = ropeSegments[i + 1];
    const Vec2 apart = first.posNow - second.posNow;
    const float d = apart.length();
    const float error = std::abs(d - ropeSegLen);
    // Towards the other end, from the length just taken (second - first is -apart, exactly);
    // none for ends that meet.
    Vec2 direction{};
    if (d >= 0.00001f && d > ropeSegLen)
      direction = apart * (1 / d);
    else if (d >= 0.00001f && d < ropeSegLen)
      direction = -(apart * (1 / d));
    const Vec2 change = direction * error;
    // The front point holds still, so its neighbour takes the whole correction; elsewhere the two
    // share it. For a link of 0.35 with rest length 0.25, that is 0.1 for the neighbour, or 0.05
    // each.
    if (i == 0) {
      second.posNow = second.posNow + change;
    } else {
      first.posNow = first.posNow - change * 0.5f;
      second.posNow = second.posNow + change * 0.5f;
    }
  }
}

void RopeBridge::update() {
  LineRenderer* line = lineRenderer.get();
  if (!line) return;
  line->startWidth = lineWidth;
  line->endWidth = lineWidth;
  line->points.resize(ropeSegments.size());
  for (size_t i = 0; i < ropeSegments.size(); ++i) line->points[i] = Vec3(ropeSegments[i].posNow);
}

}  // namespace hh
