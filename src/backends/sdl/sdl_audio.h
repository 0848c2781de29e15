#pragma once
// Audio output on SDL2_mixer: OGG clips as cached chunks, one mixer channel per voice; clips of
// music length streamed, one at a time. Falls back to silence when no audio device opens.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace hh {

class SdlAudio : public AudioDevice {
 public:
  explicit SdlAudio(std::string audioDir, int channels = 32);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool silent() const { return !open_; }

  // A new voice playing the clip, or -1 when nothing plays (silent, unreadable, all busy).
  int play(const AudioClipInfo& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool playing(int voice) const;
  void pause(bool paused);

 private:
  Mix_Chunk* chunk(const std::string& id);
  Mix_Music* music(const std::string& id);
  // Starts a streamed clip; the one streaming before stops.
  int playMusic(const AudioClipInfo& clip, float volume, bool loop);

  std::string dir_;
  bool open_ = false;
  bool sdlAudioInit_ = false;
  int channels_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_map<std::string, Mix_Music*> music_;
  std::unordered_map<std::string, std::string> musicBytes_;  // what each music streams from
  // The voice on the music stream (0: none).
  int musicVoice_ = 0;
  std::unordered_map<std::string, bool> reported_;
  // Voice id playing on each channel (0: free).
  std::vector<int> voiceOnChannel_;
  int nextVoice_ = 1;
};

}  // namespace hh
