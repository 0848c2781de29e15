// SDL2_mixer audio of the SDL backend:
// - SDL2_mixer loaded at the first open, not at start: its codec libraries cost a start time
// - the device opened at once or, for a window, after its first frame; voices played before that
// start when it opens
// - OGG clips from assets/audio, decoded at their first play and kept as chunks up to a budget,
// past which the least recently played ones are let go
// - music-length clips streamed on the mixer's one music stream: a new one takes over from the
// last (which is let go), nothing is decoded ahead and no second of PCM is held
// - voices on 32 mixer channels: one-shots overlap, loops repeat until stopped
// - per-voice volume, clamped to [0, 1]
// - float output: the voices summed without a cut at full scale, then a soft limiter (post-mix)
//   that leaves headroom and keeps every sum under -1 dBFS
// - silent fallback with one logged line when no audio device opens
// - with HH_AUDIO_MARKS=FILE, a line in FILE for every voice started or stopped, at the frame of
//   the output where it happened (tools/audio-check lines a recording up with the game by it)

#include "backends/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "backends/sdl/sdl_library.h"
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

// The SDL2_mixer functions this device uses, from the library loaded at the first open.
struct MixApi {
  decltype(&Mix_Init) init = nullptr;
  decltype(&Mix_Quit) quit = nullptr;
  decltype(&Mix_OpenAudio) openAudio = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
  decltype(&Mix_LoadMUS_RW) loadMusic = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_FreeMusic) freeMusic = nullptr;
  decltype(&Mix_PlayChannelTimed) playChannel = nullptr;
  decltype(&Mix_PlayMusic) playMusic = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_HaltMusic) haltMusic = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_VolumeMusic) volumeMusic = nullptr;
  decltype(&Mix_Playing) playing = nullptr;
  decltype(&Mix_PlayingMusic) playingMusic = nullptr;
  decltype(&Mix_Pause) pause = nullptr;
  decltype(&Mix_PauseMusic) pauseMusic = nullptr;
  decltype(&Mix_Resume) resume = nullptr;
  decltype(&Mix_ResumeMusic) resumeMusic = nullptr;
  decltype(&Mix_SetPostMix) setPostMix = nullptr;
  decltype(&Mix_QuerySpec) querySpec = nullptr;
};

// Loaded once and kept for the process's life (a codec library may keep state until exit).
const MixApi* mixApi(std::string& why) {
  static MixApi api;
  static std::string failure;
  static bool loaded = false;
  if (loaded) {
    why = failure;
    return failure.empty() ? &api : nullptr;
  }
  loaded = true;
  void* lib = openSdlLibrary("SDL2_mixer", failure);
  if (!lib) {
    why = failure;
    return nullptr;
  }
  bool ok = true;
  auto get = [&](auto& fn, const char* name) { ok = loadFunction(lib, fn, name) && ok; };
  get(api.init, "Mix_Init");
  get(api.quit, "Mix_Quit");
  get(api.openAudio, "Mix_OpenAudio");
  get(api.closeAudio, "Mix_CloseAudio");
  get(api.allocateChannels, "Mix_AllocateChannels");
  get(api.loadWav, "Mix_LoadWAV_RW");
  get(api.loadMusic, "Mix_LoadMUS_RW");
  get(api.freeChunk, "Mix_FreeChunk");
  get(api.freeMusic, "Mix_FreeMusic");
  get(api.playChannel, "Mix_PlayChannelTimed");
  get(api.playMusic, "Mix_PlayMusic");
  get(api.haltChannel, "Mix_HaltChannel");
  get(api.haltMusic, "Mix_HaltMusic");
  get(api.volume, "Mix_Volume");
  get(api.volumeMusic, "Mix_VolumeMusic");
  get(api.playing, "Mix_Playing");
  get(api.playingMusic, "Mix_PlayingMusic");
  get(api.pause, "Mix_Pause");
  get(api.pauseMusic, "Mix_PauseMusic");
  get(api.resume, "Mix_Resume");
  get(api.resumeMusic, "Mix_ResumeMusic");
  get(api.setPostMix, "Mix_SetPostMix");
  get(api.querySpec, "Mix_QuerySpec");
  if (!ok) failure = "SDL2_mixer is too old: a function it must have is missing";
  why = failure;
  return ok ? &api : nullptr;
}

// The one line a machine without a sound card gets (--verbose lets ALSA say why).
void noDevice() {
  Log::info("no audio device: playing silent");
}

