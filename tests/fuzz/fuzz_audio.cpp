// Sound clips from arbitrary bytes, as bundles and downloads hand them to the engine: WAV, Ogg
// Vorbis and MP3 (told apart by their bytes), decoded on load or opened as a stream, then read
// in blocks with a seek. The first byte picks whether the bytes go through the clip loader or
// straight to each decoder. Nothing may crash, hang, read out of bounds or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/AudioClip.h"
#include "engine/asset/AudioCodec.h"
#include "engine/log/Log.h"

namespace {

// Reads a few blocks, seeks into the middle and reads again.
void Drain(engine::AudioDecoder& decoder) {
  if (decoder.channels() < 1 || decoder.channels() > 8) std::abort();  // the decoders promise 1 to 8
  std::vector<float> block(static_cast<size_t>(decoder.channels()) * 1024);
  for (int i = 0; i < 16; ++i) {
    if (decoder.Read(block.data(), 1024) <= 0) break;
  }
  if (decoder.frames() > 0 && decoder.Seek(decoder.frames() / 2)) (void)decoder.Read(block.data(), 1024);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::Log::SetTerminal(false);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const bool direct = data[0] & 1;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data + 1, data + size);
  std::string error;
  if (direct) {
    for (engine::AudioCodecKind kind : {engine::AudioCodecKind::Vorbis, engine::AudioCodecKind::Mp3}) {
      if (auto decoder = engine::OpenDecoder(kind, bytes, error)) Drain(*decoder);
    }
    return 0;
  }
  engine::AudioClip* clip = engine::AudioClip::FromBytes("fuzz", std::vector<uint8_t>(*bytes), error);
  if (clip == nullptr) return 0;
  if (clip->streamed()) {
    if (auto stream = clip->OpenStream()) Drain(*stream);
  } else {
    std::vector<float> block(static_cast<size_t>(clip->channels()) * 256);
    (void)clip->GetData(block, clip->samples() / 2);
  }
  engine::Object::DestroyImmediate(clip);
  return 0;
}
