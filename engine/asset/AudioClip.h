#pragma once
// AudioClip: sampled sound as interleaved float samples (-1..1), made by code or loaded from WAV
// files (PCM with 8, 16, 24 or 32 bits per sample, or 32/64-bit float).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

enum class AudioDataLoadState { Unloaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

class AudioClip final : public Object {
 public:
  // Null (with an error) for a non-positive length, channel count or frequency.
  static AudioClip* Create(std::string name, int lengthSamples, int channels, int frequency,
                           bool stream = false);
  // Decodes a WAV file's bytes; null with `error` set (nothing logged) when they are not a
  // complete, supported WAV file.
  static AudioClip* FromWav(std::string name, const uint8_t* data, size_t size, std::string& error);

  AudioClip(std::string name, int lengthSamples, int channels, int frequency);

  // Seconds: samples / frequency.
  float length() const;
  // Sample frames (per channel).
  int samples() const { return samples_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  AudioDataLoadState loadState() const { return AudioDataLoadState::Loaded; }
  bool LoadAudioData() { return true; }
  bool UnloadAudioData() { return true; }

  // Copies interleaved samples from frame `offsetSamples` on into `data` (as many as fit),
  // wrapping around the end of the clip. False for an empty buffer or offset out of range.
  bool GetData(float* data, size_t count, int offsetSamples) const;
  bool GetData(std::vector<float>& data, int offsetSamples) const {
    return GetData(data.data(), data.size(), offsetSamples);
  }
  // Writes interleaved samples from frame `offsetSamples` on, wrapping around the end.
  bool SetData(const float* data, size_t count, int offsetSamples);
  bool SetData(const std::vector<float>& data, int offsetSamples) {
    return SetData(data.data(), data.size(), offsetSamples);
  }
  const std::vector<float>& data() const { return data_; }

  Object* CloneObject() const override;

 private:
  int samples_;
  int channels_;
  int frequency_;
  std::vector<float> data_;
};

}  // namespace engine
