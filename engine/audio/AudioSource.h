#pragma once
// AudioSource: plays an AudioClip. There is no sound device here; the play state is real all the
// same: `time` advances with the clock while playing, a clip that is not looped stops at its end.
#include "engine/asset/AudioClip.h"
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class AudioSource final : public MonoBehaviour {
 public:
  static void DeclareFields(FieldList<AudioSource>& f);

  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* clip);
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1

  // Plays from the start (a playing source restarts). Does nothing without a clip.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return playing_ && !paused_; }
  // Seconds into the clip.
  float time() const { return time_; }
  void SetTime(float seconds);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  Ref<AudioClip> clip_;
  float volume_ = 1.0f;
  float time_ = 0.0f;
  bool playing_ = false;
  bool paused_ = false;
  bool awoken_ = false;
};

// Registers AudioSource with the component registry (scene files name it).
void RegisterAudioComponents();

}  // namespace engine
