#pragma once
// VcCodeController: a six-digit verification-code input. A hidden input field takes the typing;
// the boxes show one digit each, the current box shows its cursor, anything but digits is
// refused, and 0.2 s after the last digit the complete code goes to the callback.
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "script/Callback.h"

namespace engine {
class InputField;
}

namespace vantaro {

class InputItemController;

class VcCodeController : public engine::MonoBehaviour {
 public:
  static constexpr int kCodeLength = 6;
  static constexpr double kReportDelay = 0.2;

  std::string typeName() const override { return "VcCodeController"; }
  static void DeclareFields(engine::FieldList<VcCodeController>& f);

  engine::Ref<engine::InputField> inputField;
  std::vector<engine::Ref<InputItemController>> numItemList;
  std::string code;
  std::vector<char> temp;
  script::Callback<void(std::string)> callBack;
  int curCount = 0;
  int lastCount = 0;

  void Init(script::Callback<void(std::string)> _callBack) { callBack = std::move(_callBack); }
  // A change of the input's text.
  void OnValueChanged(const std::string& s);

  void Start() override;

 private:
  InputItemController* Box(int index) const;
};

}  // namespace vantaro
