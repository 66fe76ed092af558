#pragma once
// AudioManager: the app's background music and sound cues. Music plays through the audio source on
// the manager's own object (placed in a scene with one); each distinct cue gets a source of its own
// on a child object, made on first use and kept, so playing a cue again restarts it.
#include <map>
#include <string>
#include <string_view>

#include "core/MonoSingleton.h"
#include "engine/audio/AudioSource.h"

namespace vantaro {

class AudioManager : public MonoSingleton<AudioManager> {
 public:
  static constexpr std::string_view kClassName = "AudioManager";
  static constexpr std::string_view kButtonCue = "Btn";
  static constexpr float kButtonVolume = 0.3f;

  // Cue sources by clip name.
  std::map<std::string, engine::Ref<engine::AudioSource>> musicDic;
  // The background-music source, looked up at start.
  engine::Ref<engine::AudioSource> mySource;

  void PlayBGM(engine::AudioClip* audioClip);
  engine::AudioSource* PlayEvent(engine::AudioClip* audioClip);
  engine::AudioSource* PlayEvent(const std::string& evt);
  void StopEvent(engine::AudioSource* source);
  void SetRTPC(const std::string& name, float value);

 protected:
  void Start() override;
};

}  // namespace vantaro
