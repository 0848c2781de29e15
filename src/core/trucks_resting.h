#pragma once
// The break scene's controller: today's play time is over, the trucks sleep under a night sky
// to soft music, and one voice line says so. Only the grown-ups button leads on, through the
// parents' gate.

#include <string>

#include "platform/audio.h"
#include "platform/object.h"

namespace hh {

class TrucksResting : public Component {
 public:
  // The lullaby takes the place of the music object's clip while the break shows.
  std::string music = "music_rest";
  float voiceDelay = 1.2f;
  // Says "Great work! The trucks are resting now." once, at the effects' volume.
  Ref<AudioSource> voice;

  void start() override;
  void onDestroy() override;

 private:
  void speak();

  std::string previousMusic_;
};

}  // namespace hh
