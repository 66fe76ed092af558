#pragma once
// A count of the GL objects the engine holds now (textures, framebuffers, renderbuffers, buffers,
// vertex arrays, programs): every glGen/glCreate of the engine adds, every glDelete takes off.
// Long runs compare it over time, since a GL object kept by nobody stays with the driver.
#include <cstdint>

namespace engine::gpu {

class GlObjects {
 public:
  static void Made(int count = 1);
  static void Freed(int count = 1);
  static int64_t live();
  // The context went, and every object with it.
  static void Reset();
};

}  // namespace engine::gpu
