#pragma once
// RectMask2D: clips the graphics below it to its rectangle (as seen on the screen), the mask of
// scroll views. Masks below masks clip to the overlap.
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

class RectMask2D : public MonoBehaviour {
 public:
  std::string typeName() const override { return "RectMask2D"; }
  static void DeclareFields(FieldList<RectMask2D>&) {}
};

}  // namespace engine
