/*
 * Detects overlaps between 2D colliders and reports them as begin, stay and end notices; it moves
 * no objects. Colliders register in awake(), and each fixed step copies the live ones into
 * world-space snapshots, finds touching pairs through a uniform grid, and merges the sorted result
 * with the previous step's contacts. Handlers run after that bookkeeping is finished, because they
 * may destroy colliders or objects. Point and shape queries bypass the grid and snapshots: they
 * walk the registered colliders and read current transforms.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/subsystems.h"
#include "platform/log.h"

namespace hh {

namespace {

// Above this many cells per collider the grid coarsens, so far-flung colliders cannot blow it up.
constexpr double kCellsPerCollider = 4.0;
// Grid cells are this many times the mean collider extent.
constexpr float kCellFactor = 1.5f;
// Serves both as the smallest usable shape area and as the smallest transform determinant that
// toLocal() will invert.
constexpr float kMinArea = 1e-12f;

// Depth is dropped: only x and y of the position and scale enter the matrix.
Affine2 localMatrix(const GameObject& g) {
  const Vec3 p = g.localPosition();
  const Vec3 s = g.localScale();
  const float r = g.localRotation();
  // Unrotated objects are the common case; skip the trigonometry for them.
  if (r == 0) return {s.x, 0, 0, s.y, p.x, p.y};
  return Affine2::trs(p.xy(), r, s.xy());
}

Affine2 worldMatrix(const Collider2D& c) {
  const GameObject* o = c.gameObject();
  if (!o) return {};
  Affine2 m = localMatrix(*o);
  // Each ancestor multiplies from the left, so the object's own transform applies first and the
  // root's last. Nothing is cached, so the cost grows with the depth of the hierarchy.
  for (const GameObject* p = o->parent(); p; p = p->parent()) m = localMatrix(*p) * m;
  return m;
}

// Circles stay circles under uneven scale by taking the larger axis: a radius of 1 under scale (2,
// 3) becomes 3.
float maxAxisScale(const Affine2& m) {
  return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// Half the sum of the cross products of neighbouring corners. The unit square gives (0 + 1 + 1 +
// 0) / 2 = 1, and listing its corners the other way round gives -1, so callers take the absolute
// value.
float signedArea(const Vec2* p, uint32_t n) {
  float a = 0;
  for (uint32_t i = 0; i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a * 0.5f;
}

// Infinite or NaN bounds must not reach findPairs(), which turns spans into integer cell counts.
bool finite(const Rect& r) {
  return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) &&
         std::isfinite(r.maxY);
}

// A world shape: a polygon (corners) or a circle.
struct ShapeView {
  // Borrowed from points_ or a QueryShape's buffer, so it is valid only until that vector next
  // grows or is rebuilt.
  const Vec2* pts = nullptr;
  uint32_t count = 0;
  Vec2 centre;
  float radius = 0;
  bool circle = false;
};

// Appends the collider's world shape to `pts`; returns false when it has no area.
bool buildShape(const Collider2D& c, const Affine2& m, std::vector<Vec2>& pts, Vec2& centre,
                float& radius, Rect& box) {
  // `pts` may already hold other colliders' corners, as it does in snapshot(), so this shape's
  // corners start here.
  const size_t first = pts.size();
  switch (c.shape()) {
    case Collider2D::Shape::Circle: {
      const auto& k = static_cast<const CircleCollider2D&>(c);
      centre = m.apply(k.offset);
      // A circle appends no corners; its centre and radius describe it completely.
      radius = k.radius * maxAxisScale(m);
      box = {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
      return radius > 0 && finite(box);
    }
    case Collider2D::Shape::Box: {
      const auto& k = static_cast<const BoxCollider2D&>(c);
      const Vec2 h = k.size * 0.5f;
      const Vec2 o = k.offset;
      pts.push_back(m.apply({o.x - h.x, o.y - h.y}));
      pts.push_back(m.apply({o.x + h.x, o.y - h.y}));
      pts.push_back(m.apply({o.x + h.x, o.y + h.y}));
      pts.push_back(m.apply({o.x - h.x, o.y + h.y}));
      // Taken after the pushes, since each push_back may move the storage.
      const Vec2* p = pts.data() + first;
      box = {std::min({p[0].x, p[1].x, p[2].x, p[3].x}), std::min({p[0].y, p[1].y, p[2].y, p[3].y}),
             std::max({p[0].x, p[1].x, p[2].x, p[3].x}),
             std::max({p[0].y, p[1].y, p[2].y, p[3].y})};
      centre = m.apply(o);
      radius = 0;
      // The world area is the local area times the determinant. The absolute value keeps mirrored
      // boxes solid: size 2 by 3 under scale (-1, 2) gives |-2 * 6| = 12.
      return std::abs((m.a * m.d - m.b * m.c) * k.size.x * k.size.y) > kMinArea && finite(box);
    }
    case Collider2D::Shape::Polygon: {
      const auto& k = static_cast<const PolygonCollider2D&>(c);
      for (Vec2 p : k.points) pts.push_back(m.apply(k.offset + p));
      break;
    }
  }
  radius = 0;
  const uint32_t n = uint32_t(pts.size() - first);
  // A polygon without points still gets a box, collapsed onto its offset, so bounds() has
  // something defined to return.
  if (n == 0) {
    centre = m.apply(c.offset);
    box = {centre.x, centre.y, centre.x, centre.y};
    return false;
  }
  const Vec2* p = pts.data() + first;
  box = {p[0].x, p[0].y, p[0].x, p[0].y};
  Vec2 sum;
  for (uint32_t i = 0; i < n; ++i) {
    box.minX = std::min(box.minX, p[i].x);
    box.maxX = std::max(box.maxX, p[i].x);
    box.minY = std::min(box.minY, p[i].y);
    box.maxY = std::max(box.maxY, p[i].y);
    sum = sum + p[i];
  }
  // This is the mean of the corners, not the centre of area, so closely spaced corners pull it
  // towards them.
  centre = sum * (1.0f / float(n));
  // Fewer than three corners, or corners all on one line, make no solid shape. The box and centre
  // are filled in regardless.
  return n >= 3 && std::abs(signedArea(p, n)) > kMinArea && finite(box);
}

// True when some edge normal of `a` separates the two polygons.
bool separatedByEdgesOf(const Vec2* a, uint32_t na, const Vec2* b, uint32_t nb) {
  for (uint32_t i = 0; i < na; ++i) {
    const Vec2 e = a[(i + 1) % na] - a[i];
    // The normal is left unnormalised: both polygons are projected on the same axis, so its length
    // does not change the comparison.
    const Vec2 axis{-e.y, e.x};
    if (axis.x == 0 && axis.y == 0) continue;
    float minA = dot(axis, a[0]), maxA = minA;
    for (uint32_t k = 1; k < na; ++k) {
      const float d = dot(axis, a[k]);
      minA = std::min(minA, d);
      maxA = std::max(maxA, d);
    }
    float minB = dot(axis, b[0]), maxB = minB;
    for (uint32_t k = 1; k < nb; ++k) {
      const float d = dot(axis, b[k]);
      minB = std::min(minB, d);
      maxB = std::max(maxB, d);
    }
    // The comparison is strict, so touching counts as overlap: ranges 0..2 and 2..5 do not
    // separate.
    if (maxA < minB || maxB < minA) return true;
  }
  return false;
}

// The point is inside when it lies on the same side of all edges, so either winding works and
// points on the outline count. The corners must form a convex polygon. An empty list yields true,
// so callers rule out shapes without area beforehand.
bool insideConvex(Vec2 q, const Vec2* p, uint32_t n) {
  bool pos = false, neg = false;
  for (uint32_t i = 0; i < n; ++i) {
    const float c = cross(p[(i + 1) % n] - p[i], q - p[i]);
    pos = pos || c > 0;
    neg = neg || c < 0;
    if (pos && neg) return false;
  }
  return true;
}

float segmentDistance2(Vec2 q, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = dot(ab, ab);
  float t = len2 > 0 ? dot(q - a, ab) / len2 : 0;
  // Clamping keeps the nearest point on the segment. For a = (0, 0), b = (4, 0) and q = (6, 2), t
  // is 24 / 16 = 1.5 and becomes 1, so the squared distance from (4, 0) is 8.
  t = std::clamp(t, 0.0f, 1.0f);
  const Vec2 d = q - (a + ab * t);
  return dot(d, d);
}

bool circleTouchesPolygon(Vec2 c, float r, const Vec2* p, uint32_t n) {
  // Needed besides the edge test: a small circle deep inside a large polygon is near none of its
  // edges.
  if (insideConvex(c, p, n)) return true;
  const float r2 = r * r;
  for (uint32_t i = 0; i < n; ++i)
    if (segmentDistance2(c, p[i], p[(i + 1) % n]) <= r2) return true;
  return false;
}

bool shapesOverlap(const ShapeView& a, const ShapeView& b) {
  if (a.circle && b.circle) {
    const Vec2 d = a.centre - b.centre;
    const float r = a.radius + b.radius;
    return dot(d, d) <= r * r;
  }
  if (a.circle) return circleTouchesPolygon(a.centre, a.radius, b.pts, b.count);
  if (b.circle) return circleTouchesPolygon(b.centre, b.radius, a.pts, a.count);
  // Both directions are needed, because the separating axis may be an edge normal of either
  // polygon.
  return !separatedByEdgesOf(a.pts, a.count, b.pts, b.count) &&
         !separatedByEdgesOf(b.pts, b.count, a.pts, a.count);
}

// Whether a registered collider takes part in contacts and queries right now.
bool participates(const Collider2D& c) {
  if (!c.enabled()) return false;
  const GameObject* o = c.gameObject();
  return o && o->activeInHierarchy() && !o->destroyed();
}

Collider2D* resolveCollider(const World& w, Handle h) {
  // The cast is unchecked, so the handle must have come from a collider. A null result stays null.
  return static_cast<Collider2D*>(w.resolveComponent(h));
}

// Scratch for shapes built outside the step (queries and Collider2D::overlaps).
struct QueryShape {
  std::vector<Vec2> pts;
  ShapeView view;
  Rect box;
  bool solid = false;
  void build(const Collider2D& c) {
    pts.clear();
    solid = buildShape(c, worldMatrix(c), pts, view.centre, view.radius, box);
    view.circle = c.shape() == Collider2D::Shape::Circle;
    // Set after buildShape(), which may have reallocated pts. The next build() on this object
    // invalidates the view.
    view.pts = pts.data();
    view.count = uint32_t(pts.size());
  }
};

}  // namespace

// ---- colliders ----

void Collider2D::awake() {
  if (PhysicsSystem* p = PhysicsSystem::current()) p->add(*this);
}

void Collider2D::onDestroy() {
  // Ends the collider's contacts at once. Its entry in bodies_ stays until snapshot() finds that
  // the handle no longer resolves.
  if (PhysicsSystem* p = PhysicsSystem::current()) p->destroyed(*this);
}

// A purely geometric test on the current transforms: enabled state, layers and isTrigger play no
// part.
bool Collider2D::overlaps(const Collider2D& other) const {
  // Shape building runs no game code, so shared scratch cannot be re-entered.
  static thread_local QueryShape a, b;
  a.build(*this);
  b.build(other);
  // The box test is cheap and comes first; shapes without area never overlap anything.
  return a.solid && b.solid && a.box.overlaps(b.box) && shapesOverlap(a.view, b.view);
}

namespace {
// The box is returned even for a shape without area, since `solid` is not consulted.
template <class C>
Rect boundsOf(const C& c) {
  static thread_local QueryShape s;
  s.build(c);
  return s.box;
}
// Replaces the contents of `corners`. A circle leaves it empty and reports its radius; boxes and
// polygons report a radius of 0.
template <class C>
void worldShapeOf(const C& c, std::vector<Vec2>& corners, Vec2& centre, float& r) {
  corners.clear();
  Rect box;
  buildShape(c, worldMatrix(c), corners, centre, r, box);
}
// Maps a world point into the collider's local space; false if the transform is degenerate.
bool toLocal(const Collider2D& c, Vec2 world, Vec2& local) {
  const Affine2 m = worldMatrix(c);
  if (std::abs(m.a * m.d - m.b * m.c) < kMinArea) return false;
  // Subtracting the offset undoes buildShape(), which adds it before applying the matrix, so the
  // result is relative to the shape's own origin.
  local = m.inverse().apply(world) - c.offset;
  return true;
}
}  // namespace

Rect BoxCollider2D::bounds() const {
  return boundsOf(*this);
}
bool BoxCollider2D::overlapPoint(Vec2 world) const {
  Vec2 p;
  if (!toLocal(*this, world, p)) return false;
  // In local space a rotated box is an upright one: size (4, 2) contains (1.9, -1), since 1.9 <= 2
  // and 1 <= 1. Absolute sizes let a negative size work like its positive twin.
  return std::abs(p.x) <= std::abs(size.x) * 0.5f && std::abs(p.y) <= std::abs(size.y) * 0.5f &&
         size.x != 0 && size.y != 0;
}
void BoxCollider2D::worldShape(std::vector<Vec2>& corners, Vec2& centre, float& r) const {
  worldShapeOf(*this, corners, centre, r);
}

Rect CircleCollider2D::bounds() const {
  return boundsOf(*this);
}
bool CircleCollider2D::overlapPoint(Vec2 world) const {
  const Affine2 m = worldMatrix(*this);
  const Vec2 d = world - m.apply(offset);
  // Uses the same radius rule as buildShape(), so point queries and contacts agree on the circle's
  // extent.
  const float r = radius * maxAxisScale(m);
  return r > 0 && dot(d, d) <= r * r;
}
void CircleCollider2D::worldShape(std::vector<Vec2>& corners, Vec2& centre, float& r) const {
  worldShapeOf(*this, corners, centre, r);
}

Rect PolygonCollider2D::bounds() const {
  return boundsOf(*this);
}
bool PolygonCollider2D::overlapPoint(Vec2 world) const {
  Vec2 p;
  // The area is checked here in local units; toLocal() separately rejects a transform that
  // flattens the shape.
  if (points.size() < 3 || std::abs(signedArea(points.data(), uint32_t(points.size()))) <= kMinArea)
    return false;
  if (!toLocal(*this, world, p)) return false;
  return insideConvex(p, points.data(), uint32_t(points.size()));
}
void PolygonCollider2D::worldShape(std::vector<Vec2>& corners, Vec2& centre, float& r) const {
  worldShapeOf(*this, corners, centre, r);
}

// ---- queries ----

void Physics2D::setLayerCollision(int a, int b, bool touch) {
  if (PhysicsSystem* p = PhysicsSystem::current()) p->setLayerCollision(a, b, touch);
}

bool Physics2D::layersTouch(int a, int b) {
  PhysicsSystem* p = PhysicsSystem::current();
  // Without a running physics system, all layers are reported as touching, which matches the
  // default masks.
  return p ? p->layersTouch(a, b) : true;
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 world) {
  std::vector<Collider2D*> out;
  if (PhysicsSystem* p = PhysicsSystem::current()) p->overlapPointAll(world, out);
  return out;
}

std::vector<Collider2D*> Physics2D::overlapCollider(const Collider2D& c) {
  std::vector<Collider2D*> out;
  if (PhysicsSystem* p = PhysicsSystem::current()) p->overlapCollider(c, out);
  return out;
}

// ---- the system ----

std::unique_ptr<Subsystem> makePhysicsSystem() {
  return std::make_unique<PhysicsSystem>();
}

PhysicsSystem::PhysicsSystem() {
  // All bits set: every layer touches every other, and itself, until setLayerCollision() clears a
  // pair.
  std::fill(std::begin(layerMask_), std::end(layerMask_), ~uint32_t(0));
}

PhysicsSystem* PhysicsSystem::current() {
  Engine* e = Engine::current();
  return e ? e->subsystem<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::setLayerCollision(int a, int b, bool touch) {
  if (a < 0 || a >= Physics2D::kLayers || b < 0 || b >= Physics2D::kLayers) {
    Log::error("setLayerCollision: layers are 0..31");
    return;
  }
  // Both masks are changed together so the relation stays symmetric: for layers 1 and 3, bit 3 of
  // mask 1 and bit 1 of mask 3.
  if (touch) {
    layerMask_[a] |= 1u << b;
    layerMask_[b] |= 1u << a;
  } else {
    layerMask_[a] &= ~(1u << b);
    layerMask_[b] &= ~(1u << a);
  }
}

bool PhysicsSystem::layersTouch(int a, int b) const {
  if (a < 0 || a >= Physics2D::kLayers || b < 0 || b >= Physics2D::kLayers) return true;
  return (layerMask_[a] >> b) & 1u;
}

void PhysicsSystem::add(Collider2D& c) {
  // A non-zero serial marks a collider as registered, so a repeated call adds no second entry.
  if (c.serial_ != 0 || c.handle().null()) return;
  // Serials grow in order of registration. They order the two sides of a pair and form its key in
  // findPairs().
  c.serial_ = nextSerial_++;
  bodies_.push_back({c.handle(), c.serial_});
}

void PhysicsSystem::overlapPointAll(Vec2 world, std::vector<Collider2D*>& out) const {
  const World& w = Engine::current()->world();
  for (const Body& b : bodies_) {
    Collider2D* c = resolveCollider(w, b.collider);
    // Results are appended in registration order, which ParticleSystem::deliverHits() relies on
    // when it takes the first hit.
    if (c && participates(*c) && c->overlapPoint(world)) out.push_back(c);
  }
}

// The collider passed in need not be registered or enabled, but the ones it finds must take part
// in physics. Layer masks are not applied.
void PhysicsSystem::overlapCollider(const Collider2D& c, std::vector<Collider2D*>& out) const {
  const World& w = Engine::current()->world();
  static thread_local QueryShape self, other;
  self.build(c);
  if (!self.solid) return;
  for (const Body& b : bodies_) {
    Collider2D* k = resolveCollider(w, b.collider);
    if (!k || k == &c || !participates(*k)) continue;
    other.build(*k);
    if (other.solid && self.box.overlaps(other.box) && shapesOverlap(self.view, other.view))
      out.push_back(k);
  }
}

void PhysicsSystem::sceneUnloading() {
  // Contacts with unloaded colliders end as they are destroyed. A big scene's scratch memory
  // should not outlive it.
  std::vector<Snap>().swap(snaps_);
  // Swapping with an empty temporary releases the capacity, which clear() would keep. bodies_ and
  // contacts_ are left alone because they still describe live state.
  std::vector<Vec2>().swap(points_);
  std::vector<uint32_t>().swap(cellStart_);
  std::vector<GridItem>().swap(cellItems_);
  std::vector<Contact>().swap(hits_);
  std::vector<Delivery>().swap(deliveries_);
}

void PhysicsSystem::snapshot() {
  const World& w = Engine::current()->world();
  snaps_.clear();
  points_.clear();
  // Compacts bodies_ in place while reading it: entries whose collider is gone are overwritten,
  // and the rest keep their order.
  size_t keep = 0;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    const Body b = bodies_[i];
    Collider2D* c = resolveCollider(w, b.collider);
    if (!c) continue;
    bodies_[keep++] = b;
    // Checked after the entry is kept, so a disabled collider stays registered and can return
    // later. Without a snapshot it forms no pairs, and its standing contacts end in this step.
    if (!participates(*c)) continue;
    const GameObject* o = c->gameObject();
    Snap s;
    // Stored as an index because points_ may still move as later shapes are appended.
    s.first = uint32_t(points_.size());
    const bool solid = buildShape(*c, worldMatrix(*c), points_, s.centre, s.radius, s.box);
    if (!solid) {
      // Removes the corners the rejected shape has already appended.
      points_.resize(s.first);
      continue;
    }
    s.count = uint32_t(points_.size() - s.first);
    s.serial = b.serial;
    s.object = o->handle().index;
    s.layer = o->layer();
    s.collider = b.collider;
    s.objectHandle = o->handle();
    s.circle = c->shape() == Collider2D::Shape::Circle;
    s.trigger = c->isTrigger;
    snaps_.push_back(s);
  }
  bodies_.resize(keep);
}

// Pointers into points_ may be formed here, because snapshot() has finished growing it.
bool PhysicsSystem::narrow(const Snap& a, const Snap& b) const {
  ShapeView va{points_.data() + a.first, a.count, a.centre, a.radius, a.circle};
  ShapeView vb{points_.data() + b.first, b.count, b.centre, b.radius, b.circle};
  return shapesOverlap(va, vb);
}

void PhysicsSystem::findPairs() {
  hits_.clear();
  const size_t n = snaps_.size();
  bool anyTrigger = false;
  for (const Snap& s : snaps_) anyTrigger = anyTrigger || s.trigger;
  // Two solid colliders never produce a contact, so without a trigger there is nothing to search.
  // The empty hits_ makes fixedStep() end whatever contacts remain.
  if (n < 2 || !anyTrigger) return;

  // Uniform grid sized from the mean collider extent; colliders go into every cell they cover.
  Rect all = snaps_[0].box;
  double extent = 0;
  for (const Snap& s : snaps_) {
    all.minX = std::min(all.minX, s.box.minX);
    all.minY = std::min(all.minY, s.box.minY);
    all.maxX = std::max(all.maxX, s.box.maxX);
    all.maxY = std::max(all.maxY, s.box.maxY);
    extent += std::max(s.box.maxX - s.box.minX, s.box.maxY - s.box.minY);
  }
  const double spanX = double(all.maxX) - all.minX, spanY = double(all.maxY) - all.minY;
  const double maxCells = kCellsPerCollider * double(n) + 16;
  // Ten colliders of mean extent 2 spread over 100 by 100 allow 56 cells. The size starts at 3,
  // giving 34 by 34 cells, and doubles through 6 and 12 to 24, giving 5 by 5.
  double cell = std::max(extent / double(n) * kCellFactor, 1e-3);
  // One far-flung collider would otherwise need many doublings; starting from the longer span
  // skips most of them.
  cell = std::max(cell, std::max(spanX, spanY) / maxCells);
  while ((std::floor(spanX / cell) + 1) * (std::floor(spanY / cell) + 1) > maxCells) cell *= 2;
  const int nx = int(std::floor(spanX / cell)) + 1;
  const int ny = int(std::floor(spanY / cell)) + 1;
  const double inv = 1.0 / cell;
  auto cellOf = [&](float v, float origin, int limit) {
    // The clamp keeps a box edge lying on the far border inside the last cell.
    return std::clamp(int((double(v) - origin) * inv), 0, limit - 1);
  };

  struct Span {
    int x0, y0, x1, y1;
  };
  auto spanOf = [&](const Snap& sn) {
    return Span{cellOf(sn.box.minX, all.minX, nx), cellOf(sn.box.minY, all.minY, ny),
                cellOf(sn.box.maxX, all.minX, nx), cellOf(sn.box.maxY, all.minY, ny)};
  };
  // The extra entry at the end lets the last cell read its end from cellStart_[ci + 1] like the
  // others.
  cellStart_.assign(size_t(nx) * ny + 1, 0);
  for (const Snap& sn : snaps_) {
    const Span sp = spanOf(sn);
    for (int y = sp.y0; y <= sp.y1; ++y)
      for (int x = sp.x0; x <= sp.x1; ++x) ++cellStart_[size_t(y) * nx + x];
  }
  // Running sums turn counts into end positions: 2, 0, 3 and the spare 0 become 2, 2, 5, 5.
  // Filling then counts each cell down to its start, leaving 0, 2, 2, 5, so a cell's items run up
  // to the next cell's start.
  for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
  cellItems_.resize(cellStart_.back());
  // Filled from the back, solid colliders first, so every cell lists its triggers first.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      const Snap& sn = snaps_[i];
      if (sn.trigger != (pass == 1)) continue;
      const Span sp = spanOf(sn);
      // Carries the box, first cell and object index, so the pair loop can reject most candidates
      // without reading the second snapshot.
      const GridItem item{sn.box, sp.x0, sp.y0, sn.object, uint32_t(i)};
      for (int y = sp.y0; y <= sp.y1; ++y)
        for (int x = sp.x0; x <= sp.x1; ++x) cellItems_[--cellStart_[size_t(y) * nx + x]] = item;
    }

  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      const size_t ci = size_t(y) * nx + x;
      const uint32_t begin = cellStart_[ci], end = cellStart_[ci + 1];
      for (uint32_t i = begin; i < end; ++i) {
        const GridItem& a = cellItems_[i];
        const Snap& sa = snaps_[a.snap];
        // Triggers come first in the cell, so from here on only pairs of solid colliders remain.
        if (!sa.trigger) break;
        for (uint32_t j = i + 1; j < end; ++j) {
          const GridItem& b = cellItems_[j];
          // A pair sharing several cells is tested only in the first cell of their overlap.
          if (std::max(a.cx0, b.cx0) != x || std::max(a.cy0, b.cy0) != y) continue;
          // Colliders on the same object never form a contact with each other.
          if (!a.box.overlaps(b.box) || a.object == b.object) continue;
          const Snap& sb = snaps_[b.snap];
          if (!layersTouch(sa.layer, sb.layer) || !narrow(sa, sb)) continue;
          // Ordering by serial gives a pair the same key in every step, whichever collider the
          // cell lists first: serials 7 and 3 always yield 3 in the high half and 7 in the low
          // half.
          const Snap& lo = sa.serial < sb.serial ? sa : sb;
          const Snap& hi = sa.serial < sb.serial ? sb : sa;
          hits_.push_back({(uint64_t(lo.serial) << 32) | hi.serial, lo.collider, hi.collider,
                           lo.objectHandle, hi.objectHandle});
        }
      }
    }
  // Grid order changes as objects move, while the merge in fixedStep() needs ascending keys.
  std::sort(hits_.begin(), hits_.end(),
            [](const Contact& p, const Contact& q) { return p.key < q.key; });
}

void PhysicsSystem::fixedStep() {
  // A handler that drives the engine from inside a notice does not get a nested step.
  if (delivering_ || !Engine::current()) return;
  World& w = Engine::current()->world();
  snapshot();
  findPairs();

  // Both lists are in key order: one merge finds the ends, stays and begins.
  deliveries_.clear();
  next_.clear();
  size_t i = 0, j = 0;
  while (i < contacts_.size() || j < hits_.size()) {
    // A repeated key would otherwise begin the same contact twice and raise the counters twice.
    if (j > 0 && j < hits_.size() && hits_[j].key == hits_[j - 1].key) {
      ++j;
      continue;
    }
    // With old keys 3, 5 and new keys 5, 8, the merge ends 3, keeps 5 and begins 8.
    const bool ended =
        j == hits_.size() || (i < contacts_.size() && contacts_[i].key < hits_[j].key);
    const bool began = !ended && (i == contacts_.size() || hits_[j].key < contacts_[i].key);
    if (ended) {
      const Contact& c = contacts_[i++];
      deliveries_.push_back({c, Notice::End});
      if (Collider2D* a = resolveCollider(w, c.lo)) --a->contacts_;
      if (Collider2D* b = resolveCollider(w, c.hi)) --b->contacts_;
    } else if (began) {
      const Contact& c = hits_[j++];
      next_.push_back(c);
      deliveries_.push_back({c, Notice::Begin});
      // Not checked for null: snapshot() resolved both colliders in this same step, and no handler
      // has run since.
      ++resolveCollider(w, c.lo)->contacts_;
      ++resolveCollider(w, c.hi)->contacts_;
    } else {
      next_.push_back(contacts_[i++]);
      ++j;
      deliveries_.push_back({next_.back(), Notice::Stay});
    }
  }
  // The list and the per-collider counters are final before the first handler runs, so a collider
  // destroyed by a handler is removed from the current list.
  contacts_.swap(next_);

  delivering_ = true;
  for (size_t n = 0; n < deliveries_.size(); ++n) deliver(deliveries_[n], true, true, receivers_);
  delivering_ = false;
}

void PhysicsSystem::destroyed(Collider2D& c) {
  // The counter spares colliders without contacts a walk through the whole list.
  if (c.contacts_ == 0) return;
  const Handle h = c.handle();
  const World& w = Engine::current()->world();
  // Local lists: a handler may unload the scene and land here again.
  std::vector<Delivery> ends;
  size_t keep = 0, k = 0;
  // Stops searching once as many pairs as the counter promises are found, so the counter must
  // match contacts_ exactly. The remaining entries are then moved down unexamined, keeping key
  // order.
  for (; k < contacts_.size() && int(ends.size()) < c.contacts_; ++k) {
    const Contact& p = contacts_[k];
    if (p.lo == h || p.hi == h) {
      if (Collider2D* other = resolveCollider(w, p.lo == h ? p.hi : p.lo)) --other->contacts_;
      ends.push_back({p, Notice::End});
    } else {
      contacts_[keep++] = p;
    }
  }
  for (; k < contacts_.size(); ++k) contacts_[keep++] = contacts_[k];
  contacts_.resize(keep);
  // Reset before any handler runs, so a second call for this collider returns at once.
  c.contacts_ = 0;
  std::vector<Handle> scratch;
  // Notifies the surviving side only: the lower side when the destroyed collider is the higher
  // one, and the reverse.
  for (const Delivery& d : ends) deliver(d, d.pair.hi == h, d.pair.lo == h, scratch);
}

void PhysicsSystem::deliver(const Delivery& d, bool toLo, bool toHi, std::vector<Handle>& scratch) {
  const World& w = Engine::current()->world();
  // Side 0 tells the object of the lower collider about the higher one; side 1 does the opposite.
  for (int side = 0; side < 2; ++side) {
    if (!(side == 0 ? toLo : toHi)) continue;
    const Handle self = side == 0 ? d.pair.lo : d.pair.hi;
    const Handle other = side == 0 ? d.pair.hi : d.pair.lo;
    const Handle owner = side == 0 ? d.pair.loObject : d.pair.hiObject;
    GameObject* o = w.resolve(owner);
    if (!o || o->destroyed() || !resolveCollider(w, self)) continue;
    scratch.clear();
    // All components of the object are told, not just the collider. Handles are copied first
    // because a handler may add or remove components.
    for (auto& comp : o->components()) scratch.push_back(comp->handle());
    for (Handle ch : scratch) {
      // Resolved afresh for each receiver, since the previous handler may have destroyed any of
      // the three.
      Component* r = w.resolveComponent(ch);
      Collider2D* them = resolveCollider(w, other);
      GameObject* g = w.resolve(owner);
      // With the other collider or the owner gone, no later receiver on this side can be told
      // either.
      if (!them || !g) break;
      if (!r || !r->isActiveAndEnabled() || g->destroyed()) continue;
      switch (d.kind) {
        case Notice::Begin:
          r->onContactBegin(*them);
          break;
        case Notice::Stay:
          r->onContactStay(*them);
          break;
        case Notice::End:
          r->onContactEnd(*them);
          break;
      }
    }
  }
}

}  // namespace hh
