#pragma once
// Shaders: GLSL ES 3.00 programs registered by name, pass by pass, drawn by Graphics::Blit and
// the renderer. A Shader object names one; materials refer to their shader by name.
//
//   ShaderRegistry::Register("Hidden/Invert", {{.fragment = R"(#version 300 es
//       precision mediump float;
//       uniform sampler2D _MainTex;
//       in vec2 uv;
//       out vec4 fragColor;
//       void main() { vec4 c = texture(_MainTex, uv); fragColor = vec4(1.0 - c.rgb, c.a); })"}});
//
// Vertex inputs are `_Vertex` (vec4 position), `_UV` (vec2) and `_VertexColor` (vec4); the
// standard vertex stage (used when a pass gives none) passes `uv` (transformed by
// `_MainTex_ST`) and `color` on, with `_MVP` as the transform. Uniforms bind to material
// properties of the same name: sampler2D to textures, float and int to floats, vec2/vec3/vec4 to
// vectors and colours, `<texture>_ST` to a texture's scale and offset, `<texture>_TexelSize` to
// (1/width, 1/height, width, height). "_Color" reads white while the material has none.
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

// How a pass combines its output with the target.
enum class BlendMode {
  Off,            // replaces
  Alpha,          // src * a + dst * (1 - a), alpha accumulated as coverage
  Premultiplied,  // src + dst * (1 - a)
  Multiply,       // src * dst
  Additive,       // src + dst
};

struct ShaderPass {
  std::string vertex{};  // empty: the standard vertex stage
  std::string fragment;
  BlendMode blend = BlendMode::Off;
};

struct ShaderProgram {
  std::vector<ShaderPass> passes;
  int passCount = 1;
  int renderQueue = 2000;
  // Counts registrations, so compiled programs of a replaced shader are recompiled.
  uint64_t version = 0;
};

class ShaderRegistry {
 public:
  // Registers (or replaces) the shader of that name. Sources compile on first use; an error
  // there is logged with the driver's message and the pass draws nothing.
  static void Register(std::string name, std::vector<ShaderPass> passes, int renderQueue = 2000);
  static void Unregister(std::string_view name);
  // Null when no shader of that name is registered.
  static const ShaderProgram* Find(std::string_view name);

  // The standard vertex stage, for passes that write their own but keep its interface.
  static const std::string& standardVertex();
};

// A registered shader as an engine object (one per name, made on first Find).
class Shader final : public Object {
 public:
  explicit Shader(std::string name);

  // Null when no shader of that name is registered.
  static Shader* Find(std::string_view name);

  int passCount() const;
  int renderQueue() const;
};

}  // namespace engine
