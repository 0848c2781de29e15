#pragma once
// UI widgets in screen space, independent of the camera. Positions are in reference pixels of a
// 1920 x 1080 view, scaled to the screen; each widget is anchored to a point of the screen.

#include <string>
#include <vector>

#include "platform/callback.h"
#include "platform/color_target.h"
#include "platform/object.h"

namespace hh {

inline constexpr float kUIReferenceWidth = 1920;
inline constexpr float kUIReferenceHeight = 1080;

// The banner strip at the top of the view (Screen::safeTop) in reference pixels: top-anchored
// widgets a child needs sit below it.
float safeTopReference();

// Placement of a widget: anchor (0..1 of the parent rectangle, 0,0 = bottom left), pivot (0..1
// of the widget), offset from the anchor and size, in reference pixels.
class UIRect : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 size{100, 100};
  // Share of the parent rectangle's size added to `size` on each axis: {1, 1} with a zero size
  // covers the parent (a root covers the whole screen, whatever its shape).
  Vec2 stretch{0, 0};
  // Rectangle in reference pixels (origin bottom left), through parent UIRects and scales. A
  // widget that does not stretch, placed on a rectangle that covers the screen, is anchored to
  // the screen's safe area (Screen::safeInsets).
  Rect referenceRect() const;
  // Whether the rectangle is the whole screen: stretched over a parent that is (or the screen).
  bool coversScreen() const;
  // Rectangle in screen pixels (origin top left).
  Rect screenRect() const;
  bool containsScreenPoint(Vec2 screen) const;
};

// Root of a UI tree; canvases draw in sortingOrder, above every world sorting layer.
class UICanvas : public Component {
 public:
  int sortingOrder = 0;
};

class UIImage : public Component, public ColorTarget {
 public:
  std::string sprite;  // empty draws a plain rectangle of the colour
  Color tint{1, 1, 1, 1};
  bool raycastTarget = true;
  Color color() const override { return tint; }
  void setColor(Color c) override { tint = c; }
};

enum class TextAlign { Left, Center, Right };

class UIText : public Component, public ColorTarget {
 public:
  std::string text;
  float fontSize = 48;  // reference pixels
  Color tint{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  Color color() const override { return tint; }
  void setColor(Color c) override { tint = c; }
};

class UIButton : public Component {
 public:
  bool interactable = true;
  // Press feedback: the button shrinks to this scale while held.
  float pressedScale = 0.92f;
  // Adds an action; returns an id for removeListener.
  int addListener(Callback fn);
  void removeListener(int id);
  void removeAllListeners();
  size_t listenerCount() const { return actions_.size(); }
  // Runs every action, as a tap does.
  void click();
  bool pressed() const { return pressed_; }

  // Called by the pointer router.
  void pointerDown();
  void pointerUp(bool inside);
  // A button switched off mid-press springs back.
  void onDisable() override;

 private:
  struct Action {
    int id;
    Callback fn;
  };
  std::vector<Action> actions_;
  int nextId_ = 1;
  bool pressed_ = false;
  Vec3 restScale_{1, 1, 1};
};

class UISlider : public Component {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  InplaceFunction<void(float)> onValueChanged;
  float value() const { return value_; }
  // Clamps (and rounds for whole numbers); notifies when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // Called by the pointer router with the pointer's x across the slider (0..1).
  void dragTo(float fraction);

 private:
  float value_ = 0;
};

// A horizontally scrolling view: dragging moves `content` along x inside the view's rectangle.
class UIScrollView : public Component {
 public:
  ObjectRef content;
  bool horizontal = true;
  bool vertical = false;
  // Current offset of the content, in reference pixels.
  float scrollX() const;
  void setScrollX(float x);
  // Limits of the content offset.
  float minX = -1e9f, maxX = 1e9f;
  float scrollY() const;
  void setScrollY(float y);
  float minY = -1e9f, maxY = 1e9f;

  void dragBy(Vec2 referencePixels);
};

struct UI {
  // The UI object with a raycast target under a screen point, topmost first; null if none.
  static GameObject* hit(Vec2 screen);
  // Reference pixels per screen pixel.
  static float scale();
};

}  // namespace hh
