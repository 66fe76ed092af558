#include "puzzle/PuzzleShader.h"

#include <string>

#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Shader.h"
#include "engine/asset/Texture.h"

namespace vantaro {

const char* const kPuzzlePieceVertexSource = R"(#version 300 es
in vec4 aPosition;
in vec2 aTexCoord;
uniform mat4 uMVP;
out vec2 vUV;
void main() {
  vUV = aTexCoord;
  gl_Position = uMVP * aPosition;
}
)";

const char* const kPuzzlePieceFragmentSource = R"(#version 300 es
precision mediump float;
in vec2 vUV;
uniform sampler2D _MainTex;
uniform sampler2D _Alpha;
uniform vec4 _Tiling;
uniform vec4 _Offset;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV * _Tiling.xy + _Offset.xy) * _Color;
  c.a *= texture(_Alpha, vUV).a;
  fragColor = c;
}
)";

namespace {
void Piece(const engine::Texture* source, engine::RenderTexture* target, const engine::Material& material, int) {
  const engine::Vector4 tiling = material.HasProperty("_Tiling") ? material.GetVector("_Tiling") : engine::Vector4(1, 1, 0, 0);
  const engine::Vector4 offset = material.GetVector("_Offset");
  const engine::Color tint = material.HasProperty("_Color") ? material.GetColor("_Color") : engine::Color::white();
  const engine::Texture* alpha = material.GetTexture("_Alpha");
  const int w = target->width(), h = target->height();
  for (int y = 0; y < h; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      engine::Color c = source ? source->Sample(u * tiling.x + offset.x, v * tiling.y + offset.y) : engine::Color::white();
      c = engine::Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
      if (alpha) c.a *= alpha->Sample(u, v).a;
      target->SetPixel(x, y, c);
    }
  }
}
}  // namespace

void RegisterPuzzleShader() { engine::ShaderRegistry::Register(std::string(kPuzzlePieceShader), &Piece); }

}  // namespace vantaro
