#pragma once
// Colours from HTML colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hexadecimal, any case)
// and the usual colour names ("red", "lightblue", "grey"/"gray", ... ignoring case).
#include <string_view>

#include "engine/math/Color.h"

namespace engine {

struct ColorUtility {
  // False (and `color` untouched) when the text is not a colour.
  static bool TryParseHtmlString(std::string_view text, Color& color);
};

}  // namespace engine
