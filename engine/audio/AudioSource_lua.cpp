// Audio sources as scripts see them.
#include "engine/audio/AudioSource.h"
#include "script/Lua.h"

namespace script::detail {

void RegisterAudio(State& s) {
  using engine::AudioSource;
  // Property setters run on assignment, so volume = 3 stores 1 and a new clip or time on a playing
  // source is posted at once. loop and mute are plain fields that wait for Update. isPlaying is
  // read-only; scripts change it through the methods.
  Class<AudioSource>(s, "AudioSource")
      .Base<engine::MonoBehaviour>()
      .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
      .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
      .Property("time", &AudioSource::time, &AudioSource::SetTime)
      .Property("isPlaying", &AudioSource::isPlaying)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

}  // namespace script::detail
