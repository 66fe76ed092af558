/*
 * Turns sound commands into blocks of stereo samples. Apply finds or takes a voice in a fixed
 * table and sets its phase and gain goal; Render clears the block and lets each used voice add
 * itself through RenderVoice. That loop cuts the block where a ramp or the clip ends and gives
 * each piece to MixDirect or MixResampled, the latter reading streams through StreamFrame. Fades
 * complete in EndRamp, so both SetGoal and rendering can free the voice they work on. Nothing here
 * locks, so one thread must make the Apply and Render calls.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/asset/AudioCodec.h"

namespace engine {
namespace {

constexpr uint64_t kUnit = uint64_t(1) << 32;  // voice positions are 32.32 fixed-point clip frames
constexpr float kFracScale = 1.0f / 4294967296.0f;
// Two samples, so that a caller reading a right channel stays in range.
const float kSilentFrame[2] = {0.0f, 0.0f};

}  // namespace

// One slot of the table; `used` false marks it free. While rampLeft is 0, gain equals goal; above
// 0, gain moves by rampStep per output frame. Pausing and Stopping voices still sound until their
// ramp runs out.
struct AudioMixer::Voice {
  enum class Phase : uint8_t { Playing, Pausing, Paused, Stopping };
  bool used = false;
  int id = 0;  // 0 for a fading tail
  MixClip clip;
  const float* data = nullptr;  // decoded samples, null for a stream
  int64_t streamStart = 0;      // the stream frames held in clip.streamBuffer
  int streamFrames = 0;
  uint64_t pos = 0;
  // Clip frames per output frame, in the same fixed point as pos.
  uint64_t step = kUnit;
  float volume = 1.0f;
  bool loop = false;
  Phase phase = Phase::Playing;
  float gain = 0.0f;
  float goal = 0.0f;
  float rampStep = 0.0f;
  int rampLeft = 0;
};

// The ramp is at least one frame, since SetGoal divides by it; 48000 Hz gives 240 frames. The
// voice table keeps this size, so pointers from Find and FreeVoice stay valid.
AudioMixer::AudioMixer(int rate)
    : rate_(std::max(1, rate)), ramp_(std::max(1, int(std::lround(rate_ * kRampSeconds)))), voices_(kMaxVoices) {}

// Defined here because destroying the voice table needs the full Voice type, which the header only
// declares.
AudioMixer::~AudioMixer() = default;

// Steps and ramps of voices already started are not recomputed, which is why this must come before
// any command.
void AudioMixer::SetRate(int rate) {
  rate_ = std::max(1, rate);
  ramp_ = std::max(1, int(std::lround(rate_ * kRampSeconds)));
}

AudioMixer::Voice* AudioMixer::Find(int id) {
  for (Voice& v : voices_)
    if (v.used && v.id == id) return &v;
  return nullptr;
}

// Null when all voices are taken; paused voices and fading tails count as taken.
AudioMixer::Voice* AudioMixer::FreeVoice() {
  for (Voice& v : voices_)
    if (!v.used) return &v;
  return nullptr;
}

void AudioMixer::Retire(MixClip&& clip) {
  // An empty clip, such as one left by a move, takes up no queue slot.
  if (!clip.samples && !clip.stream && clip.streamBuffer.empty()) return;
  // The last owner frees on the thread that drains the retired clips; a full queue frees here.
  if (retired_ && retired_->TryPush(std::move(clip))) return;
  // Moving into a local empties the caller's clip and frees its contents on return.
  MixClip gone = std::move(clip);
}

void AudioMixer::Release(Voice& v) {
  Retire(std::move(v.clip));
  v = Voice{};
}

// Starts a full-length ramp from the present gain, even in the middle of another, so the level
// does not jump. From 0 to 1 with 240 ramp frames, each frame adds 1/240. With no distance to
// cover the phase change completes at once, and a Stopping voice is already free on return.
void AudioMixer::SetGoal(Voice& v, float goal) {
  v.goal = goal;
  if (v.gain == goal) {
    v.rampLeft = 0;
    EndRamp(v);
    return;
  }
  v.rampLeft = ramp_;
  v.rampStep = (goal - v.gain) / float(ramp_);
}

void AudioMixer::EndRamp(Voice& v) {
  // Snapping to the goal removes the rounding left by repeated additions; the exact gain
  // comparisons in SetGoal and Apply depend on it.
  v.gain = v.goal;
  if (v.phase == Voice::Phase::Pausing) v.phase = Voice::Phase::Paused;
  if (v.phase == Voice::Phase::Stopping) Release(v);
}

void AudioMixer::Start(Voice& v, AudioCommand& c) {
  v.used = true;
  v.id = c.id;
  Retire(std::move(v.clip));  // a voice replayed at gain 0 still holds its clip
  v.clip = std::move(c.clip);
  v.data = v.clip.stream ? nullptr : v.clip.samples ? v.clip.samples->data() : nullptr;
  // A clip with neither samples nor stream gets length 0, and RenderVoice then releases the voice
  // instead of reading a null pointer.
  if (!v.data && !v.clip.stream) v.clip.frames = 0;
  v.streamStart = 0;
  v.streamFrames = 0;
  v.clip.channels = std::max(1, v.clip.channels);
  // A 44100 Hz clip at 48000 Hz output steps 0.91875 frames at a time; equal rates give exactly
  // kUnit, which lets RenderVoice choose MixDirect.
  v.step = (uint64_t(std::max(1, v.clip.frequency)) << 32) / uint64_t(rate_);
  v.pos = uint64_t(std::clamp<int64_t>(c.frame, 0, v.clip.frames)) << 32;
  v.volume = c.volume;
  v.loop = c.loop;
  v.gain = 0.0f;
  // Set before SetGoal, which may call EndRamp, and that acts on the phase.
  v.phase = c.paused ? Voice::Phase::Paused : Voice::Phase::Playing;
  if (c.paused) {
    v.goal = 0.0f;
    v.rampLeft = 0;
  } else {
    SetGoal(v, v.volume);
  }
}

void AudioMixer::Apply(AudioCommand& c) {
  using Kind = AudioCommand::Kind;
  Voice* v = c.kind == Kind::Play || c.kind == Kind::Stop || c.kind == Kind::Pause || c.kind == Kind::Resume ||
                     c.kind == Kind::Volume || c.kind == Kind::Loop
                 ? Find(c.id)
                 : nullptr;
  switch (c.kind) {
    case Kind::Play: {
      if (v && v->gain != 0.0f) {
        // What sounds fades out on a spare voice while the new start fades in.
        if (Voice* tail = FreeVoice()) {
          *tail = std::move(*v);
          // Commands carrying the source's id now reach the new voice and not the tail.
          tail->id = 0;
          tail->phase = Voice::Phase::Stopping;
          SetGoal(*tail, 0.0f);
        }
        Release(*v);  // with no spare voice, the old clip is freed off the audio thread too
      }
      if (!v) v = FreeVoice();
      if (!v) {
        ++dropped_;
        Retire(std::move(c.clip));
        return;
      }
      Start(*v, c);
      return;
    }
    case Kind::Stop:
      if (!v) return;
      // A paused or muted voice has gain 0, so SetGoal releases it immediately; others are
      // released when the fade ends.
      v->phase = Voice::Phase::Stopping;
      SetGoal(*v, 0.0f);
      return;
    case Kind::Pause:
      if (!v || v->phase != Voice::Phase::Playing) return;
      v->phase = Voice::Phase::Pausing;
      SetGoal(*v, 0.0f);
      return;
    case Kind::Resume:
      // Resuming during a pause fade turns the ramp around from its present gain. A Stopping voice
      // cannot be resumed.
      if (!v || (v->phase != Voice::Phase::Paused && v->phase != Voice::Phase::Pausing)) return;
      v->phase = Voice::Phase::Playing;
      SetGoal(*v, v->volume);
      return;
    case Kind::Volume:
      if (!v) return;
      v->volume = c.volume;
      // In other phases the volume is just stored, so a paused voice stays silent and takes the
      // new level on Resume.
      if (v->phase == Voice::Phase::Playing) SetGoal(*v, c.volume);
      return;
    case Kind::Loop:
      if (v) v->loop = c.loop;
      return;
    default: return;
  }
}

void AudioMixer::Render(float* out, int frames) {
  // Voices add to the block, so it must start at zero; a voice that ends early leaves silence
  // behind it.
  std::memset(out, 0, sizeof(float) * 2 * size_t(std::max(0, frames)));
  for (Voice& v : voices_)
    if (v.used) RenderVoice(v, out, frames);
}

// Works in pieces so that the gain within one is either constant or a single ramp. With 240 ramp
// frames left in a 512-frame block, the pieces are 240 and 272 frames; if the voice was pausing,
// the second is skipped and stays silent.
void AudioMixer::RenderVoice(Voice& v, float* out, int frames) {
  int i = 0;
  while (i < frames && v.used && v.phase != Voice::Phase::Paused) {
    if (v.clip.frames <= 0) {
      Release(v);
      return;
    }
    int segment = frames - i;
    if (v.rampLeft > 0) segment = std::min(segment, v.rampLeft);
    const int done = v.data && v.step == kUnit ? MixDirect(v, out + 2 * i, segment) : MixResampled(v, out + 2 * i, segment);
    if (v.rampLeft > 0) {
      v.rampLeft -= done;
      if (v.rampLeft == 0) EndRamp(v);
      // EndRamp may have released the voice, which resets its position and clip.
      if (!v.used) return;
    }
    i += done;
    if (int64_t(v.pos >> 32) >= v.clip.frames) {
      // Subtracting the length keeps the fraction: position 100.25 in a 100-frame loop becomes
      // 0.25, so the loop does not drift.
      if (v.loop) v.pos -= uint64_t(v.clip.frames) << 32;
      else Release(v);  // the clip's own end
    }
  }
}

// A decoded clip at the output rate: whole runs of samples, no interpolation.
int AudioMixer::MixDirect(Voice& v, float* out, int frames) {
  // The fraction is zero here, because Start sets a whole frame and every step on this path is a
  // whole frame.
  const int64_t at = int64_t(v.pos >> 32);
  const int n = int(std::min<int64_t>(frames, v.clip.frames - at));
  if (n <= 0) return 0;
  const int channels = v.clip.channels;
  const float* src = v.data + size_t(at) * size_t(channels);
  float g = v.gain;
  const bool ramping = v.rampLeft > 0;
  const float dg = v.rampStep;
  if (channels == 1) {
    if (ramping) {
      for (int k = 0; k < n; ++k) {
        // Stepping before use puts the ramp's last frame at the goal, so the next piece continues
        // from it.
        g += dg;
        out[2 * k] += g * src[k];
        out[2 * k + 1] += g * src[k];
      }
    } else {
      for (int k = 0; k < n; ++k) {
        out[2 * k] += g * src[k];
        out[2 * k + 1] += g * src[k];
      }
    }
  } else if (channels == 2) {
    if (ramping) {
      for (int k = 0; k < n; ++k) {
        g += dg;
        out[2 * k] += g * src[2 * k];
        out[2 * k + 1] += g * src[2 * k + 1];
      }
    } else {
      // Clip and output are both interleaved stereo, so one flat loop covers both channels.
      for (int k = 0; k < 2 * n; ++k) out[k] += g * src[k];
    }
  } else {
    for (int k = 0; k < n; ++k) {
      if (ramping) g += dg;
      out[2 * k] += g * src[size_t(k) * size_t(channels)];
      out[2 * k + 1] += g * src[size_t(k) * size_t(channels) + 1];
    }
  }
  v.gain = g;
  v.pos += uint64_t(n) << 32;
  return n;
}

// One frame of a streamed clip, decoding forward (or seeking) when it is not in the buffer.
const float* AudioMixer::StreamFrame(Voice& v, int64_t frame) {
  const int channels = v.clip.channels;
  const int capacity = int(v.clip.streamBuffer.size() / size_t(channels));
  // Refilling needs room for the frame kept plus at least one new one.
  if (capacity < 2) return kSilentFrame;
  float* buffer = v.clip.streamBuffer.data();
  // A frame behind the buffer, or more than one buffer length past its end, is reached by seeking;
  // a nearer one by decoding on. A new voice starts with streamStart 0 and no frames, so a start
  // near the beginning relies on the decoder standing at frame 0.
  if (frame < v.streamStart || frame > v.streamStart + v.streamFrames + capacity) {
    if (!v.clip.stream->Seek(frame)) return kSilentFrame;
    v.streamStart = frame;
    v.streamFrames = v.clip.stream->Read(buffer, capacity);
  }
  while (frame >= v.streamStart + v.streamFrames) {
    // Keep the last frame (the one an interpolation may still need) and decode on after it.
    if (v.streamFrames > 0) {
      // With frames 0 to 4095 held and 4096 wanted, frame 4095 moves to the front and the buffer
      // then begins at 4095.
      std::memmove(buffer, buffer + size_t(v.streamFrames - 1) * size_t(channels), sizeof(float) * size_t(channels));
      v.streamStart += v.streamFrames - 1;
      v.streamFrames = 1;
    }
    const int got = v.clip.stream->Read(buffer + size_t(v.streamFrames) * size_t(channels), capacity - v.streamFrames);
    if (got <= 0) return kSilentFrame;  // the decoder ended before its announced length
    v.streamFrames += got;
  }
  return buffer + size_t(frame - v.streamStart) * size_t(channels);
}

// Any clip at any rate: linear interpolation between neighbouring frames; a loop interpolates
// across its join, a clip's last frame is held.
int AudioMixer::MixResampled(Voice& v, float* out, int frames) {
  const int channels = v.clip.channels;
  const int64_t length = v.clip.frames;
  // A mono clip reads its one channel for both sides.
  const int right = channels > 1 ? 1 : 0;
  float g = v.gain;
  const bool ramping = v.rampLeft > 0;
  int k = 0;
  for (; k < frames; ++k) {
    int64_t at = int64_t(v.pos >> 32);
    if (at >= length) {
      if (!v.loop) break;
      v.pos -= uint64_t(length) << 32;
      at -= length;
    }
    int64_t next = at + 1;
    // A looping clip in memory blends its last frame into frame 0: at 99.5 of 100 frames, half of
    // each. A streamed clip holds its last frame, since fetching frame 0 here would move the
    // decoder away from `at`.
    if (next >= length) next = v.loop && v.data ? 0 : at;
    const float* a;
    const float* b;
    if (v.data) {
      a = v.data + size_t(at) * size_t(channels);
      b = v.data + size_t(next) * size_t(channels);
    } else {
      // The next frame first: reading it may move the buffer past the current one.
      const float* nb = StreamFrame(v, next);
      // Copied out because the next StreamFrame call may overwrite the buffer `nb` points into.
      const float bl = nb[0], br = nb[right];
      a = StreamFrame(v, at);
      const float t = float(v.pos & 0xFFFFFFFFu) * kFracScale;
      const float l = a[0] + (bl - a[0]) * t;
      const float r = a[right] + (br - a[right]) * t;
      if (ramping) g += v.rampStep;
      out[2 * k] += g * l;
      out[2 * k + 1] += g * r;
      v.pos += v.step;
      continue;
    }
    const float t = float(v.pos & 0xFFFFFFFFu) * kFracScale;
    if (ramping) g += v.rampStep;
    out[2 * k] += g * (a[0] + (b[0] - a[0]) * t);
    out[2 * k + 1] += g * (a[right] + (b[right] - a[right]) * t);
    v.pos += v.step;
  }
  v.gain = g;
  return k == 0 && frames > 0 ? 0 : k;
}

}  // namespace engine
