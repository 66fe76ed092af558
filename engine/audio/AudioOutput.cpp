/*
 * Owns the single open output and carries commands from the main thread to the thread that mixes.
 * Post puts commands in the queue of g_output; the device callback drains it before each block,
 * while RecorderLoop applies changes as they come and mixes just when an Advance tells it how far.
 * AdvanceRecording runs as a frame hook, freeing retired clips and, for a recording, posting that
 * Advance. Close must stop the mixing thread before it touches the file sizes or destroys the
 * state.
 */
#include "engine/audio/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SpscQueue.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"

#ifdef VANTARO_HAS_SDL2
#include <SDL.h>
#endif

namespace engine {
namespace {

constexpr size_t kQueueSize = 4096;
constexpr int kRecordBlock = 1024;

// Writes the low byte first on any host, as WAV requires: 48000 (0xBB80) becomes 80 BB 00 00.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// State shared by the main thread and the mixing thread. The main thread pushes to `queue` and
// pops from `retired`, the mixing thread does the reverse. Once mixing runs, only that thread may
// apply commands or render.
struct OutputState {
  explicit OutputState(int rate) : mixer(rate) { mixer.SetRetiredQueue(&retired); }
  ~OutputState();
  SpscQueue<AudioCommand, kQueueSize> queue;
  RetiredClips retired;  // declared before the mixer, so it outlives it
  AudioMixer mixer;
  bool recording = false;

  // The recording: its file and worker, fed by the frame hook.
  std::string path;
  std::FILE* file = nullptr;
  std::thread worker;
  uint64_t dataBytes = 0;   // written by the worker, read after it is joined
  bool writeFailed = false; // likewise
  Engine* engine = nullptr;
  int hook = -1;  // the frame hook: frees retired clips, and advances a recording
  // The clock reading that counts as output frame 0 of the recording.
  double origin = 0.0;
  // Output frames requested so far, kept by the main thread.
  int64_t posted = 0;

