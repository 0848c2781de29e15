#pragma once
// Animation controllers: named states of keyframed tracks, played by name.

#include <string>
#include <vector>

#include "platform/callback.h"
#include "platform/object.h"

namespace hh {

enum class AnimProperty {
  PosX,
  PosY,
  Rotation,
  ScaleX,
  ScaleY,
  ColorR,
  ColorG,
  ColorB,
  Alpha,
  Sprite
};

struct AnimKey {
  float time = 0;
  float value = 0;
  std::string sprite;  // for AnimProperty::Sprite
};

// One animated property of the animator's object or of a descendant (path of names, "" = self).
struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::PosX;
  std::vector<AnimKey> keys;  // linear between keys; sprite keys switch at their time
};

struct AnimEvent {
  float time = 0;
  Callback fn;
};

struct AnimState {
  std::string name;
  float length = 1;
  bool loop = true;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
  // A non-looping state goes on to this state when it ends ("" = stays on its last frame).
  std::string next;
};

class Animator : public Component {
 public:
  std::vector<AnimState> states;  // the first is the initial state
  float speed = 1;
  // Restarts `state` from its beginning; an unknown name is logged and ignored.
  void play(const std::string& state);
  // Back to the initial state at time 0.
  void reset();
  const std::string& currentState() const { return current_; }
  float stateTime() const { return time_; }

  void start() override;
  void update() override;

 private:
  void sample();
  // Fires the current state's events in [from, to) (or [from, to]); false if one of them started
  // a state.
  bool fireEvents(float from, float to, bool inclusiveEnd);
  std::string current_;
  // Counts play() calls, so an event that switches state is noticed.
  unsigned plays_ = 0;
  float time_ = 0;
  bool begun_ = false;
};

}  // namespace hh
