/*
 * Holds the sprite catalog and the arithmetic that relates screen pixels to world units. The
 * manifest loader fills one process-wide catalog with sprites, vehicle layouts and anchors, and
 * the lookups and renderer sizes read from it, so it has to run before they can find its entries.
 * Cameras turn a half height and the current screen size into a view that keeps a 16:9 area
 * visible. The safe-top functions build on the same view to tell how much of the top is kept for a
 * banner, in pixels and in world units.
 */
#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace hh {

namespace {

// The transparent comparators allow lookups by string_view without building a string. Map nodes do
// not move, so pointers handed out by the lookups survive later additions.
struct Catalog {
  std::map<std::string, SpriteInfo, std::less<>> sprites;
  std::map<std::string, VehicleLayout, std::less<>> vehicles;
  std::map<std::string, std::map<std::string, Vec2, std::less<>>, std::less<>> anchors;
  float pixelsPerUnit = 100;
};

Catalog& catalog() {
  static Catalog c;
  return c;
}

int gScreenW = 1920;
int gScreenH = 1080;

// Local size from an explicit size and a sprite id: each zero axis takes the sprite's own size.
Vec2 resolveSize(Vec2 size, const std::string& sprite) {
  // With both axes given the catalog is not consulted. A size of {2, 0} on a 3 by 4 sprite gives
  // {2, 4}; an unknown sprite counts as 1 by 1.
  if (size.x != 0 && size.y != 0) return size;
  const SpriteInfo* info = Sprites::find(sprite);
  const float w = info ? info->width : 1;
  const float h = info ? info->height : 1;
  return {size.x != 0 ? size.x : w, size.y != 0 ? size.y : h};
}

float aspect() {
  return Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 16.0f / 9.0f;
}

constexpr float kDesignAspect = 16.0f / 9.0f;

// Half the view's width and height for a camera of `size` half height: the 16:9 design area
// always fits, and the longer side of the screen shows more world.
Vec2 halfView(float size) {
  // For size 5, a 1920x1080 screen gives half extents of about 8.89 by 5 and a 2:1 screen 10 by 5.
  // A 1080x1920 screen keeps the 8.89 half width and grows the half height to about 15.8.
  const float a = aspect();
  if (a >= kDesignAspect) return {size * a, size};
  const float halfW = size * kDesignAspect;
  return {halfW, halfW / a};
}

float number(const nlohmann::json& obj, const char* key, float fallback) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_number() ? it->get<float>() : fallback;
}

// Writes the output only when both coordinates are numbers, so a failed read leaves it untouched.
bool point(const nlohmann::json& obj, Vec2* out) {
  if (!obj.is_object()) return false;
  auto x = obj.find("x");
  auto y = obj.find("y");
  if (x == obj.end() || y == obj.end() || !x->is_number() || !y->is_number()) return false;
  *out = {x->get<float>(), y->get<float>()};
  return true;
}

