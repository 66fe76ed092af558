#pragma once
// The piece shader: the picture sampled at the image coordinate scaled by "_Tiling" and shifted by
// "_Offset" (size and position of the piece's rectangle, as the first two components of 4-vectors),
// with its alpha taken from the outline texture "_Alpha" over the whole image.
#include <string_view>

namespace vantaro {

inline constexpr std::string_view kPuzzlePieceShader = "Vantaro/PuzzlePiece";

// The GLSL ES 3.00 program (an empty vertex source is the standard vertex stage).
extern const char* const kPuzzlePieceVertexSource;
extern const char* const kPuzzlePieceFragmentSource;

// Registers the shader under kPuzzlePieceShader (again after an engine shutdown is harmless).
void RegisterPuzzleShader();

}  // namespace vantaro
