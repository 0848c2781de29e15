// SDL2_mixer audio of the SDL backend:
// - OGG clips from assets/audio, decoded once and cached as chunks
// - music-length clips streamed on the mixer's one music stream: a new one takes over from the
// last, nothing is decoded ahead and no second of PCM is held
// - voices on 32 mixer channels: one-shots overlap, loops repeat until stopped
// - per-voice volume, clamped to [0, 1]
// - silent fallback with one logged line when no audio device opens

#include "backends/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/assets.h"
#include "platform/log.h"

namespace hh {

namespace {

// Clips at least this long are streamed: decoding one whole would hold back the frame that
// starts it and keep megabytes of samples.
constexpr float kStreamSeconds = 10;

int mixVolume(float v) {
  if (!(v > 0)) return 0;
  return int(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio(std::string audioDir, int channels)
    : dir_(std::move(audioDir)), channels_(channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::info(std::string("audio: no audio device, running silent (") + SDL_GetError() + ")");
    return;
  }
  sdlAudioInit_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::info(std::string("audio: no audio device, running silent (") + Mix_GetError() + ")");
    return;
  }
  open_ = true;
  channels_ = Mix_AllocateChannels(channels_);
  voiceOnChannel_.assign(size_t(std::max(0, channels_)), 0);
}

SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [id, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    for (auto& [id, m] : music_)
      if (m) Mix_FreeMusic(m);
    Mix_CloseAudio();
  }
  Mix_Quit();
  if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& id) {
  if (auto it = chunks_.find(id); it != chunks_.end()) return it->second;
  const std::string path = dir_ + "/" + audioClipFile(id);
  std::string why;
  const auto bytes = Assets::read(path, &why);
  Mix_Chunk* c =
      bytes ? Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1) : nullptr;
  if (!c) Log::error("audio: cannot load " + path + ": " + (bytes ? Mix_GetError() : why));
  chunks_[id] = c;
  return c;
}

Mix_Music* SdlAudio::music(const std::string& id) {
  if (auto it = music_.find(id); it != music_.end()) return it->second;
  const std::string path = dir_ + "/" + audioClipFile(id);
  std::string why;
  auto bytes = Assets::read(path, &why);
  Mix_Music* m = nullptr;
  if (bytes) {
    // The stream reads from these bytes while it plays, so they stay as long as the music.
    const std::string& kept = musicBytes_[id] = std::move(*bytes);
    m = Mix_LoadMUS_RW(SDL_RWFromConstMem(kept.data(), int(kept.size())), 1);
    if (!m) why = Mix_GetError();
  }
  if (!m) {
    Log::error("audio: cannot load " + path + ": " + why);
    musicBytes_.erase(id);
  }
  music_[id] = m;
  return m;
}

int SdlAudio::playMusic(const AudioClipInfo& clip, float volume, bool loop) {
  Mix_Music* m = music(clip.id);
  if (!m || Mix_PlayMusic(m, loop ? -1 : 0) != 0) return -1;
  Mix_VolumeMusic(mixVolume(volume));
  musicVoice_ = nextVoice_++;
  return musicVoice_;
}

int SdlAudio::play(const AudioClipInfo& clip, float volume, bool loop) {
  if (!open_) return -1;
  if (clip.seconds >= kStreamSeconds) return playMusic(clip, volume, loop);
  Mix_Chunk* c = chunk(clip.id);
  if (!c) return -1;
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= int(voiceOnChannel_.size())) {
    if (!reported_["channels"]) {
      reported_["channels"] = true;
      Log::error("audio: every channel is busy, dropping sounds");
    }
    return -1;
  }
  Mix_Volume(ch, mixVolume(volume));
  const int voice = nextVoice_++;
  voiceOnChannel_[size_t(ch)] = voice;
  return voice;
}

void SdlAudio::stop(int voice) {
  if (!open_ || voice <= 0) return;
  if (voice == musicVoice_) {
    Mix_HaltMusic();
    musicVoice_ = 0;
    return;
  }
  for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
    if (voiceOnChannel_[ch] == voice) {
      Mix_HaltChannel(int(ch));
      voiceOnChannel_[ch] = 0;
    }
}

void SdlAudio::setVolume(int voice, float volume) {
  if (!open_ || voice <= 0) return;
  if (voice == musicVoice_) {
    Mix_VolumeMusic(mixVolume(volume));
    return;
  }
  for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
    if (voiceOnChannel_[ch] == voice) Mix_Volume(int(ch), mixVolume(volume));
}

bool SdlAudio::playing(int voice) const {
  if (!open_ || voice <= 0) return false;
  if (voice == musicVoice_) return Mix_PlayingMusic() != 0;
  for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
    if (voiceOnChannel_[ch] == voice) return Mix_Playing(int(ch)) != 0;
  return false;
}

void SdlAudio::pause(bool paused) {
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

}  // namespace hh
