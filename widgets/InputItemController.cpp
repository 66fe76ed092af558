/*
 * Switches one box's cursor object on or off and replaces its digit text, skipping whichever
 * reference is unset.
 */
#include "widgets/InputItemController.h"

#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace vantaro {


void InputItemController::DeclareFields(engine::FieldList<InputItemController>& f) {
  f("cursor", &InputItemController::cursor)("tex_num", &InputItemController::tex_num);
}

void InputItemController::SetSelect(bool isShow) {
  if (engine::GameObject* c = cursor.get()) c->SetActive(isShow);
}

// An empty string is not a missing one: it is written and blanks the box.
void InputItemController::SetNumber(const std::optional<std::string>& sNum) {
  if (!sNum) return;
  if (engine::Text* t = tex_num.get()) t->text = *sNum;
}

}  // namespace vantaro
