#pragma once
// All game sound: six sources and the clip library, plus the keep-alive components of the
// music object.

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"

namespace hh {

class SoundManager : public Component {
 public:
  // The manager of the current scene (the latest created).
  static Ref<SoundManager> instance;

  Ref<AudioSource> effectSource, effectSource2, loopSource, bgambiance, ForRain, ForTracks;

  // Clip ids; an empty id plays nothing.
  std::string t1, t2, buttonClick, selection, loading, jump, assemble, truckstart, idle, truckgo,
      truckback, fuelpump, fuelmachine, sprayer, foamer, washer, bubbles, excavator, pouring,
      cementpour, digging, nozzle, loadingout, sawcutting, rustGrinding, paint, mine, dig;
  std::vector<std::string> ambiance;
  std::string Assembly1, Assembly2, Fuel1, Fuel2, Fuel3, Work, RemoveSand, LoadSand, LoadRocks,
      Tracks, LoadCement, MakeHouse, Wash1, Wash2, Wash3, Wash4;
  std::string rain, train, train2, pop, drop, pick, track;
  std::vector<std::string> Celebrations;

  void awake() override;

  void PlayEffect(const std::string& clip);
  void PlayEffect2(const std::string& clip);
  // Only when the second effects source is silent.
  void PlayEffect3(const std::string& clip);
  void PlayLoop(const std::string& clip);
  void StopLoop();
  void PlayLoopbg(int x);
  void StopLoopbg();
  void PlayLoopRain();
  void StopLoopRain();
  void PlayLooptracks();
  void StopLooptrack();
};

// Keeps its object alive across scene loads; later copies destroy themselves.
class DontDestroy : public Component {
 public:
  static Ref<DontDestroy> instance;
  static DontDestroy* Instance() { return instance.get(); }
  void awake() override;
};

// Keeps the background-music object "BgS" alive across scene loads; later copies go.
class BgSoundController : public Component {
 public:
  static Ref<BgSoundController> instance;
  static BgSoundController* Instance() { return instance.get(); }
  void awake() override;
};

// Plays a one-time voice line on the first effects source while its key is 0, then sets it.
void PlayVoiceLine(const std::string& key, const std::string& clip);
// Plays one of the cheers (Celebrations), drawn at random, on the first effects source.
void PlayRandomCheer();

}  // namespace hh
