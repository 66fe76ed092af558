// The mix as it is heard, read back from recordings made on the manual clock: levels sample for
// sample, loops, pause and stop, resampling, and clips decoded from Ogg Vorbis and MP3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "demo/clips/OggVorbisWriter.h"
#include "engine/asset/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

// Records the mix to a WAV file while frames are stepped by hand, then compares its 16-bit samples
// with values worked out from the clips' own data. One engine frame yields a fixed number of
// output frames, so a sample's index tells when it was heard. The fixture opens the recording, a
// test sets up sources and runs frames, and closing the output must come before reading the file.
// Changes of level are faded, so most checks look past the ramp. The codec tests feed encoded
// bytes to the clip loader instead and compare the decoded wave with its source.
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = AudioOutput::kRate;
// With 48000 output frames a second this is 800, so RunFrames(10) covers output frames 0 to 7999.
constexpr int kPerFrame = kRate / 60;  // output frames per 1/60 s frame
constexpr int kRamp = 240;             // 5 ms at 48 kHz

// Interleaved 16-bit stereo samples of a recording (the header checked on the way).
std::vector<int16_t> ReadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  // EXPECT_GE records a failure but carries on. Without this return the unsigned size minus 44
  // would wrap to a huge count for a short or missing file.
  if (bytes.size() < 44) return {};
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  uint32_t dataSize;
  std::memcpy(&dataSize, bytes.data() + 40, 4);
  EXPECT_EQ(dataSize, bytes.size() - 44) << "the data chunk's size was completed";
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

