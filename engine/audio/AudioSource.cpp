/*
 * Tracks playback with two flags and a position in seconds. Play and Stop reset the position,
 * while Pause only sets a flag, so UnPause resumes where it stood. Update advances the position by
 * unscaled time and handles the clip's end.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void AudioSource::DeclareFields(FieldList<AudioSource>& f) {
  f("loop", &AudioSource::loop)("playOnAwake", &AudioSource::playOnAwake)("mute", &AudioSource::mute)(
      "volume", &AudioSource::volume_);
}

void AudioSource::SetClip(AudioClip* clip) {
  clip_ = Ref<AudioClip>(clip);
  time_ = 0.0f;
}

// NaN is replaced first because std::clamp would return it unchanged.
void AudioSource::SetVolume(float volume) { volume_ = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!clip_) return;
  playing_ = true;
  paused_ = false;
  time_ = 0.0f;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::SetTime(float seconds) {
  const float length = clip_ ? clip_->length() : 0.0f;
  time_ = std::clamp(std::isnan(seconds) ? 0.0f : seconds, 0.0f, length);
}

void AudioSource::OnEnable() {
  // Play on awake: once, when the source first becomes active with a clip.
  if (!awoken_) {
    // Set even if nothing starts, so enabling the source again later does not trigger playback.
    awoken_ = true;
    if (playOnAwake) Play();
  }
}

void AudioSource::Update() {
  if (!isPlaying()) return;
  AudioClip* c = clip_.get();
  if (!c) {
    Stop();
    return;
  }
  const float length = c->length();
  time_ += Time::unscaledDeltaTime();
  if (time_ < length) return;
  if (loop && length > 0.0f) {
    // Keeps the overshoot: with a 2 s clip, 2.3 s becomes 0.3 s, and a step spanning several loops
    // still lands inside the clip.
    time_ = std::fmod(time_, length);
  } else {
    Stop();
  }
}

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>("AudioSource"); }

}  // namespace engine
