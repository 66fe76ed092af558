#pragma once
// Transform: position, rotation and scale of a GameObject, relative to its parent, and the
// hierarchy (parent, ordered children). Every GameObject has exactly one, as its first component;
// RectTransform (ui/) derives from it and replaces it when added.
//
// Only local values are stored; world values are composed through the parent chain on request.
// lossyScale is the product of the local scales (exact without rotated non-uniform scaling).
#include <string_view>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Component.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform() = default;
  std::string typeName() const override { return "Transform"; }

  // Local values (relative to the parent).
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& position) { localPosition_ = position; }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& rotation) { localRotation_ = rotation; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& scale) { localScale_ = scale; }
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  // World values.
  Vector3 position() const;
  void SetPosition(const Vector3& position);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& rotation);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void SetForward(const Vector3& direction);

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(const Vector3& point) const;
  // Rotation only.
  Vector3 TransformDirection(const Vector3& direction) const;
  Vector3 InverseTransformDirection(const Vector3& direction) const;
  // Rotation and scale, no translation.
  Vector3 TransformVector(const Vector3& vector) const;
  Vector3 InverseTransformVector(const Vector3& vector) const;

  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // With worldPositionStays the world position, rotation and scale are kept (local values are
  // recomputed); otherwise the local values are kept. A parent in another scene moves the object
  // (and its children) into that scene; null makes it a root of its current scene. Making an
  // object its own ancestor is refused with an error line.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  // Null when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  void DetachChildren();

  // Index among the parent's children (or among the scene's roots for a root object).
  int GetSiblingIndex() const;
  // Clamped to the valid range.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();

  // The descendant at a relative path "a/b/c": each segment names a direct child (the first of that
  // name). Null when there is none; the empty path gives this transform. Inactive objects count.
  Transform* Find(std::string_view path) const;

 protected:
  // Moves this object under `parent` (the checks are done; nobody is told yet) and keeps the
  // world or the local values. Transforms whose placement is not their local position alone
  // override it to keep what defines them across the move.
  virtual void Relink(Transform* parent, bool worldPositionStays);

 private:
  friend class GameObject;
  friend class Registry;

  Vector3 localPosition_ = Vector3::zero();
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