// Only called while the device is open, when the library is loaded.
const MixApi& mix() {
  std::string why;
  return *mixApi(why);
}

}  // namespace

SdlAudio::SdlAudio(std::string audioDir, int channels, Start start)
    : dir_(std::move(audioDir)), channels_(channels) {
  if (start == Start::Now) open();
}

void SdlAudio::open() {
  if (tried_) return;
  tried_ = true;
  std::vector<Waiting> waiting = std::move(waiting_);
  waiting_.clear();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    noDevice();
    return;
  }
  sdlAudioInit_ = true;
  std::string why;
  const MixApi* m = mixApi(why);
  if (!m) {
    Log::info("audio: running silent (" + why + ")");
    return;
  }
  m->init(MIX_INIT_OGG);
  // Float samples: the mixer sums voices without cutting them off at full scale, and the limiter
  // after it brings the sum under its ceiling.
  if (m->openAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
    noDevice();
    return;
  }
  open_ = true;
  int rate = 0, outChannels = 0;
  Uint16 format = 0;
  if (m->querySpec(&rate, &format, &outChannels) && outChannels > 0)
    bytesPerFrame_ = int(SDL_AUDIO_BITSIZE(format) / 8) * outChannels;
  if (format == AUDIO_F32SYS) limiter_ = std::make_unique<SoftLimiter>(rate, outChannels);
  if (const char* file = std::getenv("HH_AUDIO_MARKS"); file && *file) {
    marks_ = std::fopen(file, "w");
    if (marks_)
      std::fprintf(marks_, "rate\t%d\tformat\t%s\n", rate, format == AUDIO_F32SYS ? "f32" : "s16");
  }
  m->setPostMix(&SdlAudio::postMix, this);
  channels_ = m->allocateChannels(channels_);
  voiceOnChannel_.assign(size_t(std::max(0, channels_)), 0);
  chunkOnChannel_.assign(voiceOnChannel_.size(), nullptr);
  for (const Waiting& w : waiting)
    if (start(w.clip, w.volume, w.loop, w.voice))
      mark("play", w.voice, w.clip.id + (w.loop ? "\tloop" : "\tonce"));
  if (paused_) pause(true);
}

SdlAudio::~SdlAudio() {
  if (open_) {
    const MixApi& m = mix();
    m.setPostMix(nullptr, nullptr);
    m.haltChannel(-1);
    m.haltMusic();
    for (auto& [id, d] : chunks_)
      if (d.chunk) m.freeChunk(d.chunk);
    for (auto& [id, mus] : music_)
      if (mus) m.freeMusic(mus);
    m.closeAudio();
  }
  std::string why;
  if (tried_)
    if (const MixApi* m = mixApi(why)) m->quit();
  if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (marks_) std::fclose(marks_);
}

void SdlAudio::postMix(void* self, uint8_t* stream, int len) {
  auto* a = static_cast<SdlAudio*>(self);
  const auto frames = size_t(len / a->bytesPerFrame_);
  if (a->limiter_) a->limiter_->process(reinterpret_cast<float*>(stream), frames);
  a->framesMixed_ += frames;
}

void SdlAudio::mark(const char* what, int voice, const std::string& detail) {
  if (!marks_) return;
  std::fprintf(marks_, "%llu\t%s\t%d\t%s\n", static_cast<unsigned long long>(framesMixed_.load()),
               what, voice, detail.c_str());
  std::fflush(marks_);
}

Mix_Chunk* SdlAudio::chunk(const std::string& id) {
  if (auto it = chunks_.find(id); it != chunks_.end()) {
    it->second.lastPlayed = ++plays_;
    return it->second.chunk;
  }
  const std::string path = dir_ + "/" + audioClipFile(id);
  std::string why;
  const auto bytes = Assets::read(path, &why);
  Mix_Chunk* c =
      bytes ? mix().loadWav(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1) : nullptr;
  if (!c) Log::error("audio: cannot load " + path + ": " + (bytes ? Mix_GetError() : why));
  chunks_[id] = {c, ++plays_};
  if (c) {
    decodedBytes_ += c->alen;
    trimChunks(c);
  }
  return c;
}