// Finding a key in a JSON value that is not an object yields the end iterator, so this may be
// called before the entry's shape is checked, as readParts does.
std::string text(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Calls `read(key, entry)` for every object entry of the manifest's `section`; an entry that is
// not an object counts as bad, and so does each bad item `read` reports. Returns the bad count.
template <class Read>
int readSection(const nlohmann::json& doc, const char* section, Read read) {
  auto list = doc.find(section);
  // A missing section is not an error: it adds nothing to the bad count.
  if (list == doc.end() || !list->is_object()) return 0;
  int bad = 0;
  for (auto e = list->begin(); e != list->end(); ++e) bad += e->is_object() ? read(e.key(), *e) : 1;
  return bad;
}

// Parts and wheels of one vehicle meet in the same layout, created by whichever section names it
// first.
VehicleLayout& layoutOf(Catalog& c, const std::string& id) {
  VehicleLayout& layout = c.vehicles[id];
  layout.id = id;
  return layout;
}

// "parts": {vehicle: {part sprite: {x, y, z, outline}}}.
int readParts(const nlohmann::json& doc, Catalog& c) {
  return readSection(doc, "parts", [&](const std::string& id, const nlohmann::json& parts) {
    VehicleLayout& layout = layoutOf(c, id);
    // Cleared so that loading a manifest again replaces the parts instead of doubling them.
    layout.parts.clear();
    int bad = 0;
    for (auto p = parts.begin(); p != parts.end(); ++p) {
      VehiclePart part{.sprite = p.key(), .outline = text(*p, "outline")};
      if (!point(*p, &part.at)) {
        ++bad;
        continue;
      }
      part.z = int(number(*p, "z", 0));
      // Without a name of its own, the outline of "truck_body" is "truck_body_outline".
      if (part.outline.empty()) part.outline = part.sprite + "_outline";
      layout.parts.push_back(std::move(part));
    }
    // Stable, so parts with equal z keep the key order in which the JSON object lists them.
    std::stable_sort(layout.parts.begin(), layout.parts.end(),
                     [](const VehiclePart& a, const VehiclePart& b) { return a.z < b.z; });
    return bad;
  });
}

// "wheels": {vehicle: {sprite, radius, at: [{x, y}, ...]}}.
int readWheels(const nlohmann::json& doc, Catalog& c) {
  return readSection(doc, "wheels", [&](const std::string& id, const nlohmann::json& wheels) {
    auto at = wheels.find("at");
    // Tested before the layout is touched: a vehicle with no usable wheel list counts as one bad
    // entry and keeps what it had.
    if (at == wheels.end() || !at->is_array()) return 1;
    VehicleLayout& layout = layoutOf(c, id);
    layout.wheel = text(wheels, "sprite");
    layout.wheelRadius = number(wheels, "radius", 0);
    layout.wheels.clear();
    int bad = 0;
    for (const nlohmann::json& w : *at) {
      Vec2 centre;
      if (point(w, &centre))
        layout.wheels.push_back(centre);
      else
        ++bad;
    }
    return bad;
  });
}

// "anchors": {sprite or vehicle: {name: {x, y}}}.
int readAnchors(const nlohmann::json& doc, Catalog& c) {
  return readSection(doc, "anchors", [&](const std::string& id, const nlohmann::json& points) {
    int bad = 0;
    for (auto a = points.begin(); a != points.end(); ++a) {
      Vec2 at;
      // Added one by one without clearing, so anchors from an earlier load stay unless the same
      // name is given again.
      if (point(*a, &at))
        c.anchors[id][a.key()] = at;
      else
        ++bad;
    }
    return bad;
  });
}

// Enabled flags rather than delivered onEnable, so a scene builder can already use its camera.
Camera* findCamera(GameObject* o) {
  if (!o->activeInHierarchy() || o->destroyed()) return nullptr;
  // An object's own cameras come before those of its children, depth first. An inactive or
  // destroyed object has already ended the search of its whole subtree.
  for (auto& c : o->components())
    if (auto* cam = dynamic_cast<Camera*>(c.get()))
      if (cam->enabled()) return cam;
  for (int i = 0, n = o->childCount(); i < n; ++i)
    if (GameObject* ch = o->child(i))
      if (Camera* cam = findCamera(ch)) return cam;
  return nullptr;
}

}  // namespace

// ---- sorting layers ----

const std::vector<std::string>& SortingLayers::names() {
  static const std::vector<std::string> kNames = {"Default", "Wroking", "brush", "drag"};
  return kNames;
}

// The position in the list is the layer's index, so reordering the names changes it. An unknown
// name gets 0, the same as "Default".
int SortingLayers::indexOf(std::string_view name) {
  const auto& n = names();
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return int(i);
  return 0;
}

// ---- sprites ----

bool Sprites::loadManifest(const std::string& assetDir) {
  const std::string path = assetDir + "/sprites/manifest.json";
  std::string why;
  const auto text = Assets::read(path, &why);
  if (!text) {
    Log::error("sprites: cannot open " + path + ": " + why);
    return false;
  }
  // Parsing with exceptions turned off reports bad JSON as a discarded value, which the next check
  // catches.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::error("sprites: " + path + " is not valid JSON");
    return false;
  }
  const auto list = doc.find("sprites");
  // The one section that must exist; without it the load fails before anything in the catalog
  // changes.
  if (list == doc.end() || !list->is_object()) {
    Log::error("sprites: " + path + " has no \"sprites\" object");
    return false;
  }
  if (auto ppu = doc.find("pixelsPerUnit"); ppu != doc.end() && ppu->is_number()) {
    const float v = ppu->get<float>();
    if (v > 0) catalog().pixelsPerUnit = v;
  }
  int bad = 0;
  for (auto it = list->begin(); it != list->end(); ++it) {
    const nlohmann::json& e = it.value();
    if (!e.is_object()) {
      ++bad;
      continue;
    }
    SpriteInfo info;
    info.id = it.key();
    info.width = number(e, "width", 1);
    info.height = number(e, "height", 1);
    auto file = e.find("file");
    // A sprite "wheel" without a file name is looked for as "wheel.svg".
    info.file = file != e.end() && file->is_string() ? file->get<std::string>() : it.key() + ".svg";
    // A missing width or height has already become 1 and passes; an explicit zero or negative one
    // drops the sprite.
    if (!(info.width > 0) || !(info.height > 0)) {
      ++bad;
      continue;
    }
    add(std::move(info));
  }
  // The readers may run in any order, since each fills different fields. Bad entries are counted
  // and logged but do not fail the load.
  bad += readParts(doc, catalog()) + readWheels(doc, catalog()) + readAnchors(doc, catalog());
  if (bad > 0) Log::error("sprites: skipped " + std::to_string(bad) + " bad entries in " + path);
  return true;
}

