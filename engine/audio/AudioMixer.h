#pragma once
// AudioMixer: sums every playing voice into interleaved stereo float blocks at one output rate.
// It belongs to one thread (the device's callback or the recorder's worker); the main thread
// reaches it only through AudioCommands handed over by AudioOutput's queue.
//
// Voices are the sources: each plays a decoded clip from memory or a streamed clip through its
// own decoder, at its volume, resampled (linear interpolation) when the clip's rate differs from
// the output's. Mono clips play on both channels; of more than two channels the first two play.
// Starting, stopping, pausing, resuming, seeking and volume changes ramp the gain over
// kRampSeconds so none of them clicks; a restart fades the old sound out on a spare voice while
// the new one fades in. A loop runs on across the clip's end without a gap.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SpscQueue.h"

namespace engine {

class AudioDecoder;

// What a voice plays: decoded samples, or a decoder of its own for a streamed clip.
struct MixClip {
  std::shared_ptr<const std::vector<float>> samples;
  std::shared_ptr<AudioDecoder> stream;
  std::vector<float> streamBuffer;  // sized by the sender, so the mixer's thread does not allocate
  int64_t frames = 0;
  int channels = 1;
  int frequency = 1;
};

// Clips the mixer is done with go back through this queue, so their memory (decoders, stream
// buffers, the last reference to a clip's samples) is freed by the main thread, not the audio one.
using RetiredClips = SpscQueue<MixClip, 1024>;

struct AudioCommand {
  enum class Kind : uint8_t { None, Play, Stop, Pause, Resume, Volume, Loop, Advance, Finish };
  Kind kind = Kind::None;
  int id = 0;          // the source's instance id
  MixClip clip;        // Play
  int64_t frame = 0;   // Play: the clip frame to start at; Advance: output frames mixed so far
  float volume = 1.0f; // Play, Volume: the gain (0 when muted)
  bool loop = false;   // Play, Loop
  bool paused = false; // Play: placed but silent until Resume
};

class AudioMixer {
 public:
  static constexpr double kRampSeconds = 0.005;
  static constexpr int kMaxVoices = 256;

  explicit AudioMixer(int rate);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int rate() const { return rate_; }
  // Before the first command: the rate a device settled on.
  void SetRate(int rate);
  // Where finished clips go (null: freed in place).
  void SetRetiredQueue(RetiredClips* queue) { retired_ = queue; }
  void Apply(AudioCommand& command);
  // Overwrites `frames` stereo frames (2 * frames floats) with the mix.
  void Render(float* stereo, int frames);
  // Plays that found no free voice.
  int64_t dropped() const { return dropped_; }

 private:
  struct Voice;
  Voice* Find(int id);
  Voice* FreeVoice();
  void Start(Voice& voice, AudioCommand& command);
  void RenderVoice(Voice& voice, float* out, int frames);
  int MixDirect(Voice& voice, float* out, int frames);
  int MixResampled(Voice& voice, float* out, int frames);
  const float* StreamFrame(Voice& voice, int64_t frame);
  void SetGoal(Voice& voice, float goal);
  void Retire(MixClip&& clip);
  void Release(Voice& voice);
  void EndRamp(Voice& voice);

  int rate_;
  int ramp_;
  int64_t dropped_ = 0;
  RetiredClips* retired_ = nullptr;
  std::vector<Voice> voices_;
};

}  // namespace engine
