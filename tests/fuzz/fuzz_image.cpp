// Picture and sound decoding on arbitrary bytes: Texture2D::LoadImage (PNG, JPEG) and
// AudioClip::FromBytes (WAV, Ogg Vorbis, MP3) must fail cleanly, never read outside the input or crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/AudioClip.h"
#include "engine/asset/ImageCodec.h"
#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::Log::SetTerminal(false);
    engine::image::SetMaxDimension(4096);  // keeps single allocations under the fuzzer's limit
    return true;
  }();
  (void)ready;

  auto* texture = engine::New<engine::Texture2D>(1, 1);
  if (texture->LoadImage(data, size)) {
    // A decoded picture must be whole: every pixel readable, and encodable again.
    volatile uint32_t sum = 0;
    for (const engine::Color32& c : texture->GetPixels32()) sum = sum + c.r + c.a;
    if (texture->width() <= 256 && texture->height() <= 256) (void)texture->EncodeToPNG();
  }
  engine::Object::DestroyImmediate(texture);

  std::string error;
  if (engine::AudioClip* clip = engine::AudioClip::FromBytes("fuzz", std::vector<uint8_t>(data, data + size), error)) {
    // A streamed clip decodes as it is read.
    std::vector<float> part(4096);
    (void)clip->GetData(part, 0);
    engine::Object::DestroyImmediate(clip);
  }
  return 0;
}
