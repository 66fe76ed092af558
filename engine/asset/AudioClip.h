#pragma once
// AudioClip: sampled sound as interleaved float samples (-1..1), made by code or loaded from WAV
// files (PCM with 8, 16, 24 or 32 bits per sample, or 32/64-bit float), Ogg Vorbis or MP3.
//
// Ogg and MP3 clips are decoded on load unless their decoded samples would take more than
// kStreamBytes (4 MiB: about 11 s of 48 kHz stereo): such a clip keeps its compressed bytes and is
// streamed, decoded block by block by each source that plays it (long music stays small).
// The samples are shared with the mixer, which reads them on its own thread: SetData on a clip
// that is playing writes a fresh copy, so what is being mixed never changes under it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class AudioDecoder;

class AudioClip final : public Object {
 public:
  // Null (with an error) for a non-positive length, channel count or frequency.
  static AudioClip* Create(std::string name, int lengthSamples, int channels, int frequency,
                           bool stream = false);
  // Decodes a WAV file's bytes; null with `error` set (nothing logged) when they are not a
  // complete, supported WAV file.
  static AudioClip* FromWav(std::string name, const uint8_t* data, size_t size, std::string& error);
  // WAV, Ogg Vorbis or MP3, told apart by their bytes; null with `error` set (nothing logged).
  static AudioClip* FromBytes(std::string name, std::vector<uint8_t> bytes, std::string& error);

  static constexpr size_t kStreamBytes = size_t(4) << 20;

  AudioClip(std::string name, int lengthSamples, int channels, int frequency);

  // Seconds: samples / frequency.
  float length() const;
  // Sample frames (per channel).
  int samples() const { return samples_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }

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
  // The decoded samples (empty for a streamed clip).
  const std::vector<float>& data() const { return *data_; }
  std::shared_ptr<const std::vector<float>> sharedData() const { return data_; }
  // Streamed clips decode while they play: each player opens its own decoder.
  bool streamed() const { return encoded_ != nullptr; }
  std::unique_ptr<AudioDecoder> OpenStream() const;

  Object* CloneObject() const override;

 private:
  int samples_;
  int channels_;
  int frequency_;
  std::shared_ptr<std::vector<float>> data_;
  // Streamed clips: the compressed bytes and their codec.
  std::shared_ptr<const std::vector<uint8_t>> encoded_;
  int codec_ = 0;
};

}  // namespace engine
