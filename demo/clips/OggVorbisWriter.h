#pragma once
// Ogg Vorbis files of synthesised sound: the demo's clips (make_demo_clips) and the audio tests'
// files. The same samples and format give the same bytes on every run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantaro::clips {

struct OggVorbisFormat {
  int channels;
  int rate;
  float quality;  // the encoder's VBR quality, -0.1 to 1
  int serial;     // the Ogg stream's serial number
};

// `frames` frames, each channel's sample (-1 to 1) from sample(frame, channel). Throws
// std::runtime_error when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(const OggVorbisFormat& format, size_t frames,
                                     const std::function<float(size_t, int)>& sample);

}  // namespace vantaro::clips
