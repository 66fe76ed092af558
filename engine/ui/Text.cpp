#include "engine/ui/Text.h"

#include "engine/asset/Material.h"
#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Font.h"

namespace engine {

ENGINE_COMPONENT(Text);

Object* Font::CloneObject() const { return New<Font>(name(), fontSize_); }

void Text::DeclareFields(FieldList<Text>& f) {
  f.Inherit<Graphic>();
  f("text", &Text::text)("font", &Text::font)("fontSize", &Text::fontSize)("fontStyle", &Text::fontStyle)(
      "alignment", &Text::alignment)("lineSpacing", &Text::lineSpacing)("supportRichText", &Text::supportRichText)(
      "horizontalOverflow", &Text::horizontalOverflow)("verticalOverflow", &Text::verticalOverflow)(
      "resizeTextForBestFit", &Text::resizeTextForBestFit)("resizeTextMinSize", &Text::resizeTextMinSize)(
      "resizeTextMaxSize", &Text::resizeTextMaxSize)("alignByGeometry", &Text::alignByGeometry);
}

}  // namespace engine
