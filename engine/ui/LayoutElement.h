#pragma once
// LayoutElement: the sizes a layout asks of an element; -1 means not set.
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

class LayoutElement : public MonoBehaviour {
 public:
  std::string typeName() const override { return "LayoutElement"; }
  static void DeclareFields(FieldList<LayoutElement>& f);

  bool ignoreLayout = false;
  float minWidth = -1.0f;
  float minHeight = -1.0f;
  float preferredWidth = -1.0f;
  float preferredHeight = -1.0f;
  float flexibleWidth = -1.0f;
  float flexibleHeight = -1.0f;
  int layoutPriority = 1;
};

}  // namespace engine
