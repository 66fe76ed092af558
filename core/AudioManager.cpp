#include "core/AudioManager.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace vantaro {

void AudioManager::Start() { mySource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>()); }

void AudioManager::PlayBGM(engine::AudioClip* audioClip) {
  engine::AudioSource* source = mySource.get();
  if (!source) {
    // A manager made by the accessor has no music source; scenes place it with one.
    engine::Log::Error("AudioManager.PlayBGM: the manager's object has no AudioSource");
    return;
  }
  source->SetClip(audioClip);
  source->loop = true;
  source->Play();
}

engine::AudioSource* AudioManager::PlayEvent(engine::AudioClip* audioClip) {
  if (!audioClip) throw std::invalid_argument("AudioManager.PlayEvent: no clip");
  const std::string key = audioClip->name();
  if (auto it = musicDic.find(key); it != musicDic.end()) {
    // A cue keeps its first clip; once that clip is gone (its bundle was unloaded) the source
    // would restart silent, so a clip of the same name takes its place.
    if (engine::AudioSource* source = it->second.get(); source && !source->clip()) source->SetClip(audioClip);
  }
  if (engine::AudioSource* cue = PlayEvent(key)) return cue;

  engine::GameObject* holder = engine::GameObject::Create(key);
  holder->transform()->SetParent(transform(), false);
  auto* source = holder->AddComponent<engine::AudioSource>();
  if (key == kButtonCue) source->SetVolume(kButtonVolume);
  source->playOnAwake = false;
  source->loop = false;
  source->SetClip(audioClip);
  musicDic[key] = engine::Ref<engine::AudioSource>(source);
  source->Play();
  return source;
}

engine::AudioSource* AudioManager::PlayEvent(const std::string& evt) {
  auto it = musicDic.find(evt);
  if (it == musicDic.end()) return nullptr;
  engine::AudioSource* source = it->second.get();
  if (!source) return nullptr;  // its object was destroyed from outside
  source->Stop();
  source->Play();
  return source;
}

void AudioManager::StopEvent(engine::AudioSource* source) {
  if (!source) return;
  for (const auto& [name, cue] : musicDic) {
    if (cue.get() == source) {
      source->Stop();
      return;
    }
  }
}

void AudioManager::SetRTPC(const std::string& name, float value) {
  (void)name;
  (void)value;
}

}  // namespace vantaro