const SpriteInfo* Sprites::find(std::string_view id) {
  auto& s = catalog().sprites;
  auto it = s.find(id);
  return it == s.end() ? nullptr : &it->second;
}

const VehicleLayout* Sprites::vehicle(std::string_view id) {
  auto& v = catalog().vehicles;
  auto it = v.find(id);
  return it == v.end() ? nullptr : &it->second;
}

Vec2 Sprites::anchor(std::string_view id, std::string_view name) {
  auto& a = catalog().anchors;
  if (auto s = a.find(id); s != a.end())
    if (auto p = s->second.find(name); p != s->second.end()) return p->second;
  Log::error("sprites: no anchor \"" + std::string(name) + "\" on " + std::string(id));
  return {0, 0};
}

const VehiclePart* VehicleLayout::part(std::string_view name) const {
  for (const VehiclePart& p : parts) {
    const std::string_view s = p.sprite;
    // Matches a whole suffix after an underscore: "body" finds "truck_body" but neither
    // "truckbody" nor "body" itself. The length test keeps the index of the underscore in range,
    // and the first match in z order wins.
    if (s.size() > name.size() && s.ends_with(name) && s[s.size() - name.size() - 1] == '_')
      return &p;
  }
  return nullptr;
}

void Sprites::add(SpriteInfo info) {
  // The id is copied first because the whole record, id included, is moved into the map. An
  // existing sprite is overwritten in place, so pointers to it then show the new data.
  std::string id = info.id;
  catalog().sprites.insert_or_assign(std::move(id), std::move(info));
}

float Sprites::pixelsPerUnit() {
  return catalog().pixelsPerUnit;
}

// Pointers into the catalog, in id order.
std::vector<const SpriteInfo*> Sprites::all() {
  std::vector<const SpriteInfo*> out;
  out.reserve(catalog().sprites.size());
  for (auto& [id, info] : catalog().sprites) out.push_back(&info);
  return out;
}

// ---- renderers ----

Vec2 SpriteRenderer::drawSize() const {
  return resolveSize(size, sprite);
}

Rect SpriteRenderer::worldBounds() const {
  const GameObject* o = gameObject();
  const Vec2 s = drawSize();
  const Affine2 m = o ? o->localToWorld() : Affine2{};
  const Vec2 corners[4] = {m.apply({-0.5f * s.x, -0.5f * s.y}), m.apply({0.5f * s.x, -0.5f * s.y}),
                           m.apply({0.5f * s.x, 0.5f * s.y}), m.apply({-0.5f * s.x, 0.5f * s.y})};
  // Starts from a real corner, so the origin is not pulled into the box. The box is axis-aligned:
  // a 2 by 2 sprite turned by 45 degrees gets one about 2.83 wide.
  Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vec2& c : corners) {
    r.minX = std::min(r.minX, c.x);
    r.minY = std::min(r.minY, c.y);
    r.maxX = std::max(r.maxX, c.x);
    r.maxY = std::max(r.maxY, c.y);
  }
  return r;
}

Vec2 SpriteMask::drawSize() const {
  return resolveSize(size, sprite);
}

// ---- camera ----

Camera* Camera::main() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  World& w = e->world();
  // Searched afresh on each call, in root order; the first enabled camera on an active object
  // wins.
  for (Handle h : w.roots())
    if (GameObject* o = w.resolve(h))
      if (Camera* cam = findCamera(o)) return cam;
  return nullptr;
}

