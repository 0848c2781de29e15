/*
 * Plain values that are copied freely and share no state: each operation returns a new value and
 * leaves its operands alone. Points and offsets pass through Affine2, which builds a placement
 * from translation, rotation and scale, chains placements by multiplication and maps back through
 * the inverse. Angles come in as degrees and become radians only inside trs.
 */
#pragma once
// Small value types shared by the engine and the game.

#include <algorithm>
#include <cmath>

namespace hh {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  // Exact comparison per component with no tolerance, so results of rounded arithmetic may differ.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

inline constexpr float dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
// Positive when b lies counterclockwise from a, zero when they are parallel: (1,0) and (0,1) give
// 1.
inline constexpr float cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit, so a Vec2 passed where a Vec3 is expected sets z to 0 rather than keeping an earlier
  // depth.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float distance(Vec3 a, Vec3 b) {
  return (a - b).length();
}
// t is not clamped: lerp(2, 6, 1.5) gives 8, so overshoot carries through to the vector and colour
// forms.
inline constexpr float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color lerp(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Axis-aligned box in world units.
struct Rect {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Edges count, so boxes spanning 0..1 and 1..2 overlap. Relies on min <= max on both axes.
  constexpr bool overlaps(const Rect& o) const {
    return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
  }
  constexpr bool contains(Vec2 p) const {
    return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
  }
  constexpr Vec2 center() const { return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f}; }
  constexpr Vec2 size() const { return {maxX - minX, maxY - minY}; }
  constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform: p' = (a c; b d) p + (tx, ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr bool operator==(const Affine2&) const = default;
  // Scales first, then rotates, then translates: t (5,0), 90 degrees and s (2,1) take (1,0) to
  // about (5,2).
  static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
    const float r = degrees * kDegToRad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, for directions and offsets; scale still changes their length.
  constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // The right operand applies first: (A * B).apply(p) matches A.apply(B.apply(p)), so a parent
  // goes on the left.
  constexpr Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2 inverse() const {
    const float det = a * d - b * c;
    // A zero scale on either axis makes det 0; this avoids the division and undoes only the
    // translation.
    if (std::abs(det) < 1e-12f) return {1, 0, 0, 1, -tx, -ty};
    const float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
};

}  // namespace hh
