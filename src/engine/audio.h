#pragma once
// The audio model: voices started by AudioSources, timed exactly from the clip manifest on
// unscaled time (sound keeps playing while the time scale is 0), and the device that sounds them.
//
// A backend sounds voices through an AudioDevice. The contract is small:
//  - play() starts a clip and returns an id unique for the device's life (or -1 if it could not
//    play; the model still times the voice, so game logic never depends on the device).
//  - stop() silences a voice; it must accept ids of voices that already finished on their own.
//  - setVolume() takes 0..1 (already clamped and muted by the model).
// The model never calls stop() for a one-shot or a non-looping clip that reaches its end: the
// device lets it finish on its own clock.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/audio.h"

namespace hh {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int play(const AudioClipInfo& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
};

// Plays nothing; used headless and whenever no sound device could be opened.
class NullAudioDevice : public AudioDevice {
 public:
  int play(const AudioClipInfo&, float, bool) override { return next_++; }
  void stop(int) override {}
  void setVolume(int, float) override {}

 private:
  int next_ = 1;
};

// File of a clip under assets/audio, as the manifest names it (else id + ".ogg").
std::string audioClipFile(std::string_view id);

class AudioSystem : public Subsystem {
 public:
  AudioSystem();
  // The running engine's audio system, or null.
  static AudioSystem* current();

  // Replaces the device; voices already playing keep their timing but are not replayed on it.
  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }

  // Starts a voice for `source`; `main` marks the voice of play() (one per source).
  void start(AudioSource& source, const AudioClipInfo& clip, float volumeScale, bool loop,
             bool main);
  void stopMain(const AudioSource& source);
  void stopAll(const AudioSource& source);
  bool playing(const AudioSource& source) const;
  // Applies the source's volume and mute to its voices.
  void syncVolume(const AudioSource& source);

  // Voices still sounding in the model.
  size_t voiceCount() const { return voices_.size(); }

  // While a voice line speaks, music and loops play this much quieter; they go down over
  // kDuckFallSeconds and come back over kDuckReturnSeconds once no voice line sounds.
  static constexpr float kDuckDb = -8;
  static constexpr float kDuckFallSeconds = 0.08f;
  static constexpr float kDuckReturnSeconds = 0.5f;
  // The gain music and loops play at now (1 when no voice line has spoken for a while).
  float duckGain() const;

  void postLateUpdate() override;

 private:
  struct Voice {
    Handle source;
    std::string clip;
    int deviceId = -1;
    double end = 0;  // unscaled time; infinite for a loop
    float scale = 1;
    float applied = 1;
    AudioKind kind = AudioKind::Effect;
    bool main = false;
    bool loop = false;
  };
  bool ended(const Voice& v) const;
  float volumeOf(const AudioSource& source, const Voice& v) const;
  // Moves the ducking toward where the voices sounding now want it, on unscaled time.
  void stepDucking();
  void stopWhere(const AudioSource& source, bool mainOnly);

  std::unique_ptr<AudioDevice> device_;
  std::vector<Voice> voices_;
  float duckDb_ = 0;
  double duckTime_ = 0;
};

}  // namespace hh
