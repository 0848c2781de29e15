#pragma once
// Audio clips and sources. Clip durations come from assets/audio/clips.json, so the headless
// backend knows exactly when a clip ends without decoding it.

#include <string>
#include <string_view>

#include "platform/object.h"

namespace hh {

// What a clip is, as the manifest says: it sets the clip's loudness, and music and loops go
// quieter while a voice line speaks.
enum class AudioKind { Effect, Voice, Loop, Music };

struct AudioClipInfo {
  std::string id;  // file name without extension
  float seconds = 0;
  bool loop = false;
  AudioKind kind = AudioKind::Effect;
};

struct AudioClips {
  static bool loadManifest(const std::string& assetDir);
  static const AudioClipInfo* find(std::string_view id);
  static void add(AudioClipInfo info);
};

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1;  // values above 1 play at full volume
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void play();
  // Overlaps whatever else plays on this source; `clip` and `loop` are untouched.
  void playOneShot(std::string_view clipId, float volumeScale = 1);
  void stop();
  // True while the clip set by play() or any one-shot is still sounding.
  bool isPlaying() const;

  void awake() override;
  void onDisable() override;
  void onDestroy() override;
  void lateUpdate() override;
};

}  // namespace hh
