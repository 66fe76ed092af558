#pragma once
// AudioSource: plays an AudioClip. The play state follows the frame clock: `time` advances with
// unscaled time while playing, a clip that is not looped stops at its end. Every change is handed
// to the mixer (AudioOutput) when an output is open, so what is heard follows the same state;
// changes to `loop` and `mute` are handed over at the source's next Update. A disabled source
// falls silent and its time stands until it is enabled again.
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

  // Hands the state of every playing source to a newly opened output.
  static void PostAll();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Ref<AudioClip> clip_;
  float volume_ = 1.0f;
  float time_ = 0.0f;
  bool playing_ = false;
  bool paused_ = false;
  bool awoken_ = false;
  bool sentLoop_ = false;
  bool sentMute_ = false;

  void PostPlay();
  void PostSimple(int kind);
  float audibleVolume() const { return mute ? 0.0f : volume_; }
};

// Registers AudioSource with the component registry (scene files name it).
void RegisterAudioComponents();

}  // namespace engine
