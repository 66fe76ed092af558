#pragma once
// InputItemController: one digit box of the verification-code input: its cursor and its digit.
#include <optional>
#include <string>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class Text;
}

namespace vantaro {

class InputItemController : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "InputItemController"; }
  static void DeclareFields(engine::FieldList<InputItemController>& f);

  engine::Ref<engine::GameObject> cursor;
  engine::Ref<engine::Text> tex_num;

  void SetSelect(bool isShow);
  // A missing text leaves the box as it is.
  void SetNumber(const std::optional<std::string>& sNum);
};

}  // namespace vantaro
