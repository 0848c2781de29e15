/*
 * Keeps a process-wide table of clips and a per-engine list of timed voices, and decides from
 * unscaled time alone when each voice ends. A source looks its clip up by id and hands it to the
 * audio system, which records a voice and forwards it to the device; the device only sounds it and
 * never reports back. Each source pushes its own volume and mute changes in its late update, after
 * which the system moves the ducking and drops voices that ended or lost their source.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/subsystems.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace hh {

namespace {

// Absorbs the rounding of summed frame times, so a 0.5 s clip ends on the 30th 1/60 s frame.
constexpr double kTimeSlack = 1e-6;

struct ClipEntry {
  AudioClipInfo info;
  std::string file;
};

// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, ClipEntry, std::less<>>& clips() {
  static std::map<std::string, ClipEntry, std::less<>> c;
  return c;
}

double now() {
  Engine* e = Engine::current();
  return e ? e->time().unscaledTime : 0;
}

float clamp01(float v) {
  if (!(v > 0)) return 0;  // negative and NaN
  return std::min(v, 1.0f);
}

// Both factors are clamped before they are multiplied, so a scale of 2 cannot lift a source volume
// of 0.5: the result stays 0.5.
float effectiveVolume(const AudioSource& s, float scale) {
  return s.mute ? 0.0f : clamp01(clamp01(s.volume) * clamp01(scale));
}

// A missing, non-string or unknown "kind" falls back on the loop flag, so an unmarked looping clip
// becomes Loop and is ducked under speech.
AudioKind kindFromManifest(const nlohmann::json& c, bool loop) {
  const auto k = c.find("kind");
  const std::string name = k != c.end() && k->is_string() ? k->get<std::string>() : "";
  if (name == "voice") return AudioKind::Voice;
  if (name == "music") return AudioKind::Music;
  if (name == "loop") return AudioKind::Loop;
  if (name == "effect") return AudioKind::Effect;
  return loop ? AudioKind::Loop : AudioKind::Effect;
}

bool ducks(AudioKind k) {
  return k == AudioKind::Music || k == AudioKind::Loop;
}

}  // namespace

// ---- clips ----

bool AudioClips::loadManifest(const std::string& assetDir) {
  const std::string path = assetDir + "/audio/clips.json";
  std::string why;
  const auto text = Assets::read(path, &why);
  if (!text) {
    Log::error("audio: cannot read " + path + ": " + why);
    return false;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("clips") ||
      !doc["clips"].is_object()) {
    Log::error("audio: " + path + " has no \"clips\" object");
    return false;
  }
  // One bad clip is logged and skipped while the rest still load. Entries are merged into the
  // table, so an id already there is replaced.
  for (auto& [id, c] : doc["clips"].items()) {
    const auto seconds = c.is_object() ? c.find("seconds") : c.end();
    if (!c.is_object() || seconds == c.end() || !seconds->is_number() ||
        !std::isfinite(seconds->get<double>()) || seconds->get<double>() < 0) {
      Log::error("audio: clip '" + id + "' has no usable \"seconds\"");
      continue;
    }
    ClipEntry e;
    e.info.id = id;
    e.info.seconds = seconds->get<float>();
    e.info.loop = c.value("loop", false);
    e.info.kind = kindFromManifest(c, e.info.loop);
    const auto file = c.find("file");
    e.file = file != c.end() && file->is_string() ? file->get<std::string>() : id + ".ogg";
    clips()[id] = std::move(e);
  }
  return true;
}

// The pointer stays good while other clips are added, because map nodes do not move; loading or
// adding the same id again rewrites the info behind it.
const AudioClipInfo* AudioClips::find(std::string_view id) {
  auto it = clips().find(id);
  return it == clips().end() ? nullptr : &it->second.info;
}

// Replaces any entry with the same id, including a file name the manifest gave it. An unusable
// length becomes 0, which makes start() refuse to sound the clip.
void AudioClips::add(AudioClipInfo info) {
  if (!std::isfinite(info.seconds) || info.seconds < 0) info.seconds = 0;
  // Copied first, because info is moved into the entry while the key is still needed.
  std::string id = info.id;
  std::string file = id + ".ogg";
  clips()[id] = {std::move(info), std::move(file)};
}

std::string audioClipFile(std::string_view id) {
  auto it = clips().find(id);
  return it == clips().end() ? std::string(id) + ".ogg" : it->second.file;
}

// ---- system ----

AudioSystem::AudioSystem() : device_(std::make_unique<NullAudioDevice>()) {}

AudioSystem* AudioSystem::current() {
  Engine* e = Engine::current();
  return e ? e->subsystem<AudioSystem>() : nullptr;
}

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
  // Ids belong to the device that issued them. The voices must be stopped on the old device before
  // it goes, and their ids reset to -1 so the new device is never handed a foreign one.
  for (Voice& v : voices_)
    if (v.deviceId >= 0) device_->stop(v.deviceId);
  device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  for (Voice& v : voices_) v.deviceId = -1;
}

// A loop never ends by time; it goes only by a stop or when its source is gone.
bool AudioSystem::ended(const Voice& v) const {
  return !v.loop && now() + kTimeSlack >= v.end;
}

void AudioSystem::start(AudioSource& source, const AudioClipInfo& clip, float volumeScale,
                        bool loop, bool main) {
  // Comes before the length check, so playing a zero-length clip still silences the source's
  // previous main voice.
  if (main) stopMain(source);
  // A silent clip has nothing to time; a loop of one would never end.
  if (!(clip.seconds > 0)) return;
  Voice v;
  v.source = source.handle();
  v.clip = clip.id;
  v.scale = volumeScale;
  v.kind = clip.kind;
  // Needs scale and kind set already. Music started while someone speaks begins at the ducked
  // volume instead of jumping down later.
  v.applied = volumeOf(source, v);
  v.main = main;
  v.loop = loop;
  v.end = loop ? std::numeric_limits<double>::infinity() : now() + double(clip.seconds);
  v.deviceId = device_->play(clip, v.applied, loop);
  voices_.push_back(std::move(v));
}

void AudioSystem::stopWhere(const AudioSource& source, bool mainOnly) {
  const Handle h = source.handle();
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source != h || (mainOnly && !v.main)) return false;
    // A voice past its end is only dropped from the list, since the device finishes it by itself.
    if (v.deviceId >= 0 && !ended(v)) device_->stop(v.deviceId);
    return true;
  });
}

void AudioSystem::stopMain(const AudioSource& source) {
  stopWhere(source, true);
}

void AudioSystem::stopAll(const AudioSource& source) {
  stopWhere(source, false);
}

// Checks the end time too, because a finished voice stays in the list until the next
// postLateUpdate().
bool AudioSystem::playing(const AudioSource& source) const {
  const Handle h = source.handle();
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == h && !ended(v); });
}

void AudioSystem::syncVolume(const AudioSource& source) {
  const Handle h = source.handle();
  for (Voice& v : voices_) {
    if (v.source != h) continue;
    const float vol = volumeOf(source, v);
    // The device hears about a volume only when it differs from the last one applied.
    if (vol == v.applied) continue;
    v.applied = vol;
    if (v.deviceId >= 0 && !ended(v)) device_->setVolume(v.deviceId, vol);
  }
}

float AudioSystem::volumeOf(const AudioSource& source, const Voice& v) const {
  const float vol = effectiveVolume(source, v.scale);
  return ducks(v.kind) ? vol * duckGain() : vol;
}

// Decibels to linear gain: 0 dB gives 1, and the full -8 dB gives 10^-0.4, about 0.4.
float AudioSystem::duckGain() const {
  return std::pow(10.0f, duckDb_ / 20);
}

// Moves at a constant rate in decibels. Falling 8 dB in 0.08 s is 100 dB/s, about 1.7 dB per 1/60
// s frame, so the floor is reached on the fifth frame; the return is 16 dB/s. The clamps keep the
// value between kDuckDb and 0.
void AudioSystem::stepDucking() {
  const double t = now();
  const double dt = std::max(0.0, t - duckTime_);
  duckTime_ = t;
  const bool speaking = std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
    return v.kind == AudioKind::Voice && !ended(v);
  });
  const float before = duckDb_;
  if (speaking)
    duckDb_ = std::max(kDuckDb, duckDb_ - float(dt) * -kDuckDb / kDuckFallSeconds);
  else
    duckDb_ = std::min(0.0f, duckDb_ + float(dt) * -kDuckDb / kDuckReturnSeconds);
  // At rest at either end nothing changed, so no voice needs a new volume.
  if (duckDb_ == before) return;
  Engine* e = Engine::current();
  for (Voice& v : voices_) {
    if (!ducks(v.kind) || ended(v)) continue;
    const auto* source = e ? e->world().resolveComponent(v.source) : nullptr;
    const auto* as = dynamic_cast<const AudioSource*>(source);
    // The source may have been destroyed this frame; its voice is left for postLateUpdate() to
    // remove.
    if (!as) continue;
    const float vol = volumeOf(*as, v);
    if (vol == v.applied) continue;
    v.applied = vol;
    if (v.deviceId >= 0) device_->setVolume(v.deviceId, vol);
  }
}

void AudioSystem::postLateUpdate() {
  stepDucking();
  std::erase_if(voices_, [&](const Voice& v) {
    // Tested before the source is looked up, so a voice that ran its length is dropped without a
    // stop() call even if its source has gone as well.
    if (ended(v)) return true;
    Engine* e = Engine::current();
    if (e && e->world().resolveComponent(v.source)) return false;
    if (v.deviceId >= 0) device_->stop(v.deviceId);
    return true;
  });
}

std::unique_ptr<Subsystem> makeAudioSystem() {
  return std::make_unique<AudioSystem>();
}

// ---- source ----

void AudioSource::play() {
  AudioSystem* sys = AudioSystem::current();
  if (!sys) return;
  GameObject* o = gameObject();
  if (!o || !o->activeInHierarchy() || !enabled()) {
    Log::error("AudioSource: cannot play on an inactive or disabled source");
    return;
  }
  // Playing with no clip, or with an unknown one, still ends the source's main voice; its
  // one-shots go on.
  if (clip.empty()) {
    sys->stopMain(*this);
    return;
  }
  const AudioClipInfo* info = AudioClips::find(clip);
  if (!info) {
    Log::error("AudioSource: no clip '" + clip + "'");
    sys->stopMain(*this);
    return;
  }
  sys->start(*this, *info, 1, loop, true);
}

// Adds a voice beside those already sounding: it never loops and leaves the main voice alone, even
// when the id is unknown.
void AudioSource::playOneShot(std::string_view clipId, float volumeScale) {
  AudioSystem* sys = AudioSystem::current();
  if (!sys || clipId.empty()) return;
  GameObject* o = gameObject();
  if (!o || !o->activeInHierarchy() || !enabled()) {
    Log::error("AudioSource: cannot play on an inactive or disabled source");
    return;
  }
  const AudioClipInfo* info = AudioClips::find(clipId);
  if (!info) {
    Log::error("AudioSource: no clip '" + std::string(clipId) + "'");
    return;
  }
  sys->start(*this, *info, volumeScale, false, false);
}

void AudioSource::stop() {
  if (AudioSystem* sys = AudioSystem::current()) sys->stopAll(*this);
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::current();
  return sys && sys->playing(*this);
}

void AudioSource::awake() {
  if (playOnAwake && enabled()) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  stop();
}

// Runs before the system's postLateUpdate(), so a change made in update reaches the device in the
// same frame, at the duck gain of the frame before; stepDucking() then corrects it if the gain
// moves.
void AudioSource::lateUpdate() {
  if (AudioSystem* sys = AudioSystem::current()) sys->syncVolume(*this);
}

}  // namespace hh
