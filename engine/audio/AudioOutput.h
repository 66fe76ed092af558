#pragma once
// AudioOutput: where the mix goes. At most one output is open at a time:
//   - the SDL2 audio device (the window's runs): its callback thread drains the change queue and
//     mixes each block it asks for (512 frames, about 11 ms at 48 kHz);
//   - a recording: a worker thread mixes and writes a 16-bit stereo WAV file, advanced by the
//     frame clock of the current Engine (at the start of each frame, up to that frame's
//     unscaledTime), so a run on the manual clock records the same mix every time;
//   - none (headless): sources keep their play state and nothing is mixed.
// The main thread hands every change (play, stop, pause, volume, loop, seek) to the mixer through
// a single-producer single-consumer queue; the audio path never takes a lock.
#include <optional>
#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kDeviceBlock = 512;

  // Opens the default audio device. When there is none, or it fails, logs one warning ("audio:
  // no sound device (...); running silent") and returns false; the app runs on silent.
  static bool OpenDevice();
  // Starts recording the mix to `path` from the current frame time on. False with `error` when
  // the file cannot be created, no Engine runs, or an output is already open.
  static bool StartRecording(const std::string& path, std::string& error);
  // Stops the device or finishes the recording (the mix up to the current frame time is written
  // and the file completed). Returns the recording's write error, if there was one.
  static std::optional<std::string> Close();

  static bool isOpen();
  static bool isRecording();

  // Main thread: hands a change to the mixer; dropped when no output is open.
  static void Post(AudioCommand&& command);
};

}  // namespace engine
