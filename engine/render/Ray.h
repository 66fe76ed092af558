#pragma once
// Ray: an origin and a direction of length one (a zero direction stays zero).
#include <string>

#include "engine/math/Vector3.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();

  Ray() = default;
  Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(direction.normalized()) {}

  void SetDirection(const Vector3& d) { direction = d.normalized(); }
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
  std::string ToString() const;
};

}  // namespace engine
