#include "engine/draw/TextDraw.h"

#include "engine/ui/Text.h"

namespace engine::text_draw {

void Emit(const Text&, const Rect&, const Color&, const std::function<void(const Texture*, const GlyphQuad&)>&) {}

}  // namespace engine::text_draw
