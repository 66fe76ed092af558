#pragma once
// CanvasGroup: opacity and input switches for a whole subtree. Hits on graphics below a group
// whose blocksRaycasts is off pass through to what lies behind; interactable off makes the
// controls below it ignore input. Groups multiply with the groups above them unless
// ignoreParentGroups is set.
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

class GameObject;

class CanvasGroup : public MonoBehaviour {
 public:
  std::string typeName() const override { return "CanvasGroup"; }
  static void DeclareFields(FieldList<CanvasGroup>& f);

  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Whether the enabled groups on `object` and above it let a ray hit it / let it take input.
  static bool BlocksRaycastsAt(const GameObject* object);
  static bool InteractableAt(const GameObject* object);
};

}  // namespace engine
