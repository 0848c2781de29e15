#pragma once
// A rope or cable hanging between two points, drawn as a line. The chain of points moves by
// position (Verlet) integration under a steady downward pull on the fixed physics step, its ends
// pinned to the two points (read once a step) and its links pulled back to their rest length 50
// times a step.

#include <vector>

#include "platform/object.h"

namespace hh {

class LineRenderer;

struct RopeSegment {
  Vec2 posNow;
  Vec2 posOld;  // one physics step earlier
  explicit RopeSegment(Vec2 pos) : posNow(pos), posOld(pos) {}
};

class RopeBridge : public Component {
 public:
  ObjectRef StartPoint;
  ObjectRef EndPoint;
  // The component's own object's line, taken at the start.
  Ref<LineRenderer> lineRenderer;
  // First segment at the start point.
  std::vector<RopeSegment> ropeSegments;
  // Rest distance between neighbouring segments, in world units.
  float ropeSegLen = 0.25f;
  // Number of segments.
  int segmentLength = 35;
  float lineWidth = 1;

  static constexpr int kConstraintPasses = 50;

  void start() override;
  void fixedUpdate() override;
  void update() override;

 private:
  void simulate(float dt);
  // One pass pulling each link back to its rest length, the ends already pinned.
  void applyConstraints();
};

}  // namespace hh