int16_t Quantise(double v) { return int16_t(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// Fills the clip by calling wave for each frame and channel, interleaved: frame 2, channel 1 of a
// stereo clip lands at index 5. wave is a plain function pointer, so a lambda passed here cannot
// capture anything.
AudioClip* MakeClip(const char* name, int frames, int channels, int rate, double (*wave)(int frame, int channel)) {
  AudioClip* clip = AudioClip::Create(name, frames, channels, rate);
  std::vector<float> data(size_t(frames) * size_t(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[size_t(i) * size_t(channels) + size_t(c)] = float(wave(i, c));
  clip->SetData(data, 0);
  return clip;
}

// Frequency of the left channel over [from, to) frames, from its upward zero crossings
// (interpolated between samples).
double MeasureFrequency(const std::vector<int16_t>& stereo, size_t from, size_t to) {
  // A negative value means no crossing has been seen yet; real positions are never below zero.
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    const double a = stereo[2 * (i - 1)], b = stereo[2 * i];
    if (a < 0 && b >= 0) {
      // The straight line between the two samples gives the fraction: a = -100 and b = 300 put the
      // crossing a quarter of a frame after i - 1.
      const double at = double(i - 1) + (-a) / (b - a);
      // The first crossing only opens the first period and is not counted, so crossings equals the
      // number of whole periods between first and last.
      if (first < 0) first = at;
      else ++crossings;
      last = at;
    }
  }
  // Ten periods over 480 frames give 10 * 48000 / 480 = 1000 Hz. With fewer than two crossings
  // there is no period to measure and the result is 0.
  return crossings > 0 ? crossings * kRate / (last - first) : 0.0;
}

// An Ogg Vorbis file of the given samples (interleaved), for the decoder tests.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, int channels, int rate) {
  return vantaro::clips::EncodeOggVorbis({channels, rate, 0.6f, 1}, samples.size() / size_t(channels),
                                         [&](size_t frame, int c) { return samples[frame * size_t(channels) + size_t(c)]; });
}

// Puts the same wave in each channel, so either channel can serve as the reference. The phase
// starts at zero on frame 0.
std::vector<float> Sine(double hz, int frames, int channels, int rate, double amplitude = 0.5) {
  std::vector<float> data(size_t(frames) * size_t(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[size_t(i) * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2 * kPi * hz * i / rate));
  return data;
}

class AudioMixTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    // This frame runs before the recording opens, so it adds nothing to the file and the tests can
    // expect exact lengths.
    Step();
    std::string error;
    ASSERT_TRUE(AudioOutput::StartRecording(path, error)) << error;
  }
  // Also runs after a test that has already called Finish, or that stopped early at a failed
  // ASSERT with the output still open.
  void TearDown() override { AudioOutput::Close(); }
  std::vector<int16_t> Finish() {
    auto error = AudioOutput::Close();
    // The message is only evaluated when the check fails, so error is dereferenced only when it
    // holds something.
    EXPECT_FALSE(error) << *error;
    return ReadRecording(path);
  }
  AudioSource* Source(const char* name) { return GameObject::Create(name)->AddComponent<AudioSource>(); }

  // Must stay declared before path, whose initialiser uses it; members are initialised in order of
  // declaration.
  testsupport::TempDir folder;
  std::string path = folder / "mix.wav";
};

TEST_F(AudioMixTest, TwoClipsMixAtTheirVolumesSampleForSample) {
  // 24000 frames last 30 engine frames, so the last ten of the 40 run below must be silent.
  constexpr int kFrames = 24000;
  AudioClip* mono = MakeClip("mono", kFrames, 1, kRate, [](int i, int) { return 0.8 * std::sin(2 * kPi * 440 * i / kRate); });
  AudioClip* stereo = MakeClip("stereo", kFrames, 2, kRate, [](int i, int c) {
    return c == 0 ? 0.6 * std::sin(2 * kPi * 1000 * i / kRate) : 0.9 * std::cos(2 * kPi * 330 * i / kRate);
  });
  AudioSource* a = Source("a");
  AudioSource* b = Source("b");
  a->SetClip(mono);
  a->SetVolume(0.5f);
  b->SetClip(stereo);
  b->SetVolume(0.25f);
  a->Play();
  b->Play();
  RunFrames(40);  // past both clips' end
  const std::vector<int16_t> mix = Finish();
  ASSERT_EQ(mix.size(), size_t(2 * 40 * kPerFrame));
  int worst = 0;
  for (int i = 0; i < 40 * kPerFrame; ++i) {
    // Output frame 0 is already at 1/240 of full level and frame 239 reaches 1. Both sources start
    // together, so one ramp serves for both.
    const double ramp = std::min(1.0, double(i + 1) / kRamp);  // the fade-in of a start
    double left = 0, right = 0;
    if (i < kFrames) {
      left = ramp * (0.5 * mono->data()[size_t(i)] + 0.25 * stereo->data()[2 * size_t(i)]);
      right = ramp * (0.5 * mono->data()[size_t(i)] + 0.25 * stereo->data()[2 * size_t(i) + 1]);
    }
    // The peaks add up to at most 0.4 + 0.225 = 0.625, so clamping plays no part in the
    // comparison.
    worst = std::max({worst, std::abs(mix[2 * size_t(i)] - Quantise(left)), std::abs(mix[2 * size_t(i) + 1] - Quantise(right))});
  }
  EXPECT_LE(worst, 1) << "largest difference in 16-bit steps";
}

TEST_F(AudioMixTest, ALoopRunsOnAcrossItsEndWithoutAGap) {
  // 1000 frames holding ten whole periods, so the loop's join is smooth if nothing is lost.
  AudioClip* clip = MakeClip("loop", 1000, 1, kRate, [](int i, int) { return 0.7 * std::sin(2 * kPi * i / 100.0); });
  AudioSource* s = Source("looper");
  s->SetClip(clip);
  s->loop = true;
  s->Play();
  RunFrames(12);
  const std::vector<int16_t> mix = Finish();
  ASSERT_EQ(mix.size(), size_t(2 * 12 * kPerFrame));
  // 9600 output frames pass the clip's end nine times. Output frame 2345, for example, must equal
  // clip frame 345.
  for (int i = kRamp; i < 12 * kPerFrame; ++i)
    ASSERT_LE(std::abs(mix[2 * size_t(i)] - Quantise(clip->data()[size_t(i % 1000)])), 1) << "at frame " << i;
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioMixTest, PauseAndStopSilenceTheMixFromTheirFrame) {
  // A rising line: the sample heard tells the clip position.
  AudioClip* clip = MakeClip("line", kRate, 1, kRate, [](int i, int) { return double(i) / kRate; });
  AudioSource* s = Source("line");
  s->SetClip(clip);
  s->Play();
  RunFrames(10);  // 8000 frames
  s->Pause();
  RunFrames(10);
  s->UnPause();
  RunFrames(10);
  s->Stop();
  RunFrames(10);
  const std::vector<int16_t> mix = Finish();
  ASSERT_EQ(mix.size(), size_t(2 * 40 * kPerFrame));
  auto at = [&](int frame) { return mix[2 * size_t(frame)]; };
  constexpr int kPause = 10 * kPerFrame, kResume = 20 * kPerFrame, kStop = 30 * kPerFrame;
  EXPECT_EQ(at(kPause - 1), Quantise(double(kPause - 1) / kRate)) << "plays up to the pause";
  // The allowance of one step is needed because the line itself still rises while the fade lowers
  // it.
  for (int i = kPause; i < kPause + kRamp; ++i) ASSERT_LE(at(i), at(i - 1) + 1) << "fades out from the pause";
  for (int i = kPause + kRamp; i < kResume; ++i) ASSERT_EQ(at(i), 0) << "silent while paused, at " << i;
  // After the fade-in the clip goes on from where the fade-out left it.
  const int resumedAt = kPause + kRamp + kRamp;
  EXPECT_LE(std::abs(at(kResume + kRamp + 100) - Quantise(double(resumedAt + 100) / kRate)), 1);
  // Output frame 23999 is 7759 frames past the end of the fade-in, so the clip stands at 8480 +
  // 7759 = 16239.
  EXPECT_EQ(at(kStop - 1), Quantise(double(resumedAt + (kStop - 1 - kResume - kRamp)) / kRate));
  for (int i = kStop + kRamp; i < 40 * kPerFrame; ++i) ASSERT_EQ(at(i), 0) << "silent after stop, at " << i;
}

TEST_F(AudioMixTest, ResampledClipsKeepTheirPitch) {
  struct Case { int rate; int channels; double hz; };
  // Rates below and above the output's. Played without resampling, the 44100 Hz clip's 1000 Hz
  // tone would come out near 1088 Hz.
  const Case cases[] = {{22050, 1, 441}, {44100, 2, 1000}, {96000, 1, 250}};
  for (const Case& c : cases) {
    std::vector<float> data = Sine(c.hz, c.rate, c.channels, c.rate);
    AudioClip* clip = AudioClip::Create("tone", c.rate, c.channels, c.rate);
    clip->SetData(data, 0);
    AudioSource* s = Source("tone");
    s->SetClip(clip);
    s->Play();
    RunFrames(30);
    s->Stop();
    // Gives the fade-out of 240 frames room to finish, so that one tone does not run into the
    // next.
    RunFrames(1);
  }
  const std::vector<int16_t> mix = Finish();
  for (size_t k = 0; k < std::size(cases); ++k) {
    // Each case takes 30 frames of tone and one of fade-out. Case 1 therefore starts at 24800, and
    // measuring starts at 25040, after its fade-in.
    const size_t start = k * 31 * kPerFrame + kRamp;
    const double hz = MeasureFrequency(mix, start, start + 20 * kPerFrame);
    EXPECT_NEAR(hz, cases[k].hz, cases[k].hz * 0.002) << "clip at " << cases[k].rate << " Hz";
  }
}

TEST_F(AudioMixTest, MuteVolumeAndDisablingFollowTheSource) {
  // With a constant wave, any change in the recorded level comes from the source's settings and
  // not from the clip's position.
  AudioClip* clip = MakeClip("dc", kRate, 1, kRate, [](int, int) { return 0.5; });
  AudioSource* s = Source("dc");
  s->SetClip(clip);
  s->loop = true;
  s->Play();
  RunFrames(2);
  s->mute = true;  // handed over at the next Update
  RunFrames(2);
  s->mute = false;
  s->SetVolume(0.5f);
  RunFrames(2);
  s->gameObject()->SetActive(false);
  RunFrames(2);
  const std::vector<int16_t> mix = Finish();
  // The checks below read the last output frame of each two-frame stretch, well over 240 frames
  // after the change, when the ramp is over.
  auto at = [&](int frame) { return mix[2 * size_t(frame)]; };
  EXPECT_EQ(at(2 * kPerFrame - 1), Quantise(0.5));
  EXPECT_EQ(at(4 * kPerFrame - 1), 0) << "muted";
  EXPECT_EQ(at(6 * kPerFrame - 1), Quantise(0.25)) << "at half volume";
  EXPECT_EQ(at(8 * kPerFrame - 1), 0) << "its object inactive";
}

TEST_F(AudioMixTest, ASourcePlayingBeforeTheRecordingIsHeardFromItsPlace) {
  // Ends the recording SetUp began, so the source starts playing with no output open.
  AudioOutput::Close();
  AudioClip* clip = MakeClip("line", kRate, 1, kRate, [](int i, int) { return double(i) / kRate; });
  AudioSource* s = Source("early");
  s->SetClip(clip);
  s->Play();
  RunFrames(6);  // 0.1 s in
  std::string error;
  ASSERT_TRUE(AudioOutput::StartRecording(path, error)) << error;
  RunFrames(2);
  const std::vector<int16_t> mix = Finish();
  // time() now includes the two recorded frames, so their 1600 output frames are taken off to find
  // the clip position at the start of the recording, about 4800.
  const int at = int(std::lround(s->time() * kRate)) - 2 * kPerFrame;  // where the recording began
  EXPECT_NEAR(at, kRate / 10, 2);
  EXPECT_LE(std::abs(mix[2 * (kRamp + 10)] - Quantise(double(at + kRamp + 10) / kRate)), 2);
}

TEST(AudioRecording, RefusesWhatItCannotDo) {
  testsupport::Harness h;
  std::string error;
  EXPECT_FALSE(AudioOutput::StartRecording("/nonexistent-folder/x.wav", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  testsupport::TempDir folder;
  ASSERT_TRUE(AudioOutput::StartRecording(folder / "a.wav", error)) << error;
  EXPECT_FALSE(AudioOutput::StartRecording(folder / "b.wav", error)) << "one output at a time";
  // Closing without an error also shows that the refused second start left the first recording
  // intact.
  EXPECT_FALSE(AudioOutput::Close());
  EXPECT_FALSE(AudioOutput::isOpen());
}

// ---- Compressed clips ----

TEST(AudioCodecs, OggVorbisDecodesOnLoadWithItsPitchAndLength) {
  testsupport::Harness h;
  const std::vector<float> tone = Sine(441, 44100, 2, 44100);
  std::string error;
  AudioClip* clip = AudioClip::FromBytes("tone", EncodeVorbis(tone, 2, 44100), error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_FALSE(clip->streamed());
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_EQ(clip->samples(), 44100);
  double err = 0;
  // The index runs over interleaved values, so this covers both channels of frames 2205 to 19999,
  // away from the clip's two ends.
  for (size_t i = 4410; i < 40000; ++i) err = std::max(err, double(std::abs(clip->data()[i] - tone[i])));
  EXPECT_LT(err, 0.05) << "lossy, but the same wave";
}

TEST(AudioCodecs, LongOggClipsStreamAndPlayAsDecoded) {
  testsupport::Harness h;
  constexpr int kSeconds = 12;  // 12 s of 48 kHz stereo floats: more than 4 MiB, so streamed
  const std::vector<float> tone = Sine(500, kSeconds * kRate, 2, kRate);
  std::string error;
  AudioClip* clip = AudioClip::FromBytes("music", EncodeVorbis(tone, 2, kRate), error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_TRUE(clip->streamed());
  EXPECT_EQ(clip->samples(), kSeconds * kRate);
  EXPECT_TRUE(clip->data().empty());
  std::vector<float> part(2000);
  // The offset counts frames while tone is indexed by value: frame 5 * kRate of a stereo clip is
  // value 10 * kRate. The 2000 values read are 1000 frames.
  ASSERT_TRUE(clip->GetData(part, 5 * kRate));
  for (size_t i = 0; i < part.size(); ++i) ASSERT_NEAR(part[i], tone[size_t(10 * kRate) + i], 0.05) << i;

  testsupport::TempDir folder;
  ASSERT_TRUE(AudioOutput::StartRecording(folder / "m.wav", error)) << error;
  AudioSource* s = GameObject::Create("music")->AddComponent<AudioSource>();
  s->SetClip(clip);
  s->Play();
  h.RunFrames(30);
  // 0.1 s remains, so the end comes six frames later. At 500 Hz both 11.9 s and 12 s are whole
  // numbers of periods, so neither the seek nor the loop should break the wave.
  s->SetTime(11.9f);  // near the end, then around the loop
  s->loop = true;
  h.RunFrames(30);
  ASSERT_FALSE(AudioOutput::Close());
  const std::vector<int16_t> mix = ReadRecording(folder / "m.wav");
  ASSERT_EQ(mix.size(), size_t(2 * 60 * kPerFrame));
  // 1700 steps are about 0.052 of full scale, close to the tolerance used for the decoded samples
  // above.
  for (int i = kRamp; i < 30 * kPerFrame; i += 7)
    ASSERT_LE(std::abs(mix[2 * size_t(i)] - Quantise(tone[2 * size_t(i)])), 1700) << "at " << i;
  EXPECT_NEAR(MeasureFrequency(mix, 31 * kPerFrame, 59 * kPerFrame), 500, 1) << "across the seek and the loop";
  EXPECT_TRUE(s->isPlaying());
}

// Silent MPEG-1 Layer III frames (mono, 44.1 kHz, 128 kbit/s): an all-zero side information
// decodes to silence, 1152 samples a frame.
std::vector<uint8_t> SilentMp3(int frames) {
  std::vector<uint8_t> out;
  for (int f = 0; f < frames; ++f) {
    // A Layer III frame at this bit rate takes 144 * 128000 / 44100 = 417.96 bytes, cut to 417
    // when no padding byte is added.
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0xC0;
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

TEST(AudioCodecs, Mp3AndBrokenFiles) {
  testsupport::Harness h;
  std::string error;
  AudioClip* mp3 = AudioClip::FromBytes("quiet", SilentMp3(40), error);
  ASSERT_NE(mp3, nullptr) << error;
  EXPECT_EQ(mp3->channels(), 1);
  EXPECT_EQ(mp3->frequency(), 44100);
  // A range and not an exact count, so a decoder may drop some frames at the start or end.
  EXPECT_GT(mp3->samples(), 30 * 1152);
  EXPECT_LE(mp3->samples(), 40 * 1152);
  EXPECT_TRUE(std::all_of(mp3->data().begin(), mp3->data().end(), [](float v) { return v == 0.0f; }));

  std::vector<uint8_t> ogg = EncodeVorbis(Sine(300, 4000, 1, 8000), 1, 8000);
  // Pairs input bytes with text the error must contain. The last three begin like a known format,
  // so the error must name that format and not reject the file as unknown.
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> broken = {
      {{'h', 'e', 'l', 'l', 'o'}, "not a WAV, Ogg Vorbis or MP3 file"},
      {std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60), "Ogg Vorbis"},
      {{'O', 'g', 'g', 'S', 0, 0, 0}, "Ogg Vorbis"},
      {{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, "MP3"},
  };
  for (const auto& [bytes, why] : broken) {
    // Keeps a message left by the previous case from satisfying the check below.
    error.clear();
    EXPECT_EQ(AudioClip::FromBytes("bad", bytes, error), nullptr);
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
