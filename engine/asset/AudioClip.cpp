/*
 * Makes audio clips from file bytes and reads, writes and copies their samples. FromBytes picks
 * the codec by content: WAV is parsed here chunk by chunk, while Ogg Vorbis and MP3 go through an
 * AudioDecoder. A clip then has one of two forms, told apart by encoded_. When it is null, data_
 * holds samples_ * channels_ interleaved floats; when it is set, data_ is empty and a reader opens
 * its own decoder over the shared compressed bytes. Code that changes samples_ or data_ has to
 * keep them in step, since wrapping relies on it.
 */
#include "engine/asset/AudioClip.h"
#include "engine/asset/AudioCodec.h"
#include "engine/asset/SceneSources.h"

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksAudioClip = detail::InstallSceneHooks();

// Little-endian whatever the host, and fit for unaligned addresses because it reads single bytes:
// 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// blockAlign is the size in bytes of one frame across all channels, 4 for 16-bit stereo; bits is
// the width of one channel's sample.
struct WavFormat {
  uint16_t code = 0;
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Converts one sample of one channel. The caller must have checked the code and width, and p must
// have bits / 8 bytes behind it. Integers are scaled to -1..1; floats pass through unscaled.
float SampleAt(const uint8_t* p, const WavFormat& f) {
  if (f.code == kFormatFloat) {
    if (f.bits == 64) {
      double d;
      std::memcpy(&d, p, 8);
      // Only NaN differs from itself, so this turns NaN into silence before it can spread through
      // mixing.
      return d == d ? float(d) : 0.0f;
    }
    float v;
    std::memcpy(&v, p, 4);
    return v == v ? v : 0.0f;
  }
  switch (f.bits) {
    // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992.
    case 8: return (float(p[0]) - 128.0f) / 128.0f;
    case 16: return float(int16_t(U16(p))) / 32768.0f;
    case 24: {
      // The three bytes go to the top of the word so that the shift back down copies the sign: FF
      // FF FF becomes 0xFFFFFF00, then -1, not 16777215.
      int32_t v = int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
      return float(v) / 8388608.0f;
    }
    // 32-bit PCM, the one width left after FromWav's check. The division is done in double, which
    // holds every int32 exactly, and rounded to float once.
    default: return float(double(int32_t(U32(p))) / 2147483648.0);
  }
}

}  // namespace

// Refuses bad sizes, where the constructor would quietly clamp them.
AudioClip* AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency, bool /*stream*/) {
  if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) {
    Log::Error("AudioClip.Create: length, channels and frequency must be positive (" + std::to_string(lengthSamples) +
               ", " + std::to_string(channels) + ", " + std::to_string(frequency) + ")");
    return nullptr;
  }
  return New<AudioClip>(std::move(name), lengthSamples, channels, frequency);
}

// data_ is declared after the three numbers, so it is sized from their clamped values. A length of
// 0 is allowed and gives an empty buffer, which streamed clips use.
AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : Object(std::move(name)),
      samples_(std::max(0, lengthSamples)),
      channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)),
      data_(std::make_shared<std::vector<float>>(size_t(samples_) * size_t(channels_), 0.0f)) {}

