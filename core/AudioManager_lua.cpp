/*
 * Registers AudioManager for scripts as a MonoBehaviour with singleton access.
 */
#include "core/AudioManager.h"
#include "core/SingletonLua.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterAudioManagerLua(script::State& state) {
  script::Class<AudioManager> c(state, "AudioManager");
  c.Base<engine::MonoBehaviour>();
  // The lambdas separate the two PlayEvent overloads: a clip creates its cue when needed, a name
  // only replays an existing one.
  BindSingleton(c)
      .Method("PlayBGM", &AudioManager::PlayBGM)
      .Method(
          "PlayEvent", [](AudioManager& m, engine::AudioClip* audioClip) { return m.PlayEvent(audioClip); },
          [](AudioManager& m, const std::string& evt) { return m.PlayEvent(evt); })
      .Method("StopEvent", &AudioManager::StopEvent)
      .Method("SetRTPC", &AudioManager::SetRTPC);
}

}  // namespace vantaro
