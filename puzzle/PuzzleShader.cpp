#include "puzzle/PuzzleShader.h"

#include <string>

#include "engine/asset/Shader.h"

namespace vantaro {

// The engine's standard vertex stage: it passes the image coordinate and the vertex colour (the
// graphic's colour and its canvas group's alpha).
const char* const kPuzzlePieceVertexSource = "";

const char* const kPuzzlePieceFragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _Alpha;
uniform vec4 _Tiling;
uniform vec4 _Offset;
uniform vec4 _Color;
in vec2 uv;
in vec4 color;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, uv * _Tiling.xy + _Offset.xy) * _Color * color;
  c.a *= texture(_Alpha, uv).a;
  fragColor = c;
}
)";

void RegisterPuzzleShader() {
  engine::ShaderRegistry::Register(std::string(kPuzzlePieceShader),
                                   {{kPuzzlePieceVertexSource, kPuzzlePieceFragmentSource, engine::BlendMode::Alpha}},
                                   3000);
}

}  // namespace vantaro
