#pragma once
// Building blocks shared by the scene builders: named-field definitions in place of long
// argument lists, and the pieces every scene has (camera, sound manager, curtain, settings).

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/callback.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hh {

class SettingPopup;
class SoundManager;
class loading;

struct SpriteDef {
  std::string sprite;  // empty draws a solid rectangle of `tint` and `size`
  Vec3 position{0, 0, 0};
  Vec2 size{0, 0};
  Color tint{1, 1, 1, 1};
  std::string layer = "Default";
  int order = 0;
  float rotation = 0;
  float scale = 1;
};
GameObject* makeSprite(GameObject* parent, std::string name, const SpriteDef& d);

struct UIDef {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 position{0, 0};  // reference pixels from the anchor
  Vec2 size{100, 100};
  std::string sprite;
  Color tint{1, 1, 1, 1};
};
GameObject* makeCanvas(std::string name, int sortingOrder);
GameObject* makeImage(GameObject* parent, std::string name, const UIDef& d);
GameObject* makeButton(GameObject* parent, std::string name, const UIDef& d, Callback onClick);
GameObject* makeText(GameObject* parent, std::string name, const UIDef& d, std::string text,
                     float fontSize);

// Animation data in one line each.
AnimTrack animTrack(std::string path, AnimProperty p, std::vector<AnimKey> keys);
AnimState animState(std::string name, float length, bool loop, std::vector<AnimTrack> tracks);
// A looping turn by `degrees` every `seconds`.
AnimState spinState(const char* name, float degrees, float seconds = 0.6f);
// A vehicle wheel with the "tyreforward" and "tyreback" turning states; still until driven.
GameObject* makeWheel(GameObject* parent, int n, Vec2 at, const std::string& sprite, float size);

// Where the hand hint sprite's fingertip is, from its centre.
inline constexpr Vec3 kHandTip{-0.45f, 0.7f, 0};
// A pointing hand that bobs by itself while shown, its fingertip on `tip`; starts hidden.
GameObject* makeHandHint(GameObject* parent, std::string name, Vec3 tip);

// The configuration every scene shares.
struct SceneSetup {
  int index = 0;
  std::string title;
  Color background{0.55f, 0.8f, 0.95f, 1};
  int curtainPieces = 4;
  int customloader = 0;
  bool curtainOpen = false;  // IsNot
  std::string music1 = "music_bg1", music2 = "music_bg2";
};

struct SceneParts {
  GameObject* camera = nullptr;
  SettingPopup* settings = nullptr;
  SoundManager* sound = nullptr;
  loading* curtain = nullptr;
  GameObject* ui = nullptr;
};

// Camera (with SettingPopup), sound manager, curtain, settings button and pause panel, and a
// background; the scene's own content is added by its builder.
SceneParts buildCommon(const SceneSetup& s);

// Process-wide services of the first scene: the music object "BgS" and the ad services.
void buildServices();

// The clip library, configured the same in every scene.
void configureClips(SoundManager& sm);

}  // namespace hh
