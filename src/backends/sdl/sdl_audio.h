#pragma once
// Audio output on SDL2_mixer: OGG clips as cached chunks, one mixer channel per voice; clips of
// music length streamed, one at a time. Falls back to silence when no audio device opens.
// SDL2_mixer (and the codec libraries it brings) is loaded when the device first opens, so a
// window can show its first frame before any of it is read.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/limiter.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace hh {

class SdlAudio : public AudioDevice {
 public:
  enum class Start { Now, OnOpen };
  // Start::Now opens the device at once; Start::OnOpen waits for open(), and voices played until
  // then start when it opens (nothing is decoded before).
  explicit SdlAudio(std::string audioDir, int channels = 32, Start start = Start::Now);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device once (later calls do nothing) and starts the voices waiting for it.
  void open();
  // No device: not opened yet, or it could not open.
  bool silent() const { return !open_; }

  // A new voice playing the clip, or -1 when nothing plays (silent, unreadable, all busy).
  int play(const AudioClipInfo& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool playing(int voice) const;
  void pause(bool paused);
  // Bytes of decoded samples held for short clips.
  size_t decodedBytes() const { return decodedBytes_; }
  // Short clips are kept decoded up to this many bytes: beyond it, the longest unplayed ones are
  // let go (decoded again when next played).
  static constexpr size_t kDecodedBudget = 4u << 20;

 private:
  struct Waiting {
    int voice;
    AudioClipInfo clip;
    float volume;
    bool loop;
  };
  Mix_Chunk* chunk(const std::string& id);
  // Lets decoded clips go, least recently played first, until the budget holds; never one that
  // is sounding or `keep`.
  void trimChunks(const Mix_Chunk* keep);
  // Drops every streamed clip but `keep`, with the bytes it streams from.
  void dropMusicBut(const std::string& keep);
  Mix_Music* music(const std::string& id);
  // Sounds the clip as `voice`; false when it cannot.
  bool start(const AudioClipInfo& clip, float volume, bool loop, int voice);
  // Starts a streamed clip; the one streaming before stops.
  bool playMusic(const AudioClipInfo& clip, float volume, bool loop, int voice);

  std::string dir_;
  bool tried_ = false;
  bool open_ = false;
  bool paused_ = false;
  bool sdlAudioInit_ = false;
  int channels_;
  // Voices played before the device opened, in order.
  std::vector<Waiting> waiting_;
  struct Decoded {
    // Null for a clip that cannot be loaded (so it is reported once).
    Mix_Chunk* chunk = nullptr;
    uint64_t lastPlayed = 0;
  };
  std::unordered_map<std::string, Decoded> chunks_;
  size_t decodedBytes_ = 0;
  uint64_t plays_ = 0;
  std::unordered_map<std::string, Mix_Music*> music_;
  std::unordered_map<std::string, std::string> musicBytes_;  // what each music streams from
  // The voice on the music stream (0: none).
  int musicVoice_ = 0;
  std::unordered_map<std::string, bool> reported_;
  // Runs on the audio thread after each mix: counts the frames sounded.
  static void postMix(void* self, uint8_t* stream, int len);
  // Appends one line to the marks file, if HH_AUDIO_MARKS named one.
  void mark(const char* what, int voice, const std::string& detail = {});
  std::atomic<uint64_t> framesMixed_{0};
  // On the output when the device takes float samples; used only on the audio thread.
  std::unique_ptr<SoftLimiter> limiter_;
  int bytesPerFrame_ = 4;
  std::FILE* marks_ = nullptr;
  // Voice id playing on each channel (0: free), and the clip it was given.
  std::vector<int> voiceOnChannel_;
  std::vector<const Mix_Chunk*> chunkOnChannel_;
  int nextVoice_ = 1;
};

}  // namespace hh
