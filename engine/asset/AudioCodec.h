#pragma once
// Decoders for compressed audio clips: Ogg Vorbis (libvorbisfile) and MP3 (libmpg123), reading
// from bytes held in memory. A decoder gives interleaved float samples frame by frame and seeks to
// any frame; streamed clips keep one per playing voice, decoded clips use one once at load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames in the whole stream (per channel).
  int64_t frames() const { return frames_; }
  // Reads up to `frames` frames of interleaved samples; fewer (0 at the end or on a decode error).
  virtual int Read(float* interleaved, int frames) = 0;
  // Moves to frame `frame` (0..frames()); false when the stream cannot go there.
  virtual bool Seek(int64_t frame) = 0;

 protected:
  int channels_ = 0;
  int frequency_ = 0;
  int64_t frames_ = 0;
};

using AudioBytes = std::shared_ptr<const std::vector<uint8_t>>;

enum class AudioCodecKind { Wav, Vorbis, Mp3, Unknown };
// By the bytes' signature: "RIFF....WAVE", "OggS", or an ID3 tag or MPEG frame sync.
AudioCodecKind SniffAudio(const uint8_t* data, size_t size);

// Null with `error` set when the bytes are not a stream of that kind with 1 to 8 channels.
std::unique_ptr<AudioDecoder> OpenVorbis(AudioBytes bytes, std::string& error);
std::unique_ptr<AudioDecoder> OpenMp3(AudioBytes bytes, std::string& error);
std::unique_ptr<AudioDecoder> OpenDecoder(AudioCodecKind kind, AudioBytes bytes, std::string& error);

}  // namespace engine
