#pragma once
// GLSL ES 3.00 programs: compiling and linking with readable errors, and the list of active
// uniforms that material properties bind to by name.
#include <string>
#include <vector>

namespace engine::gpu {

struct Uniform {
  std::string name;  // without a trailing "[0]"
  unsigned type = 0;  // GL_FLOAT_VEC4, GL_SAMPLER_2D, ...
  int location = -1;
};

struct Program {
  unsigned id = 0;
  std::vector<Uniform> uniforms;
  int Location(std::string_view name) const;
};

// Attribute slots every vertex shader uses (layout(location = N) in the sources).
inline constexpr unsigned kPositionSlot = 0;
inline constexpr unsigned kUvSlot = 1;
inline constexpr unsigned kColorSlot = 2;

// Compiles and links; on failure `error` holds the stage and the driver's log and the id is 0.
Program Link(const std::string& vertex, const std::string& fragment, std::string& error);
void Delete(Program& program);

}  // namespace engine::gpu
