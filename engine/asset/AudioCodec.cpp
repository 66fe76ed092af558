/*
 * Decodes Ogg Vorbis and MP3 held in memory into interleaved float frames, one AudioDecoder class
 * per library. OpenDecoder picks the class, whose Open fills in channels_, frequency_ and frames_;
 * Read and Seek are meant for a decoder whose Open succeeded. Each decoder owns a MemoryReader and
 * gives the library its address, so the object must not move while open and is kept behind a
 * unique_ptr. Both libraries pull their input through that reader, and separate decoders can share
 * the same bytes while each keeps its own position.
 */
#include "engine/asset/AudioCodec.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// A read position over bytes in memory, for both libraries' reader callbacks.
struct MemoryReader {
  AudioBytes bytes;
  size_t at = 0;

  // Gives fewer bytes near the end and 0 at it, which both libraries take as the end of input. at
  // never passes the size, so left cannot wrap.
  size_t Read(void* out, size_t n) {
    const size_t left = bytes->size() - at;
    n = std::min(n, left);
    if (n) std::memcpy(out, bytes->data() + at, n);
    at += n;
    return n;
  }
  // Returns the new position, or -1 with the position unchanged when the target lies outside the
  // bytes. Landing exactly on the end is allowed.
  int64_t Seek(int64_t offset, int whence) {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(at) : int64_t(bytes->size());
    int64_t to = base + offset;
    if (to < 0 || to > int64_t(bytes->size())) return -1;
    at = size_t(to);
    return to;
  }
};

constexpr int kMaxChannels = 8;

// ---- Ogg Vorbis ----

size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
  // The fread convention: the result counts items, not bytes, so a size of 0 would divide by zero.
  if (size == 0) return 0;
  return static_cast<MemoryReader*>(source)->Read(out, size * count) / size;
}
// vorbisfile expects 0 for success, not the new position that Mp3Seek reports.
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemoryReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}
long VorbisTell(void* source) { return long(static_cast<MemoryReader*>(source)->at); }

class VorbisDecoder final : public AudioDecoder {
 public:
  ~VorbisDecoder() override {
    // ov_clear is called only for a file that ov_open_callbacks accepted. open_ is set right after
    // that, so a stream refused by Open's later checks is still released.
    if (open_) ov_clear(&file_);
  }

  bool Open(AudioBytes bytes, std::string& error) {
    reader_.bytes = std::move(bytes);
    // No close callback: the bytes belong to reader_ and go with the decoder.
    const ov_callbacks callbacks{&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
    if (int status = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks); status != 0) {
      error = status == OV_ENOTVORBIS ? "not an Ogg Vorbis stream" : "the Ogg Vorbis headers cannot be read";
      return false;
    }
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 || info->rate > 768000) {
      error = "unsupported Ogg Vorbis stream (channels or sample rate out of range)";
      return false;
    }
    channels_ = info->channels;
    frequency_ = int(info->rate);
    // -1 asks for the length of the whole stream, all chained sections included; errors come back
    // negative and are caught with the empty case.
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    if (total <= 0) {
      error = "the Ogg Vorbis stream has no samples";
      return false;
    }
    frames_ = total;
    return true;
  }

  // ov_read_float usually returns less than asked, so this loops until the buffer is full or the
  // stream stops. The result is in frames, and a short count is normal at the end.
  int Read(float* out, int frames) override {
    int done = 0;
    while (done < frames) {
      float** pcm = nullptr;
      int section = 0;
      const long got = ov_read_float(&file_, &pcm, frames - done, &section);
      if (got <= 0) break;  // the end, or a hole the stream cannot be read past
      const vorbis_info* info = ov_info(&file_, section);
      if (!info || info->channels != channels_) break;  // a chained stream of another layout
      // The library gives one array per channel, valid only until its next call, so the samples
      // are interleaved into out right away. In stereo with done 100, i 2 and c 1 the target is
      // out[205].
      for (long i = 0; i < got; ++i)
        for (int c = 0; c < channels_; ++c) out[size_t(done + i) * size_t(channels_) + size_t(c)] = pcm[c][i];
      done += int(got);
    }
    return done;
  }

  bool Seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

 private:
  MemoryReader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
};

// ---- MP3 ----

