/*
 * Flattens the world's active objects into mask shapes and draw items sorted back to front. A
 * depth-first walk notes one entry per visible renderer, the entries are sorted by layer, order
 * and walk position, and each is then expanded into items. The entries hold plain component
 * pointers, so nothing may be destroyed between the walk and the expansion. Passing the same list
 * every frame lets its items and their buffers be reused.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "platform/particles.h"
#include "platform/ui.h"

namespace hh {

namespace {

// UI canvases sort after every world sorting layer.
constexpr int kUILayer = 1 << 20;

enum class Source : uint8_t { Sprite, Line, Particles, Image, Text };

// `source` records which cast succeeded in the walk, so the expansion can use static_cast on
// `comp`.
struct Entry {
  int layer;
  int order;
  uint32_t seq;
  Source source;
  const Component* comp;
};

struct Collector {
  std::vector<Entry>& entries;
  std::vector<DrawQuad>& masks;
  uint32_t seq = 0;

  void add(int layer, int order, Source s, const Component* c) {
    entries.push_back({layer, order, seq++, s, c});
  }

  // `canvas` is the nearest one above or on this object. A disabled canvas clears it, which hides
  // the UI below until an enabled canvas is nested deeper. An inactive object ends the walk for
  // its whole subtree.
  void walk(const GameObject* o, const UICanvas* canvas) {
    if (!o->activeInHierarchy() || o->destroyed()) return;
    // A separate pass, so that an image listed before the canvas on the same object still finds
    // it.
    for (auto& up : o->components()) {
      if (auto* cv = dynamic_cast<const UICanvas*>(up.get())) canvas = cv->enabled() ? cv : nullptr;
    }
    for (auto& up : o->components()) {
      const Component* c = up.get();
      if (!c->enabled()) continue;
      if (auto* sr = dynamic_cast<const SpriteRenderer*>(c)) {
        if (!sr->sprite.empty())
          add(SortingLayers::indexOf(sr->sortingLayer), sr->sortingOrder, Source::Sprite, sr);
      } else if (auto* lr = dynamic_cast<const LineRenderer*>(c)) {
        // One point makes no segment, and buildStrip() divides by the number of points less one.
        if (lr->points.size() >= 2)
          add(SortingLayers::indexOf(lr->sortingLayer), lr->sortingOrder, Source::Line, lr);
      } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c)) {
        if (ps->particleCount() > 0)
          add(SortingLayers::indexOf(ps->sortingLayer), ps->sortingOrder, Source::Particles, ps);
      } else if (auto* mk = dynamic_cast<const SpriteMask*>(c)) {
        // Masks skip the sorting, as they are all drawn before the items. The unit square is first
        // scaled to the mask's size and then placed by the object.
        const Vec2 s = mk->drawSize();
        DrawQuad q;
        q.sprite = mk->sprite;
        q.transform = o->localToWorld() * Affine2{s.x, 0, 0, s.y, 0, 0};
        masks.push_back(std::move(q));
      } else if (canvas && dynamic_cast<const UIImage*>(c)) {
        // Elements of one canvas share its order, so their place in the hierarchy decides. Without
        // a canvas they are not drawn.
        add(kUILayer, canvas->sortingOrder, Source::Image, c);
      } else if (canvas && dynamic_cast<const UIText*>(c)) {
        add(kUILayer, canvas->sortingOrder, Source::Text, c);
      }
    }
    // Children follow their parent, so at equal layer and order they draw over it.
    for (int i = 0, n = o->childCount(); i < n; ++i)
      if (const GameObject* ch = o->child(i)) walk(ch, canvas);
  }
};

// Reuses the item at `n` (keeping its string and vector capacity) or appends one.
DrawItem& nextItem(DrawList& out, size_t& n) {
  if (n == out.items.size()) out.items.emplace_back();
  DrawItem& it = out.items[n++];
  it.screenSpace = false;
  // buildStrip() appends, so the vertices of a recycled item must go first.
  it.line.strip.clear();
  it.line.colors.clear();
  it.line.mask = MaskInteraction::None;
  return it;
}

void setQuad(DrawItem& it, const std::string& sprite, const Affine2& m, Color c,
             MaskInteraction mask, bool fx, bool fy) {
  it.kind = DrawItem::Kind::Quad;
  it.quad.sprite = sprite;
  it.quad.transform = m;
  it.quad.color = c;
  it.quad.mask = mask;
  it.quad.flipX = fx;
  it.quad.flipY = fy;
}

// A length near zero gives the zero vector instead of a division by it, which is what coinciding
// points produce.
Vec2 normalized(Vec2 v) {
  const float l = v.length();
  return l > 1e-9f ? v * (1.0f / l) : Vec2{0, 0};
}

// The first pass measures the whole line; the second places two vertices per point, with width and
// colour blended by distance rather than by index. For points at x = 0, 1 and 4 and widths from 1
// to 2, the middle point has t = 0.25 and width 1.25.
void buildStrip(const LineRenderer& lr, DrawLine& line) {
  const GameObject* o = lr.gameObject();
  // Only the points pass through the transform; widths are added afterwards in world units, so the
  // object's scale does not thicken the line.
  const Affine2 m = lr.useWorldSpace || !o ? Affine2{} : o->localToWorld();
  const size_t n = lr.points.size();
  auto point = [&](size_t i) { return m.apply(lr.points[i].xy()); };
  float total = 0;
  for (size_t i = 1; i < n; ++i) total += (point(i) - point(i - 1)).length();
  line.strip.reserve(n * 2);
  line.colors.reserve(n * 2);
  float along = 0;
  // Kept from the previous point when no direction can be found, as with repeated points or a line
  // that doubles straight back; points before the first direction use straight up.
  Vec2 normal{0, 1};
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = point(i);
    if (i > 0) along += (p - point(i - 1)).length();
    const Vec2 in = i > 0 ? normalized(p - point(i - 1)) : Vec2{};
    const Vec2 out = i + 1 < n ? normalized(point(i + 1) - p) : Vec2{};
    // At a corner the two unit directions are averaged: going right and then up gives a diagonal,
    // and the vertices lie across it. An end point has just one of them.
    const Vec2 dir = normalized(in + out);
    if (dir.x != 0 || dir.y != 0) normal = {-dir.y, dir.x};
    // When all points coincide there is no distance to divide by, so the index sets the blend.
    const float t = total > 0 ? along / total : float(i) / float(n - 1);
    const float half = 0.5f * lerp(lr.startWidth, lr.endWidth, t);
    const Color c = lerp(lr.startColor, lr.endColor, t);
    line.strip.push_back(p + normal * half);
    line.strip.push_back(p - normal * half);
    line.colors.push_back(c);
    line.colors.push_back(c);
  }
}

// Maps the unit square (y up) onto a screen rectangle (y down).
Affine2 screenQuad(const Rect& r) {
  const Vec2 c = r.center(), s = r.size();
  // The negative y scale turns the image upright: the square's top edge at 0.5 lands at c.y - s.y
  // / 2, the smaller y on screen.
  return {s.x, 0, 0, -s.y, c.x, c.y};
}

}  // namespace

void buildDrawList(DrawList& out) {
  // Keeps its capacity between calls; it is cleared first, so no pointer from an earlier frame is
  // read.
  static thread_local std::vector<Entry> entries;
  entries.clear();
  out.masks.clear();
  out.screenWidth = Screen::width();
  out.screenHeight = Screen::height();
  Camera* cam = Camera::main();
  out.clear = cam ? cam->background : Color{0, 0, 0, 1};
  out.view = cam ? cam->viewRect() : Camera::viewRectAt({0, 0}, 5);

  Engine* e = Engine::current();
  if (!e) {
    out.items.clear();
    return;
  }
  World& w = e->world();
  Collector col{entries, out.masks};
  for (Handle h : w.roots())
    if (const GameObject* o = w.resolve(h)) col.walk(o, nullptr);

  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    // Walk order breaks ties. std::sort is not stable, so without it equal entries could swap from
    // frame to frame and flicker.
    return a.seq < b.seq;
  });

  // Font sizes are relative to kUIReferenceHeight: at twice that design height, size 32 becomes 64
  // pixels.
  const float textScale = Screen::designHeight() / kUIReferenceHeight;
  size_t n = 0;
  for (const Entry& en : entries) {
    const GameObject* o = en.comp->gameObject();
    switch (en.source) {
      case Source::Sprite: {
        auto* sr = static_cast<const SpriteRenderer*>(en.comp);
        const Vec2 s = sr->drawSize();
        setQuad(nextItem(out, n), sr->sprite, o->localToWorld() * Affine2{s.x, 0, 0, s.y, 0, 0},
                sr->tint, sr->maskInteraction, sr->flipX, sr->flipY);
        break;
      }
      case Source::Line: {
        auto* lr = static_cast<const LineRenderer*>(en.comp);
        // This reference holds only until the next nextItem() call, which may grow the vector.
        DrawItem& it = nextItem(out, n);
        it.kind = DrawItem::Kind::Line;
        buildStrip(*lr, it.line);
        break;
      }
      case Source::Particles: {
        auto* ps = static_cast<const ParticleSystem*>(en.comp);
        // All particles of a system share its place in the sorting and are drawn in list order.
        // The system's own transform is not applied here.
        for (const Particle& p : ps->particles())
          setQuad(nextItem(out, n), ps->sprite, Affine2::trs(p.pos, p.rotation, {p.size, p.size}),
                  ps->drawColor(p), MaskInteraction::None, false, false);
        break;
      }
      case Source::Image: {
        auto* rect = o->getComponent<UIRect>();
        // Without a UIRect there is nowhere to draw, so the entry yields no item; `n` therefore
        // counts items apart from entries.
        if (!rect) break;
        auto* img = static_cast<const UIImage*>(en.comp);
        DrawItem& it = nextItem(out, n);
        setQuad(it, img->sprite, screenQuad(rect->screenRect()), img->tint, MaskInteraction::None,
                false, false);
        it.screenSpace = true;
        break;
      }
      case Source::Text: {
        auto* rect = o->getComponent<UIRect>();
        if (!rect) break;
        auto* txt = static_cast<const UIText*>(en.comp);
        DrawItem& it = nextItem(out, n);
        it.kind = DrawItem::Kind::Text;
        it.screenSpace = true;
        it.text.text = txt->text;
        it.text.screenRect = rect->screenRect();
        it.text.pixelSize = txt->fontSize * textScale;
        it.text.color = txt->tint;
        it.text.align = int(txt->align);
        break;
      }
    }
  }
  // Drops what is left from a longer previous frame.
  out.items.resize(n);
}

}  // namespace hh
