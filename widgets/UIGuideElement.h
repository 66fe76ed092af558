#pragma once
// UIGuideElement: a tag the scripted tutorial reads off UI objects; no behaviour of its own.
#include <string>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"

namespace vantaro {

class UIGuideElement : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "UIGuideElement"; }
  static void DeclareFields(engine::FieldList<UIGuideElement>& f);

  int guideId = 0;
  int elementType = 0;
  std::string elementParam;
};

}  // namespace vantaro
