#pragma once
// Run-time permissions: requested by name; whether one is granted can be asked at any time.
//
// DesktopPermissions grants what the desktop configuration lists under "permissions"/"granted"
// ("*" for all; all when nothing is configured) and records every request in order.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::platformsvc {

class Permissions {
 public:
  virtual ~Permissions() = default;
  // Asks the user; returns at once (the answer is not waited for).
  virtual void RequestUserPermission(std::string_view permission) = 0;
  virtual bool HasUserAuthorizedPermission(std::string_view permission) = 0;
};

class DesktopPermissions : public Permissions {
 public:
  void RequestUserPermission(std::string_view permission) override;
  bool HasUserAuthorizedPermission(std::string_view permission) override;

  std::vector<std::string> requests() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace engine::platformsvc
