/*
 * Answers permission queries from the configuration on each call and keeps a list of the requests
 * made. A request does not alter any answer: it is recorded, and the outcome is only logged.
 */
#include "engine/platformsvc/Permissions.h"

#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"

namespace engine::platformsvc {

void DesktopPermissions::RequestUserPermission(std::string_view permission) {
  {
    std::lock_guard lock(mutex_);
    requests_.emplace_back(permission);
  }
  Log::Info("Permission request " + std::string(permission) +
            (HasUserAuthorizedPermission(permission) ? ": granted" : ": denied"));
}

bool DesktopPermissions::HasUserAuthorizedPermission(std::string_view permission) {
  const json::Value& granted = DesktopConfig("permissions")["granted"];
  // A missing or non-array list grants everything, whereas an empty array denies everything.
  if (!granted.isArray()) return true;
  for (const auto& name : granted.items())
    if (name.isString() && (name.AsString() == "*" || name.AsString() == permission)) return true;
  return false;
}

std::vector<std::string> DesktopPermissions::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace engine::platformsvc