AudioClip* AudioClip::FromWav(std::string name, const uint8_t* data, size_t size, std::string& error) {
  if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  WavFormat format;
  bool haveFormat = false;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
  size_t offset = 12;
  // A chunk header takes 8 bytes; fewer left over at the end are ignored.
  while (offset + 8 <= size) {
    const uint8_t* chunk = data + offset;
    size_t chunkSize = U32(chunk + 4);
    // Cannot wrap below zero, thanks to the loop condition. Comparing with what is left also
    // avoids adding an untrusted size to the offset.
    size_t available = size - offset - 8;
    if (chunkSize > available) {
      error = "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' is truncated (" +
              std::to_string(chunkSize) + " bytes declared, " + std::to_string(available) + " present)";
      return nullptr;
    }
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        error = "format chunk too short";
        return nullptr;
      }
      format.code = U16(body);
      format.channels = U16(body + 2);
      // Clamped before the cast, as a rate above INT32_MAX would otherwise turn negative.
      format.frequency = int(std::min<uint32_t>(U32(body + 4), INT32_MAX));
      format.blockAlign = U16(body + 12);
      format.bits = U16(body + 14);
      if (format.code == kFormatExtensible) {
        if (chunkSize < 40) {
          error = "extensible format chunk too short";
          return nullptr;
        }
        format.code = U16(body + 24);  // the sub-format GUID starts with the format code
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && samples == nullptr) {
      // Only noted here and converted after the loop, so the format chunk may come after the data.
      // Later data chunks are skipped.
      samples = body;
      sampleBytes = chunkSize;
    }
    // RIFF pads chunks to an even length without counting the pad byte: a 5-byte body advances 8 +
    // 5 + 1 = 14.
    offset += 8 + chunkSize + (chunkSize & 1);
  }
  if (!haveFormat) {
    error = "no format chunk";
    return nullptr;
  }
  if (samples == nullptr) {
    error = "no data chunk";
    return nullptr;
  }
  bool pcm = format.code == kFormatPcm &&
             (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
  bool flt = format.code == kFormatFloat && (format.bits == 32 || format.bits == 64);
  if (!pcm && !flt) {
    error = "unsupported sample format " + std::to_string(format.code) + " with " + std::to_string(format.bits) +
            " bits (PCM 8/16/24/32-bit and 32/64-bit float are supported)";
    return nullptr;
  }
  if (format.channels < 1 || format.frequency < 1) {
    error = "invalid channel count " + std::to_string(format.channels) + " or sample rate " +
            std::to_string(format.frequency);
    return nullptr;
  }
  int bytesPerSample = format.bits / 8;
  // SampleAt steps by bytesPerSample, so samples must be packed with no gaps: 16-bit stereo needs
  // exactly 4. Passing this also means the divisor below is not zero.
  if (format.blockAlign != format.channels * bytesPerSample) {
    error = "block size " + std::to_string(format.blockAlign) + " does not match " +
            std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
    return nullptr;
  }
  // Rounds down, dropping an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
  size_t frames = sampleBytes / size_t(format.blockAlign);
  if (frames == 0) {
    error = "no samples";
    return nullptr;
  }
  if (frames > size_t(INT32_MAX)) {
    error = "too many samples";
    return nullptr;
  }
  auto* clip = New<AudioClip>(std::move(name), int(frames), format.channels, format.frequency);
  float* out = clip->data_->data();
  size_t count = frames * size_t(format.channels);
  for (size_t i = 0; i < count; ++i) out[i] = SampleAt(samples + i * size_t(bytesPerSample), format);
  return clip;
}

float AudioClip::length() const { return float(double(samples_) / double(frequency_)); }

AudioClip* AudioClip::FromBytes(std::string name, std::vector<uint8_t> bytes, std::string& error) {
  const AudioCodecKind kind = SniffAudio(bytes.data(), bytes.size());
  if (kind == AudioCodecKind::Wav) return FromWav(std::move(name), bytes.data(), bytes.size(), error);
  if (kind == AudioCodecKind::Unknown) {
    error = "not a WAV, Ogg Vorbis or MP3 file";
    return nullptr;
  }
  // Shared ownership lets the decoder and a streamed clip use the same bytes without a second
  // copy.
  auto encoded = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  std::unique_ptr<AudioDecoder> decoder = OpenDecoder(kind, encoded, error);
  if (!decoder) return nullptr;
  if (decoder->frames() > int64_t(INT32_MAX)) {
    error = "too many samples";
    return nullptr;
  }
  const int frames = int(decoder->frames());
  const size_t count = size_t(frames) * size_t(decoder->channels());
  // 4 MiB is 1048576 floats, or 524288 stereo frames. A clip of exactly that size is still decoded
  // in full.
  if (count * sizeof(float) > kStreamBytes) {
    // Made with length 0 so that no sample buffer is allocated; the real frame count is set
    // afterwards, so samples() and length() still report it.
    auto* clip = New<AudioClip>(std::move(name), 0, decoder->channels(), decoder->frequency());
    clip->samples_ = frames;
    clip->encoded_ = std::move(encoded);
    clip->codec_ = int(kind);
    return clip;
  }
  auto* clip = New<AudioClip>(std::move(name), frames, decoder->channels(), decoder->frequency());
  const int read = decoder->Read(clip->data_->data(), frames);
  if (read <= 0) {
    // The clip object already exists by now, so it has to be destroyed and not just forgotten.
    Object::DestroyImmediate(clip);
    error = "the stream holds no samples that decode";
    return nullptr;
  }
  if (read < frames) {  // a damaged tail: keep what decoded
    clip->samples_ = read;
    clip->data_->resize(size_t(read) * size_t(clip->channels_));
  }
  return clip;
}

