/*
 * Simulates a hanging chain of points and copies it into a line. The points start straight below
 * the start point; each physics step moves them and then corrects the links, and each frame passes
 * the current positions to the line.
 */
#include "components/rope_bridge.h"

#include <cmath>

#include "platform/render.h"
#include "platform/time.h"

namespace hh {

namespace {

Vec2 normalized(Vec2 v) {
  const float len = v.length();
  // Coinciding points have no direction; the zero vector avoids a division by zero.
  return len < 0.00001f ? Vec2{} : v * (1 / len);
}

}  // namespace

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
  for (size_t i = 1; i < ropeSegments.size(); ++i) {
    RopeSegment& s = ropeSegments[i];
    // Speed is kept only as the difference of two positions, so it must be read before posOld is
    // overwritten.
    const Vec2 velocity = s.posNow - s.posOld;
    s.posOld = s.posNow;
    s.posNow = s.posNow + velocity + pull;
  }
  for (int pass = 0; pass < kConstraintPasses; ++pass) applyConstraints();
}

void RopeBridge::applyConstraints() {
  if (ropeSegments.empty()) return;
  if (GameObject* a = StartPoint.get()) ropeSegments.front().posNow = a->position().xy();
  if (GameObject* b = EndPoint.get()) ropeSegments.back().posNow = b->position().xy();
  for (size_t i = 0; i + 1 < ropeSegments.size(); ++i) {
    RopeSegment& first = ropeSegments[i];
    RopeSegment& second = ropeSegments[i + 1];
    const float d = (first.posNow - second.posNow).length();
    const float error = std::abs(d - ropeSegLen);
    Vec2 direction{};
    if (d > ropeSegLen)
      direction = normalized(first.posNow - second.posNow);
    else if (d < ropeSegLen)
      direction = normalized(second.posNow - first.posNow);
    // Moves second towards first when the link is long and away when it is short: at length 0.35
    // and rest 0.25, the 0.10 error is split into 0.05 for each end.
    const Vec2 change = direction * error;
    // The first point is pinned, so its neighbour takes the whole correction.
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