  // The device.
  uint32_t device = 0;
  // A copy of the mixer's count, so the main thread need not read the mixer while it runs.
  std::atomic<int64_t> dropped{0};
  bool warnedDrop = false;
};

std::unique_ptr<OutputState> g_output;

// An output left open at exit: the worker is stopped (the file is left as written so far).
OutputState::~OutputState() {
  // Destroying a thread that is still joinable would end the program. After Close the worker is
  // already joined and this is skipped.
  if (worker.joinable()) {
    AudioCommand finish;
    finish.kind = AudioCommand::Kind::Finish;
    while (!queue.TryPush(std::move(finish))) queue.WaitForRoom();
    worker.join();
  }
  // Comes after the join, because the worker writes to this file until it returns.
  if (file) std::fclose(file);
#ifdef VANTARO_HAS_SDL2
  if (device) SDL_CloseAudioDevice(device);  // its callback must not outlive the mixer
#endif
}

// 16-bit PCM, stereo, the mixer's rate; the two sizes are filled in when the file is finished.
bool WriteWavHeader(std::FILE* file, int rate) {
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                        1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a'};
  PutU32(header + 24, uint32_t(rate));
  // Bytes per second: two channels of two bytes make 4 bytes a frame, so 48000 Hz gives 192000.
  PutU32(header + 28, uint32_t(rate) * 4);
  return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

// The worker's loop. Changes apply at the frame where the last Advance ended, so the mix depends
// on the order of commands and not on how fast this thread runs. Finish comes through the same
// queue, so everything posted before it is handled first.
void RecorderLoop(OutputState* out) {
  std::vector<float> mix(2 * kRecordBlock);
  std::vector<int16_t> pcm(2 * kRecordBlock);
  int64_t mixed = 0;
  // The RIFF size field holds the data size plus 36 in 32 bits, which sets this limit; at 48000 Hz
  // it is reached after about 6.2 hours.
  constexpr uint64_t kWavLimit = 0xFFFFFFFFull - 36;
  for (;;) {
    AudioCommand c;
    if (!out->queue.TryPop(c)) {
      out->queue.WaitForData();
      continue;
    }
    if (c.kind == AudioCommand::Kind::Finish) return;
    if (c.kind != AudioCommand::Kind::Advance) {
      out->mixer.Apply(c);
      // Relaxed order is enough, as the count guards no other data.
      out->dropped.store(out->mixer.dropped(), std::memory_order_relaxed);
      continue;
    }
    // The target is a running total, not an increment. From 0 to 2500 the blocks are 1024, 1024
    // and 452 frames.
    while (mixed < c.frame) {
      const int n = int(std::min<int64_t>(kRecordBlock, c.frame - mixed));
      out->mixer.Render(mix.data(), n);
      // Summed voices can pass full scale; a mix value of 1.5 is clamped to 1 and stored as 32767
      // instead of overflowing the 16-bit sample.
      for (int i = 0; i < 2 * n; ++i)
        pcm[size_t(i)] = int16_t(std::lrint(std::clamp(mix[size_t(i)], -1.0f, 1.0f) * 32767.0f));
      mixed += n;
      const size_t bytes = size_t(n) * 4;
      // After a failure, mixing goes on without writing, so voices still advance and the queue
      // keeps draining; otherwise the main thread could wait forever for room.
      if (out->writeFailed) continue;
      // A block that would pass the size limit is left out and counts as a write failure, which
      // Close reports.
      if (out->dataBytes + bytes > kWavLimit || std::fwrite(pcm.data(), 1, bytes, out->file) != bytes) {
        out->writeFailed = true;
        continue;
      }
      out->dataBytes += bytes;
    }
  }
}

// Hands a command over; a full queue waits for the consumer (a recording must not lose a change).
void PushWaiting(OutputState& out, AudioCommand&& c) {
  while (!out.queue.TryPush(std::move(c))) out.queue.WaitForRoom();
}

// Main thread: the clips the mixer is done with are freed here.
void FreeRetired(OutputState& out) {
  MixClip clip;
  while (out.retired.TryPop(clip)) clip = MixClip{};
}

// With a device open this just frees retired clips. For a recording it also asks for the frames up
// to the present time, so changes posted afterwards sound from that point on.
void AdvanceRecording() {
  OutputState* out = g_output.get();
  if (!out) return;
  FreeRetired(*out);
  if (!out->recording) return;
  // Computed from the origin each time, so rounding does not add up: half a second after it, the
  // target is 24000 at 48000 Hz. The maximum keeps the target from moving back if the clock does.
  const int64_t target = std::max<int64_t>(out->posted, std::llround((Time::unscaledTime() - out->origin) * out->mixer.rate()));
  if (target == out->posted) return;
  out->posted = target;
  AudioCommand c;
  c.kind = AudioCommand::Kind::Advance;
  c.frame = target;
  PushWaiting(*out, std::move(c));
}

// Warns once per output. Post sets the same flag when it loses a change, so whichever warning
// comes first silences the other.
void WarnDropped(OutputState& out) {
  if (out.warnedDrop || out.dropped.load(std::memory_order_relaxed) == 0) return;
  out.warnedDrop = true;
  Log::Warning("audio: more than " + std::to_string(AudioMixer::kMaxVoices) + " sounds at once; the newest were not played");
}

#ifdef VANTARO_HAS_SDL2
// Runs on SDL's audio thread. Pending changes are applied before mixing, so they take effect at
// the start of this block; 4096 bytes make 512 stereo float frames.
void DeviceCallback(void* user, Uint8* stream, int bytes) {
  auto* out = static_cast<OutputState*>(user);
  AudioCommand c;
  while (out->queue.TryPop(c)) out->mixer.Apply(c);
  out->mixer.Render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
  out->dropped.store(out->mixer.dropped(), std::memory_order_relaxed);
}
#endif

}  // namespace

bool AudioOutput::OpenDevice() {
  // An open device counts as success, but a running recording is left alone and gives false.
  if (g_output) return !g_output->recording;
#ifdef VANTARO_HAS_SDL2
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceBlock;
  want.callback = &DeviceCallback;
  auto state = std::make_unique<OutputState>(kRate);
  // Stays valid when the unique_ptr is moved into g_output, since the state object itself does not
  // move.
  want.userdata = state.get();
  SDL_AudioSpec have{};
  // Only the frequency may differ from the request, so the callback can rely on stereo float
  // samples.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The rate may differ from what was asked; the device starts paused, so the mixer can still
  // be set to its rate before the first callback.
  state->mixer.SetRate(have.freq);
  state->device = device;
  // Without an engine no hook drains the retired clips: they collect until Close, and once that
  // queue is full the mixer frees them on its own thread.
  if (Engine* engine = Engine::Current()) {
    state->engine = engine;
    state->hook = engine->AddFrameHook(FramePhase::Input, &AdvanceRecording);
  }
  // Installed before PostAll, because Post discards commands while g_output is null.
  g_output = std::move(state);
  AudioSource::PostAll();
  // Started last, so the first callback finds commands already queued.
  SDL_PauseAudioDevice(g_output->device, 0);
  Log::Info("audio: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " device, " +
            std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + " frames a block");
  return true;
#else
  Log::Warning("audio: no sound device (this build has no SDL2); running silent");
  return false;
#endif
}

// The checks and the header write come before any state is built, so a failed call leaves no
// output open.
bool AudioOutput::StartRecording(const std::string& path, std::string& error) {
  if (g_output) {
    error = g_output->recording ? "a recording is already running (" + g_output->path + ")" : "the sound device is open";
    return false;
  }
  Engine* engine = Engine::Current();
  if (!engine) {
    error = "recording needs a running engine";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  if (!WriteWavHeader(file, kRate)) {
    std::fclose(file);
    error = "cannot write " + path;
    return false;
  }
  auto state = std::make_unique<OutputState>(kRate);
  state->recording = true;
  state->path = path;
  state->file = file;
  state->engine = engine;
  state->origin = Time::unscaledTime();
  state->hook = engine->AddFrameHook(FramePhase::Input, &AdvanceRecording);
  OutputState* raw = state.get();
  g_output = std::move(state);
  // The worker must run before PostAll, since a recording's Post waits for room when the queue is
  // full and needs a consumer to make it.
  raw->worker = std::thread(&RecorderLoop, raw);
  AudioSource::PostAll();
  return true;
}

// Returns nullopt both on success and when nothing was open. For a recording the order matters:
// post the last Advance, then Finish, then join, and only then read the worker's byte count and
// failure flag.
std::optional<std::string> AudioOutput::Close() {
  if (!g_output) return std::nullopt;
  std::optional<std::string> failure;
  OutputState& out = *g_output;
  if (out.recording) {
    AdvanceRecording();
    AudioCommand finish;
    finish.kind = AudioCommand::Kind::Finish;
    PushWaiting(out, std::move(finish));
    out.worker.join();
    bool ok = !out.writeFailed;
    uint8_t size[4];
    // The RIFF size at offset 4 covers the data and 36 header bytes; the data size at offset 40
    // covers the samples alone. One second at 48000 Hz gives 192036 and 192000.
    PutU32(size, uint32_t(out.dataBytes + 36));
    ok = ok && std::fseek(out.file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, out.file) == 4;
    PutU32(size, uint32_t(out.dataBytes));
    ok = ok && std::fseek(out.file, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, out.file) == 4;
    // Closing comes first in the expression so that it happens even after an earlier failure; its
    // result counts because buffered data may be written only now.
    ok = std::fclose(out.file) == 0 && ok;
    // Cleared so the destructor does not close the file again.
    out.file = nullptr;
    if (!ok) failure = "the sound recording " + out.path + " could not be written completely";
  } else {
#ifdef VANTARO_HAS_SDL2
    SDL_CloseAudioDevice(out.device);  // waits for a running callback
    out.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
  }
  // The hook is removed only if its engine is still the current one, so a pointer to an engine
  // that may be gone is not followed.
  if (out.engine && out.engine == Engine::Current()) out.engine->RemoveFrameHook(out.hook);
  // Mixing has stopped, so no more clips can arrive; those still held by voices are freed by the
  // reset that follows.
  FreeRetired(out);
  g_output.reset();
  return failure;
}

bool AudioOutput::isOpen() { return g_output != nullptr; }
bool AudioOutput::isRecording() { return g_output && g_output->recording; }

// Must be called on the main thread, since the queue allows one producer and AdvanceRecording
// pushes there too. A recording waits as long as it takes, while a device gets a time limit.
void AudioOutput::Post(AudioCommand&& command) {
  OutputState* out = g_output.get();
  if (!out) return;
  if (out->recording) {
    PushWaiting(*out, std::move(command));
    WarnDropped(*out);
    return;
  }
  // The device's callback drains the queue every block; if it has stopped calling, the change is
  // dropped after a short wait rather than stalling the frame.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(100);
  // Retrying relies on a failed TryPush leaving the command untouched.
  while (!out->queue.TryPush(std::move(command))) {
    if (Clock::now() > deadline) {
      if (!out->warnedDrop) Log::Warning("audio: the sound device stopped taking changes; a sound change was lost");
      out->warnedDrop = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  WarnDropped(*out);
}

}  // namespace engine