void SdlAudio::trimChunks(const Mix_Chunk* keep) {
  while (decodedBytes_ > kDecodedBudget) {
    auto oldest = chunks_.end();
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
      const Mix_Chunk* c = it->second.chunk;
      if (!c || c == keep) continue;
      bool sounding = false;
      for (size_t ch = 0; ch < chunkOnChannel_.size() && !sounding; ++ch)
        sounding = chunkOnChannel_[ch] == c && mix().playing(int(ch));
      if (!sounding &&
          (oldest == chunks_.end() || it->second.lastPlayed < oldest->second.lastPlayed))
        oldest = it;
    }
    if (oldest == chunks_.end()) return;
    Mix_Chunk* c = oldest->second.chunk;
    for (const Mix_Chunk*& on : chunkOnChannel_)
      if (on == c) on = nullptr;
    decodedBytes_ -= c->alen;
    mix().freeChunk(c);
    chunks_.erase(oldest);
  }
}

void SdlAudio::dropMusicBut(const std::string& keep) {
  for (auto it = music_.begin(); it != music_.end();) {
    // A clip that cannot be loaded stays known, so it is reported once.
    if (it->first == keep || !it->second) {
      ++it;
      continue;
    }
    if (it->second) mix().freeMusic(it->second);
    musicBytes_.erase(it->first);
    it = music_.erase(it);
  }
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
    m = mix().loadMusic(SDL_RWFromConstMem(kept.data(), int(kept.size())), 1);
    if (!m) why = Mix_GetError();
  }
  if (!m) {
    Log::error("audio: cannot load " + path + ": " + why);
    musicBytes_.erase(id);
  }
  music_[id] = m;
  return m;
}

bool SdlAudio::playMusic(const AudioClipInfo& clip, float volume, bool loop, int voice) {
  Mix_Music* m = music(clip.id);
  if (!m || mix().playMusic(m, loop ? -1 : 0) != 0) return false;
  // Only one clip streams at a time; the one it took over from is opened again if played again.
  dropMusicBut(clip.id);
  mix().volumeMusic(mixVolume(volume));
  musicVoice_ = voice;
  return true;
}

bool SdlAudio::start(const AudioClipInfo& clip, float volume, bool loop, int voice) {
  if (clip.seconds >= kStreamSeconds) return playMusic(clip, volume, loop, voice);
  Mix_Chunk* c = chunk(clip.id);
  if (!c) return false;
  const int ch = mix().playChannel(-1, c, loop ? -1 : 0, -1);
  if (ch < 0 || ch >= int(voiceOnChannel_.size())) {
    if (!reported_["channels"]) {
      reported_["channels"] = true;
      Log::error("audio: every channel is busy, dropping sounds");
    }
    return false;
  }
  mix().volume(ch, mixVolume(volume));
  voiceOnChannel_[size_t(ch)] = voice;
  chunkOnChannel_[size_t(ch)] = c;
  return true;
}

int SdlAudio::play(const AudioClipInfo& clip, float volume, bool loop) {
  if (!tried_) {
    const int voice = nextVoice_++;
    waiting_.push_back({voice, clip, volume, loop});
    return voice;
  }
  if (!open_) return -1;
  const int voice = nextVoice_;
  if (!start(clip, volume, loop, voice)) return -1;
  ++nextVoice_;
  mark("play", voice, clip.id + (loop ? "\tloop" : "\tonce"));
  return voice;
}

void SdlAudio::stop(int voice) {
  if (voice <= 0) return;
  std::erase_if(waiting_, [&](const Waiting& w) { return w.voice == voice; });
  if (!open_) return;
  mark("stop", voice);
  if (voice == musicVoice_) {
    mix().haltMusic();
    musicVoice_ = 0;
    return;
  }
  for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
    if (voiceOnChannel_[ch] == voice) {
      mix().haltChannel(int(ch));
      voiceOnChannel_[ch] = 0;
    }
}

void SdlAudio::setVolume(int voice, float volume) {
  if (voice <= 0) return;
  for (Waiting& w : waiting_)
    if (w.voice == voice) w.volume = volume;
  if (!open_) return;
  if (voice == musicVoice_) {
    mix().volumeMusic(mixVolume(volume));
    return;
  }
  for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
    if (voiceOnChannel_[ch] == voice) mix().volume(int(ch), mixVolume(volume));
}

bool SdlAudio::playing(int voice) const {
  if (voice <= 0) return false;
  for (const Waiting& w : waiting_)
    if (w.voice == voice) return true;
  if (!open_) return false;
  if (voice == musicVoice_) return mix().playingMusic() != 0;
  for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
    if (voiceOnChannel_[ch] == voice) return mix().playing(int(ch)) != 0;
  return false;
}

void SdlAudio::pause(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    mix().pause(-1);
    mix().pauseMusic();
  } else {
    mix().resume(-1);
    mix().resumeMusic();
  }
}

}  // namespace hh