ssize_t Mp3Read(void* source, void* out, size_t n) { return ssize_t(static_cast<MemoryReader*>(source)->Read(out, n)); }
// Passes back the new position, as lseek does, with -1 for failure.
off_t Mp3Seek(void* source, off_t offset, int whence) {
  return off_t(static_cast<MemoryReader*>(source)->Seek(offset, whence));
}

class Mp3Decoder final : public AudioDecoder {
 public:
  ~Mp3Decoder() override {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
    }
  }

  bool Open(AudioBytes bytes, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });  // needed by older libraries, harmless since
    reader_.bytes = std::move(bytes);
    int status = MPG123_OK;
    handle_ = mpg123_new(nullptr, &status);
    if (!handle_) {
      error = "the MP3 decoder cannot start";
      return false;
    }
    // Gapless mode trims the silence an encoder adds at either end when the file records it; quiet
    // keeps the library from printing messages.
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Clears every output format, then allows only 32-bit float at each rate the library knows.
    // Read can thus let the library write straight into the caller's float buffer.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(handle_, &Mp3Read, &Mp3Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, &reader_) != MPG123_OK) {
      error = "the MP3 stream cannot be opened";
      return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // Fetching the format makes the library look for the first frame, so bytes that merely
    // resembled MP3 to SniffAudio are turned away here.
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32 ||
        channels < 1 || channels > 2 || rate < 1) {
      error = "not an MP3 stream";
      return false;
    }
    channels_ = channels;
    frequency_ = int(rate);
    mpg123_scan(handle_);  // the exact length, and sample-exact seeks
    const off_t length = mpg123_length(handle_);
    if (length <= 0) {
      error = "the MP3 stream has no samples";
      return false;
    }
    frames_ = length;
    return true;
  }

  // The library counts in bytes: 4096 stereo frames are 32768. A status other than OK or DONE
  // still yields whatever was decoded before it, and gives 0 only when nothing was.
  int Read(float* out, int frames) override {
    size_t bytes = 0;
    const size_t want = size_t(frames) * size_t(channels_) * sizeof(float);
    int status = mpg123_read(handle_, out, want, &bytes);
    if (status != MPG123_OK && status != MPG123_DONE && bytes == 0) return 0;
    return int(bytes / (size_t(channels_) * sizeof(float)));
  }

  bool Seek(int64_t frame) override { return mpg123_seek(handle_, off_t(frame), SEEK_SET) >= 0; }

 private:
  MemoryReader reader_;
  mpg123_handle* handle_ = nullptr;
};

}  // namespace

// Goes from the longest signature to the weakest, checking the size before each read.
AudioCodecKind SniffAudio(const uint8_t* data, size_t size) {
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
    return AudioCodecKind::Wav;
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return AudioCodecKind::Vorbis;
  if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return AudioCodecKind::Mp3;
  // An MP3 without a tag starts with a frame header, whose first 11 bits are set: FF FB matches
  // because FB & E0 is E0.
  if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0) return AudioCodecKind::Mp3;
  return AudioCodecKind::Unknown;
}

std::unique_ptr<AudioDecoder> OpenVorbis(AudioBytes bytes, std::string& error) {
  auto decoder = std::make_unique<VorbisDecoder>();
  // Null bytes are caught before Open, since the reader dereferences them.
  if (!bytes || !decoder->Open(std::move(bytes), error)) return nullptr;
  return decoder;
}

std::unique_ptr<AudioDecoder> OpenMp3(AudioBytes bytes, std::string& error) {
  auto decoder = std::make_unique<Mp3Decoder>();
  if (!bytes || !decoder->Open(std::move(bytes), error)) return nullptr;
  return decoder;
}

std::unique_ptr<AudioDecoder> OpenDecoder(AudioCodecKind kind, AudioBytes bytes, std::string& error) {
  switch (kind) {
    case AudioCodecKind::Vorbis: return OpenVorbis(std::move(bytes), error);
    case AudioCodecKind::Mp3: return OpenMp3(std::move(bytes), error);
    // WAV lands here as well as unknown data, because AudioClip::FromWav reads it without a
    // decoder.
    default: error = "not an Ogg Vorbis or MP3 stream"; return nullptr;
  }
}

}  // namespace engine
