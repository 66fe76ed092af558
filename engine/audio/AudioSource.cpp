/*
 * Keeps a source's play state on the frame clock and mirrors it to the output as commands tagged
 * with its instance id. Play, SetTime and SetClip send a full Play command with samples or a newly
 * opened stream, while other changes send a small command by kind. Update compares loop and mute
 * with the values last sent, then moves time_ on and stops or wraps at the clip's end. The state
 * is kept even when no output is open, so PostAll can hand it over later.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/AudioCodec.h"
#include "engine/audio/AudioOutput.h"
#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void AudioSource::DeclareFields(FieldList<AudioSource>& f) {
  f("loop", &AudioSource::loop)("playOnAwake", &AudioSource::playOnAwake)("mute", &AudioSource::mute)(
      "volume", &AudioSource::volume_);
}

void AudioSource::PostPlay() {
  if (!AudioOutput::isOpen()) return;
  AudioClip* c = clip_.get();
  if (!c) return;
  AudioCommand command;
  command.kind = AudioCommand::Kind::Play;
  command.id = GetInstanceID();
  command.clip.frames = c->samples();
  command.clip.channels = c->channels();
  command.clip.frequency = c->frequency();
  if (c->streamed()) {
    command.clip.stream = c->OpenStream();
    if (!command.clip.stream) return;
    command.clip.streamBuffer.resize(size_t(4096) * size_t(c->channels()));
  } else {
    command.clip.samples = c->sharedData();
  }
  // At 44100 Hz, 1.5 s gives frame 66150. This is also how PostAll and SetTime pick up a clip part
  // way through.
  command.frame = std::llround(double(time_) * c->frequency());
  command.volume = audibleVolume();
  command.loop = loop;
  // A seek or clip change on a paused or disabled source must stay silent, so the command starts
  // paused.
  command.paused = paused_ || !isActiveAndEnabled();
  // The Play command already carries both values; noting them here keeps Update from sending them
  // again.
  sentLoop_ = loop;
  sentMute_ = mute;
  AudioOutput::Post(std::move(command));
}

void AudioSource::PostSimple(int kind) {
  if (!AudioOutput::isOpen()) return;
  AudioCommand command;
  command.kind = AudioCommand::Kind(kind);
  command.id = GetInstanceID();
  command.volume = audibleVolume();
  command.loop = loop;
  AudioOutput::Post(std::move(command));
}

void AudioSource::PostAll() {
  for (AudioSource* source : Object::FindObjectsOfType<AudioSource>(true))
    if (source->playing_) source->PostPlay();
}

void AudioSource::SetClip(AudioClip* clip) {
  clip_ = Ref<AudioClip>(clip);
  time_ = 0.0f;
  if (playing_) {
    if (clip_) PostPlay();  // a playing source goes on with the new clip from its start
    else PostSimple(int(AudioCommand::Kind::Stop));
  }
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
  PostSimple(int(AudioCommand::Kind::Volume));
}

void AudioSource::Play() {
  if (!clip_) return;
  playing_ = true;
  paused_ = false;
  time_ = 0.0f;
  PostPlay();
}

void AudioSource::Stop() {
  if (playing_) PostSimple(int(AudioCommand::Kind::Stop));
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  PostSimple(int(AudioCommand::Kind::Pause));
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // While disabled only the flag is cleared, and OnEnable sends the Resume.
  if (playing_ && isActiveAndEnabled()) PostSimple(int(AudioCommand::Kind::Resume));
}

void AudioSource::SetTime(float seconds) {
  const float length = clip_ ? clip_->length() : 0.0f;
  // clamp would let NaN through, so it becomes 0 first. Without a clip the length is 0 and so is
  // the time.
  time_ = std::clamp(std::isnan(seconds) ? 0.0f : seconds, 0.0f, length);
  if (playing_) PostPlay();
}

void AudioSource::OnEnable() {
  // Play on awake: once, when the source first becomes active with a clip.
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) Play();
    return;
  }
  if (playing_ && !paused_) PostSimple(int(AudioCommand::Kind::Resume));
}

void AudioSource::OnDisable() {
  if (playing_ && !paused_) PostSimple(int(AudioCommand::Kind::Pause));
}

void AudioSource::OnDestroy() {
  if (playing_) PostSimple(int(AudioCommand::Kind::Stop));
}

void AudioSource::Update() {
  if (loop != sentLoop_) {
    // Noted even when nothing plays, since the next PostPlay reads loop afresh.
    sentLoop_ = loop;
    if (playing_) PostSimple(int(AudioCommand::Kind::Loop));
  }
  if (mute != sentMute_) {
    sentMute_ = mute;
    if (playing_) PostSimple(int(AudioCommand::Kind::Volume));
  }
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
    // The overshoot is kept: in a 2 s clip, 2.1 goes on at 0.1. fmod also covers a frame longer
    // than the clip, such as 5 to 1.
    time_ = std::fmod(time_, length);
  } else {
    Stop();
  }
}

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>("AudioSource"); }

}  // namespace engine
