#pragma once
// Pointer routing. Backends queue pointer events in screen pixels of the view (origin top left);
// once a frame, before update, the queue is applied in order and each press goes to the UI widget
// or, failing that, to the world object whose sprite draws on top under the pointer.
//
// A pressed world object's active and enabled components get onPointerDown, then onPointerDrag
// on every later frame the pointer stays held, wherever it is, then onPointerUp on release. A
// press on UI shields the world: the widget under it (button, slider, scroll view) takes the
// pointer, and the pressed UI object's components get the same three notices.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class InputSystem : public Subsystem {
 public:
  // The running engine's input system, or null.
  static InputSystem* current();

  // Called by the backends; applied in the next preUpdate.
  void pointerDown(Vec2 screen);
  void pointerMove(Vec2 screen);
  void pointerUp(Vec2 screen);
  void backKey() { backQueued_ = true; }
  // Ends the press under way as a finger lifted where it is, but a pressed button does not
  // click; the finger's later moves and lift reach nothing.
  void letGo();

  void preUpdate() override;
  void sceneUnloading() override;

  bool wentDown() const { return wentDown_; }
  bool wentUp() const { return wentUp_; }
  bool held() const { return held_; }
  bool backWentDown() const { return backWentDown_ && !backTaken_; }
  bool takeBack() { return backWentDown() && (backTaken_ = true); }
  Vec2 screen() const { return screen_; }
  Vec2 world();
  // What the current press went to (empty when it went nowhere or is gone).
  GameObject* pressedObject() const { return pressed_.get(); }
  GameObject* pressedUI() const { return uiPressed_.get(); }
  // Presses the game's steps have taken, and the path of the object the last one went to (empty
  // when it went nowhere): what a test reads to know a touch reached the game.
  long presses() const { return presses_; }
  const std::string& lastPressPath() const { return lastPressPath_; }

  // A press on a button inside a scroll view becomes a scroll once the pointer travels this far.
  static constexpr float kDragThreshold = 16;  // reference pixels

 private:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    Vec2 at;
  };

  void press(Vec2 at);
  void release(Vec2 at);
  void dragFrame();
  bool pressUI(Vec2 at);
  void pressWorld();
  void releaseUI(Vec2 at);
  void takeOverScroll();
  void clearPress();

  std::vector<Event> queue_;
  std::vector<Event> applying_;
  bool held_ = false;
  long presses_ = 0;
  std::string lastPressPath_;
  bool wentDown_ = false;
  bool wentUp_ = false;
  bool backQueued_ = false, backWentDown_ = false, backTaken_ = false;
  // Set on the frame of a press: drag notices start on the frame after it.
  bool pressedThisFrame_ = false;
  bool warnedNoCamera_ = false;
  Vec2 screen_{0, 0};

  ObjectRef pressed_;
  ObjectRef uiPressed_;
  Ref<UIButton> button_;
  Ref<UISlider> slider_;
  Ref<UIScrollView> scroll_;
  bool scrolling_ = false;
  Vec2 pressAt_{0, 0};
  Vec2 lastDragAt_{0, 0};
  std::vector<Ref<Component>> scratch_;
};

}  // namespace hh
