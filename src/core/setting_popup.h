#pragma once
// The settings panel of a scene: starts the music, applies the stored volumes, runs the pause
// panel, and owns the operations by which a scene moves on.

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class AudioSource;

class SettingPopup : public Component {
 public:
  std::string Bg1, Bg2;
  ObjectRef SettingPanelPopup;
  ObjectRef set_btn_main;
  ObjectRef next_btn;
  Ref<UIButton> MusicButton, VolumeButton, VibrationButton;
  Ref<UISlider> ForVolume;
  Ref<UISlider> ForBgs;
  int soundV = 0;
  int musicV = 0;
  bool Istrain = false;

  // A scene starts unpaused, with the flags clear, whatever was pressed while the last one left.
  void awake() override;
  void start() override;
  // The back key opens the panel where its button shows, and closes the open panel; both it and
  // the settings button do nothing while a scene change is under way.
  void lateUpdate() override;

  void settingPanelOpen();
  void settingPanelClose();
  void OnSliderChangeVolume();
  void OnSliderChangeMusic();
  void VolumeBtn();
  void MusicBtn();
  void Vibration_On();
  void nextforload();
  void ForBack();
  void HomeBtn();
  void final_home_btn();
  void SelectionScene();
  void next();
  void re();
  void next_active();

  AudioSource* music() const;
  // Plays at the stored volume steps and shows them on the sliders.
  void applyStoredVolumes();

 private:
  void waitingforSound2();
  void waitingforSound();
  void clearFlags();
  // The flags cleared and the panel kept shut until the next scene is built.
  void leaveScene();
  void startMusic(const std::string& clip);
  void leavePaused();

  bool started_ = false;
  [[maybe_unused]] int buildIndex = 0;
  ObjectRef BGSound;
  ObjectRef Rateus;
  [[maybe_unused]] int temp = 0;
};

}  // namespace hh
