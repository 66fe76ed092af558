#include "widgets/VcCodeController.h"

#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/task/Task.h"
#include "engine/ui/InputField.h"
#include "tools/Tools.h"
#include "widgets/InputItemController.h"

namespace vantaro {


namespace {

// Holds a Ref rather than a pointer because the component may be gone when the wait ends.
engine::Task ReportLater(engine::Ref<VcCodeController> self) {
  co_await engine::WaitForSeconds{VcCodeController::kReportDelay};
  VcCodeController* c = self.get();
  if (c == nullptr || !c->callBack) co_return;
  const std::string now = c->code;
  const script::Callback<void(std::string)> callback = c->callBack;
  callback(now);
}

}  // namespace

void VcCodeController::DeclareFields(engine::FieldList<VcCodeController>& f) {
  f("inputField", &VcCodeController::inputField)("numItemList", &VcCodeController::numItemList);
}

// Callers rely on null for places outside the list: with six boxes, the sixth digit asks for box
// 6, and no cursor is lit.
InputItemController* VcCodeController::Box(int index) const {
  if (index < 0 || index >= static_cast<int>(numItemList.size())) return nullptr;
  return numItemList[static_cast<size_t>(index)].get();
}

void VcCodeController::Start() {
  engine::InputField* field = inputField.get();
  if (field != nullptr) {
    field->ActivateInputField();
    // The listener captures a Ref, so a change arriving after the component is gone is ignored.
    engine::Ref<VcCodeController> self(this);
    field->onValueChanged.AddListener([self](const std::string& s) {
      if (VcCodeController* c = self.get()) c->OnValueChanged(s);
    });
    field->shouldHideMobileInput = true;
  }
  if (InputItemController* first = Box(0)) first->SetSelect(true);
}

void VcCodeController::OnValueChanged(const std::string& s) {
  if (!Tools::IsNumber(s)) {
    // Putting the accepted text back raises the change again, with a text that passes.
    if (engine::InputField* field = inputField.get()) field->SetText(code);
    return;
  }
  code = s;
  temp.assign(code.begin(), code.end());
  curCount = static_cast<int>(code.size());
  // Typing a third digit lights box 3 and clears box 2; deleting it again clears box 3 and lights
  // box 2.
  if (curCount > lastCount) {
    if (InputItemController* next = Box(curCount)) next->SetSelect(true);
    if (curCount >= 1)
      if (InputItemController* prev = Box(curCount - 1)) prev->SetSelect(false);
  } else {
    if (InputItemController* after = Box(curCount + 1)) after->SetSelect(false);
    if (InputItemController* here = Box(curCount)) here->SetSelect(true);
  }
  // Every box is rewritten, so those past the end lose digits that were deleted.
  for (int i = 0; i < static_cast<int>(numItemList.size()); ++i)
    if (InputItemController* box = Box(i)) box->SetNumber(i < curCount ? std::string(1, code[static_cast<size_t>(i)]) : std::string());
  // Updated only after the comparison above, which needs the previous count.
  lastCount = curCount;
  if (curCount == kCodeLength) StartCoroutine(ReportLater(engine::Ref<VcCodeController>(this)));
}

}  // namespace vantaro
