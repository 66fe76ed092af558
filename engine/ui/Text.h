#pragma once
// Text: a text in its rectangle, with font, size, style, alignment, line spacing, colour, the
// rich-text flag and how lines wrap and overflow.
#include <memory>
#include <string>

#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
 public:
  std::string typeName() const override { return "Text"; }
  static void DeclareFields(FieldList<Text>& f);

  std::string text;
  Ref<Font> font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.0f;
  bool supportRichText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  bool alignByGeometry = false;

  // The size the text wants for the layout system: its widest line unwrapped, and its height
  // wrapped at the rectangle's width.
  float preferredWidth() const;
  float preferredHeight() const;
  // The layout settings for a rectangle of `extents`, drawn in `color`.
  TextSettings layoutSettings(const Vector2& extents, const Color& color) const;

  // The last layout the renderer drew, with what it was made from; the renderer lays the text
  // out again only when one of those changed.
  struct DrawnLayout;
  mutable std::shared_ptr<DrawnLayout> drawnLayout;
};

}  // namespace engine