// Null for a decoded clip, and also when the decoder cannot open; the error text is dropped.
std::unique_ptr<AudioDecoder> AudioClip::OpenStream() const {
  if (!encoded_) return nullptr;
  std::string error;
  return OpenDecoder(AudioCodecKind(codec_), encoded_, error);
}

// count is in single floats while offsetSamples is in frames. A failure midway through a stream
// may leave the first part of data already written.
bool AudioClip::GetData(float* data, size_t count, int offsetSamples) const {
  if (data == nullptr || count == 0 || samples_ <= 0 || offsetSamples < 0 || offsetSamples >= samples_) return false;
  if (encoded_) {
    // Decoded from the stream, wrapping around its end like the decoded form.
    std::unique_ptr<AudioDecoder> decoder = OpenStream();
    if (!decoder || !decoder->Seek(offsetSamples)) return false;
    size_t done = 0;
    const size_t channels = size_t(channels_);
    std::vector<float> block(4096 * channels);
    bool wrapped = false;  // wrapped without a sample since: nothing decodes
    while (done < count) {
      // Rounds up to whole frames: 5 floats wanted in stereo ask for 3 frames, and the copy below
      // then takes 5 of the 6 decoded. The cap matches the block's size.
      const size_t wantFrames = std::min<size_t>((count - done + channels - 1) / channels, 4096);
      const int got = decoder->Read(block.data(), int(wantFrames));
      if (got <= 0) {
        // At the end, start again from frame 0. Two empty reads in a row mean nothing decodes, and
        // without this test the loop would never finish.
        if (wrapped || !decoder->Seek(0)) return false;
        wrapped = true;
        continue;
      }
      wrapped = false;
      const size_t n = std::min(count - done, size_t(got) * channels);
      std::copy_n(block.data(), n, data + done);
      done += n;
    }
    return true;
  }
  const std::vector<float>& samples = *data_;
  size_t start = size_t(offsetSamples) * size_t(channels_);
  // With 4 stereo frames (8 floats) and offset 3, start is 6, so data[2] comes from sample 0.
  for (size_t i = 0; i < count; ++i) data[i] = samples[(start + i) % samples.size()];
  return true;
}

bool AudioClip::SetData(const float* data, size_t count, int offsetSamples) {
  if (encoded_) return false;  // a streamed clip's samples are its file's
  if (data == nullptr || count == 0 || data_->empty() || offsetSamples < 0 || offsetSamples >= samples_) return false;
  // The mixer may hold these samples: write a copy rather than under it.
  if (data_.use_count() > 1) data_ = std::make_shared<std::vector<float>>(*data_);
  std::vector<float>& samples = *data_;
  size_t start = size_t(offsetSamples) * size_t(channels_);
  // When count exceeds the clip's size, the writing goes round again and later values replace
  // earlier ones.
  for (size_t i = 0; i < count; ++i) samples[(start + i) % samples.size()] = data[i];
  return true;
}

// A streamed copy shares the compressed bytes, which are const; a decoded copy gets its own
// samples, so SetData on one leaves the other alone.
Object* AudioClip::CloneObject() const {
  auto* copy = New<AudioClip>(name(), encoded_ ? 0 : samples_, channels_, frequency_);
  copy->samples_ = samples_;
  if (encoded_) {
    copy->encoded_ = encoded_;
    copy->codec_ = codec_;
  } else {
    *copy->data_ = *data_;
  }
  return copy;
}

}  // namespace engine