Vec2 Camera::screenToWorldAt(Vec2 screen, Vec2 centre, float size) {
  const float w = float(std::max(1, Screen::width()));
  const float h = float(std::max(1, Screen::height()));
  const Vec2 half = halfView(size);
  // Screen y grows downwards and world y upwards, hence the reversed vertical term. With size 5
  // centred on the origin at 1920x1080, pixel (1440, 270) maps to about (4.44, 2.5).
  return {centre.x + (screen.x / w - 0.5f) * 2 * half.x,
          centre.y + (0.5f - screen.y / h) * 2 * half.y};
}

Vec2 Camera::worldToScreenAt(Vec2 world, Vec2 centre, float size) {
  const float w = float(std::max(1, Screen::width()));
  const float h = float(std::max(1, Screen::height()));
  // The half extents are divisors here, so a size that is not positive is replaced by 1.
  const Vec2 half = halfView(size > 0 ? size : 1);
  return {((world.x - centre.x) / (2 * half.x) + 0.5f) * w,
          (0.5f - (world.y - centre.y) / (2 * half.y)) * h};
}

Rect Camera::viewRectAt(Vec2 centre, float size) {
  const Vec2 half = halfView(size);
  return {centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y};
}

// Only the object's position enters; its rotation and scale do not affect the view.
Vec2 Camera::screenToWorld(Vec2 screen) const {
  const GameObject* o = gameObject();
  return screenToWorldAt(screen, o ? o->position().xy() : Vec2{}, orthographicSize);
}

Vec2 Camera::worldToScreen(Vec2 world) const {
  const GameObject* o = gameObject();
  return worldToScreenAt(world, o ? o->position().xy() : Vec2{}, orthographicSize);
}

Rect Camera::viewRect() const {
  const GameObject* o = gameObject();
  return viewRectAt(o ? o->position().xy() : Vec2{}, orthographicSize);
}

// ---- screen ----

int Screen::width() {
  return gScreenW;
}

namespace {
// Share of the view's height kept for the top banner: a 62 dp adaptive banner on a 411 dp view.
constexpr float kBannerStripShare = 62.0f / 411.0f;
// Lower edge of the banner in pixels from the top; at 0 the fixed share alone decides the safe
// top.
float gBannerBottom = 0;
}  // namespace

float Screen::designHeight() {
  const float h = float(std::max(1, gScreenH));
  // Height in pixels of the 16:9 area that fits the screen: 1080 at 1920x1080, but 607.5 at
  // 1080x1920, where the width is the limit.
  return std::min(h, float(std::max(1, gScreenW)) / kDesignAspect);
}

float Screen::safeTop() {
  // The larger of the two wins. At 1920x1080 the share is about 163 pixels, so a banner reaching
  // down to 200 moves the safe top to 200.
  return std::max(kBannerStripShare * designHeight(), gBannerBottom);
}

float Screen::safeTopWorld() {
  const Camera* cam = Camera::main();
  const float size = cam ? cam->orthographicSize : 5.0f;
  // World units per pixel are the full view height over the screen height: 163 pixels at size 5 on
  // 1920x1080 come to about 1.51.
  return safeTop() * 2 * halfView(size).y / float(std::max(1, gScreenH));
}

float Screen::safeTopY() {
  const Camera* cam = Camera::main();
  // The strip hangs from the top of the view, so in that example a camera at y 0 gives about 3.49.
  return cam ? cam->viewRect().maxY - safeTopWorld() : 5.0f - safeTopWorld();
}

void Screen::setBannerBottom(float pixels) {
  gBannerBottom = std::isfinite(pixels) ? std::max(0.0f, pixels) : 0.0f;
}

float Screen::bannerBottom() {
  return gBannerBottom;
}

namespace {
// Kept apart from the banner: safeTop does not take these insets into account.
Screen::Insets gSafeInsets;
}  // namespace

Screen::Insets Screen::safeInsets() {
  return gSafeInsets;
}

void Screen::setSafeInsets(Insets insets) {
  // Each side is cleaned on its own, so one NaN or negative inset becomes 0 without losing the
  // other three.
  const auto clean = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
  gSafeInsets = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
}

int Screen::height() {
  return gScreenH;
}

void Screen::setSize(int w, int h) {
  // The pair is rejected as a whole and the previous size stays, which keeps both dimensions
  // positive for the divisions above.
  if (w <= 0 || h <= 0) {
    Log::error("Screen::setSize: ignoring a non-positive size");
    return;
  }
  gScreenW = w;
  gScreenH = h;
}

}  // namespace hh
