// AudioClip from WAV bytes: the supported sample formats and the damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/asset/AudioClip.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Writes the low byte first, as WAV expects, and drops everything above 16 bits: 0xFFFE becomes FE
// FF.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies exactly four characters, so a shorter tag needs its padding, as in "fmt " with the
// trailing space.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Describes a WAV file that Bytes() then writes out; the defaults are mono 16-bit PCM at 8000 Hz.
// Nothing checks that the fields agree with each other, which lets the tests describe broken files
// too.
struct Wav {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  std::vector<uint8_t> samples;
  bool withFmt = true;
  bool withData = true;
  // A negative value means the real size of samples is written; zero or more is written as it
  // stands, even if it is wrong.
  int64_t declaredDataSize = -1;  // as written in the data chunk header
  bool extensible = false;

  // The body is built first because the RIFF header in front of it holds its size. That size
  // counts "WAVE" and the chunks but not the 8 header bytes.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "LIST");  // an unrelated chunk first, of odd size (padded)
    // The declared size is 3 but four bytes follow: the pad byte is not counted. A reader that
    // skips only 3 bytes would look for the next chunk one byte too early.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
    if (withFmt) {
      PutTag(body, "fmt ");
      // The extensible form adds 24 bytes to the basic 16: 2 for the extension size, 2 for the
      // valid bits, 4 for the channel mask and 16 for the GUID.
      Put32(body, extensible ? 40 : 16);
      Put16(body, extensible ? 0xFFFE : format);
      Put16(body, channels);
      Put32(body, rate);
      // Bytes per second: 22050 Hz with 2 channels of 8 bits gives 44100.
      Put32(body, rate * channels * bits / 8);
      Put16(body, uint16_t(channels * bits / 8));
      Put16(body, bits);
      if (extensible) {
        // Counts the bytes of the extension after this field: 2 + 4 + 16.
        Put16(body, 22);
        Put16(body, bits);
        Put32(body, 0);
        Put16(body, format);  // sub-format GUID, starting with the format code
        // Fills the GUID up to its 16 bytes after the two of the format code.
        for (int i = 0; i < 14; ++i) body.push_back(0);
      }
    }
    if (withData) {
      PutTag(body, "data");
      Put32(body, declaredDataSize >= 0 ? uint32_t(declaredDataSize) : uint32_t(samples.size()));
      body.insert(body.end(), samples.begin(), samples.end());
    }
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

class AudioClipTest : public ::testing::Test, protected testsupport::Harness {};

// On failure the result is null and error holds the reason, which the tests print.
AudioClip* Load(const Wav& wav, std::string& error) {
  std::vector<uint8_t> bytes = wav.Bytes();
  return AudioClip::FromWav("beep", bytes.data(), bytes.size(), error);
}

TEST_F(AudioClipTest, DecodesPcmAndFloatSamples) {
  std::string error;
  Wav pcm16;
  // The cast keeps the bit pattern, so -32768 is stored as 0x8000. Decoding divides by 32768,
  // which makes 16384 into 0.5 and keeps 32767 just below 1.
  for (int16_t v : {int16_t(0), int16_t(16384), int16_t(-32768), int16_t(32767)}) Put16(pcm16.samples, uint16_t(v));
  AudioClip* clip = Load(pcm16, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name(), "beep");
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
  EXPECT_EQ(clip->data(), (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768}));

  Wav pcm8;
  pcm8.channels = 2;
  pcm8.bits = 8;
  pcm8.rate = 22050;
  // 8-bit samples are unsigned with silence at 128: 192 gives (192 - 128) / 128 = 0.5 and 0 gives
  // -1. The six values are three samples for each of two channels.
  pcm8.samples = {128, 0, 192, 255, 64, 128};  // three stereo frames
  clip = Load(pcm8, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->data(), (std::vector<float>{0.0f, -1.0f, 0.5f, 127.0f / 128, -0.5f, 0.0f}));
  std::vector<float> frame(2);
  // The offset counts frames, not floats: frame 2 of a stereo clip starts at index 4.
  ASSERT_TRUE(clip->GetData(frame, 2));
  EXPECT_EQ(frame, (std::vector<float>{-0.5f, 0.0f}));

