#pragma once
// An audio device for tests that remembers every clip the game starts, in order.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace hh::test {

class RecordingDevice : public AudioDevice {
 public:
  explicit RecordingDevice(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
  int play(const AudioClipInfo& clip, float, bool) override {
    log_->push_back(clip.id);
    return next_++;
  }
  void stop(int) override {}
  void setVolume(int, float) override {}

 private:
  std::shared_ptr<std::vector<std::string>> log_;
  int next_ = 1;
};

}  // namespace hh::test
