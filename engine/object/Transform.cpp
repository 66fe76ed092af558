/*
 * Stores position, rotation and scale relative to the parent and works out world values by going
 * up the parent chain on each read; world setters convert back to local values. A moved parent
 * thus carries its subtree along with no update pass. Re-parenting has a fixed order: SetParent
 * checks the request, Relink changes links and scene membership, the active state is refreshed,
 * then the hierarchy callbacks run. Siblings are ordered by the parent's child list, or by the
 * scene's root list when there is no parent.
 */
#include "engine/object/Transform.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/HierarchyVersion.h"
#include "engine/object/Registry.h"

namespace engine {

namespace {

// A zero divisor gives 0 instead of infinity: (6, 4, 2) by (2, 0, 1) is (3, 0, 2). Inverse
// transforms therefore lose an axis that is scaled to zero.
Vector3 DivideScale(const Vector3& a, const Vector3& b) {
  auto div = [](float x, float y) { return y != 0.0f ? x / y : 0.0f; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

void NotifyParentChanged(Transform* t) {
  for (Component* c : t->gameObject()->components()) c->OnTransformParentChanged();
  for (Transform* child : t->children()) NotifyParentChanged(child);
}

void NotifyChildrenChanged(Transform* t) {
  if (t == nullptr || t->destroying()) return;
  for (Component* c : t->gameObject()->components()) c->OnTransformChildrenChanged();
}

}  // namespace

Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }

void Transform::SetLocalEulerAngles(const Vector3& degrees) { localRotation_ = Quaternion::Euler(degrees); }

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const Vector3& position) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const Quaternion& rotation) {
  // Undoes the parent's turn on the left, so that rotation(), which is parent times local, gives
  // back the requested value.
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }

void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

// Multiplies axis by axis and ignores rotation, so it is only approximate when a turned child sits
// under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
Vector3 Transform::right() const { return rotation() * Vector3::right(); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }

void Transform::SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// Scales, rotates, then moves, and hands the result to the parent. With scale 2, no rotation and
// local position (1, 0, 0), the point (3, 0, 0) becomes (7, 0, 0) in parent space.
Vector3 Transform::TransformPoint(const Vector3& point) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, point);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, starting from the root: with the numbers of its example,
// (7 - 1) / 2 gives 3 again.
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(point) : point;
  return DivideScale(Quaternion::Inverse(localRotation_) * (p - localPosition_), localScale_);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const { return rotation() * direction; }

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
  return Quaternion::Inverse(rotation()) * direction;
}

// Applies scale and rotation but no position; TransformDirection applies rotation only and so
// keeps the length.
Vector3 Transform::TransformVector(const Vector3& vector) const {
  Vector3 v = localRotation_ * Vector3::Scale(localScale_, vector);
  return parent_ ? parent_->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
  Vector3 v = parent_ ? parent_->InverseTransformVector(vector) : vector;
  return DivideScale(Quaternion::Inverse(localRotation_) * v, localScale_);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
  // Self turns the offset but does not scale it, so (0, 0, 2) moves two world units whatever the
  // scale.
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // A factor on the right turns about the object's own axes and needs no parent; the world case
    // puts it on the left.
    localRotation_ = localRotation_ * q;
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
  Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  if (relativeTo == Space::Self) {
    localRotation_ = localRotation_ * q;
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees) {
  Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 direction = worldPosition - position();
  if (direction.sqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || destroying()) return;
  GameObject* go = gameObject();
  if (parent != nullptr) {
    // IsChildOf counts the object itself, so this also refuses making it its own parent. A cycle
    // would leave the loops and recursion up the chain without an end.
    if (parent->IsChildOf(this)) {
      Log::Error("Cannot make '" + go->name() + "' a child of itself or of one of its own children.");
      return;
    }
    if (parent->destroying()) {
      Log::Error("Cannot set the parent of '" + go->name() + "' to '" + parent->name() +
                 "' while that object is being destroyed.");
      return;
    }
  }
  Transform* oldParent = parent_;
  Relink(parent, worldPositionStays);

  // RefreshActive runs enable and disable callbacks, which may destroy this object; the Ref tells
  // whether it can still be used afterwards.
  Ref<Transform> self(this);
  Registry::RefreshActive(go);
  if (!self) return;
  NotifyParentChanged(this);
  NotifyChildrenChanged(oldParent);
  NotifyChildrenChanged(parent);
}

void Transform::Relink(Transform* parent, bool worldPositionStays) {
  detail::HierarchyChanged();
  GameObject* go = gameObject();
  // Read before parent_ changes, since these values are computed through it.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Vector3 worldScale = lossyScale();

  Transform* oldParent = parent_;
  if (oldParent) {
    auto& siblings = oldParent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else {
    Registry::RemoveRoot(go);
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    if (go->sceneHandle_ != parent->gameObject()->sceneHandle_)
      Registry::SetSceneOfTree(go, parent->gameObject()->sceneHandle_);
  } else {
    // A detached object stays in its scene unless that scene is not loaded, as during an unload;
    // it then goes where new roots go.
    SceneRecord* scene = Registry::FindScene(go->sceneHandle_);
    if (scene == nullptr || !scene->loaded) scene = &Registry::SceneForNewRoot();
    Registry::AddRoot(go, *scene);
  }

  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    // World scale 6 under a parent of lossy scale 2 becomes local scale 3.
    localScale_ = parent ? DivideScale(worldScale, parent->lossyScale()) : worldScale;
  }
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (ancestor == nullptr) return false;
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  if (SceneRecord* scene = Registry::FindScene(gameObject()->sceneHandle_)) return scene->roots.IndexOf(gameObject());
  return 0;
}

namespace {

// False means nothing moved, which lets SetSiblingIndex skip the callback. Moving A to 2 in [A, B,
// C, D] gives [B, C, A, D]; an index past the end is clamped to the last place.
template <class T>
bool MoveInList(std::vector<T>& list, const T& item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  const int from = static_cast<int>(it - list.begin());
  const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return false;
  if (from < to) {
    std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
  } else {
    std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
  }
  return true;
}

}  // namespace

void Transform::SetSiblingIndex(int index) {
  detail::HierarchyChanged();
  if (parent_) {
    if (MoveInList(parent_->children_, this, index)) NotifyChildrenChanged(parent_);
    return;
  }
  if (SceneRecord* scene = Registry::FindScene(gameObject()->sceneHandle_)) scene->roots.Move(gameObject(), index);
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }

// Follows the path one child name at a time. Empty segments are skipped, so "arm//hand" equals
// "arm/hand" and an empty path returns this transform. The first child with a matching name is
// final: if it lacks the next segment the result is null, even when a later sibling of the same
// name has it.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  size_t start = 0;
  while (start <= path.size() && t != nullptr) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    start = end + 1;
    if (segment.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* child : t->children_) {
      if (child->gameObject()->name() == segment) {
        next = child;
        break;
      }
    }
    t = next;
  }
  return const_cast<Transform*>(t);
}

}  // namespace engine