  Wav pcm24;
  pcm24.bits = 24;
  // Three bytes a sample, lowest first: 0x400000 / 0x800000 = 0.5, and 0x800000 has the sign bit
  // set, giving -1.
  pcm24.samples = {0x00, 0x00, 0x40, 0x00, 0x00, 0x80};  // +0.5, -1
  clip = Load(pcm24, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->data(), (std::vector<float>{0.5f, -1.0f}));

  Wav f32;
  f32.format = 3;
  f32.bits = 32;
  // The format field now reads 0xFFFE, so the decoder has to take the float code 3 from the
  // sub-format.
  f32.extensible = true;
  for (float v : {0.25f, -0.75f}) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(f32.samples, bits);
  }
  clip = Load(f32, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->data(), (std::vector<float>{0.25f, -0.75f}));
}

TEST_F(AudioClipTest, DamagedOrUnsupportedFilesGiveAReason) {
  Wav good;
  Put16(good.samples, 1);
  Put16(good.samples, 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "not a RIFF/WAVE file"});
  cases.push_back({"text", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE file"});
  Wav noFmt = good;
  noFmt.withFmt = false;
  cases.push_back({"no format chunk", noFmt.Bytes(), "no format chunk"});
  Wav noData = good;
  noData.withData = false;
  cases.push_back({"no data chunk", noData.Bytes(), "no data chunk"});
  Wav truncated = good;
  // The header promises 4000 bytes while 4 follow.
  truncated.declaredDataSize = 4000;
  cases.push_back({"data shorter than declared", truncated.Bytes(), "truncated"});
  std::vector<uint8_t> cut = good.Bytes();
  // The first 24 bytes are the RIFF header and the LIST chunk, and the next 8 are the header of
  // "fmt ". A length of 36 therefore leaves 4 of its 16 bytes.
  cut.resize(36);
  cases.push_back({"cut inside the format chunk", cut, "truncated"});
  Wav adpcm = good;
  adpcm.format = 2;
  cases.push_back({"ADPCM", adpcm.Bytes(), "unsupported sample format 2"});
  Wav float16 = good;
  // The width stays at 16 bits, so this is the float code with a size that is not supported.
  float16.format = 3;
  cases.push_back({"16-bit float", float16.Bytes(), "unsupported sample format 3"});
  Wav noChannels = good;
  noChannels.channels = 0;
  cases.push_back({"no channels", noChannels.Bytes(), "invalid channel count"});
  Wav empty = good;
  // The data chunk is still written, with size 0, so this is a different failure from a missing
  // chunk.
  empty.samples.clear();
  cases.push_back({"no samples", empty.Bytes(), "no samples"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(AudioClip::FromWav("x", c.bytes.data(), c.bytes.size(), error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(AudioClipTest, CreatedClipsHoldWritableSamples) {
  EXPECT_EQ(AudioClip::Create("bad", 0, 1, 44100), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "AudioClip.Create"));
  AudioClip* clip = AudioClip::Create("tone", 4, 2, 44100);
  ASSERT_NE(clip, nullptr);
  // The clip holds 4 frames of 2 channels, all zero at first. Writing from frame 3 puts 1 and 2 at
  // indexes 6 and 7, then 3 and 4 at 0 and 1.
  EXPECT_TRUE(clip->SetData(std::vector<float>{1, 2, 3, 4}, 3));  // wraps past the end
  EXPECT_EQ(clip->data(), (std::vector<float>{3, 4, 0, 0, 0, 0, 1, 2}));
  // Frames run from 0 to 3, so an offset equal to the length is refused.
  EXPECT_FALSE(clip->SetData(std::vector<float>{1}, 4));
}

}  // namespace
