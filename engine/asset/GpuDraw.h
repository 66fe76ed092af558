#pragma once
// Drawing with registered shaders: the compiled program of a pass, material properties bound
// to its uniforms, textures bound with their sampling modes, blend states. Used by
// Graphics::Blit and the renderer; callers make sure the GL context exists (GlContext::Ensure).
#include <string_view>

#include "engine/asset/Shader.h"
#include "engine/gpu/Program.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

namespace engine {

class Material;
class Texture;

namespace gpu_draw {

// The linked program of pass `pass` of the named shader (compiled once per registration). Null
// for an unknown shader or pass, or when the sources do not compile (logged once).
const gpu::Program* ProgramFor(std::string_view shader, int pass);

// Binds `texture` (a 1x1 white one when null or not drawable) to texture unit `unit` with its
// filter and wrap modes.
void BindTexture(int unit, const Texture* texture);

// Sets every uniform of `program` from `material` (may be null), with "_MainTex" replaced by
// `mainTexture` when `overrideMain` is set, and `_MVP` to `mvp`.
struct Overrides {
  bool overrideMain = false;
  const Texture* mainTexture = nullptr;
  bool overrideMainST = false;
  Vector4 mainST{1, 1, 0, 0};
  Color tint{1, 1, 1, 1};  // multiplies "_Color"
};
void BindUniforms(const gpu::Program& program, const Material* material, const Matrix4x4& mvp,
                  const Overrides& overrides);

void SetBlend(BlendMode mode);

// Draws the quad covering the whole target (positions -1..1, uv 0..1, white vertex colour).
void DrawFullQuad();

}  // namespace gpu_draw
}  // namespace engine
