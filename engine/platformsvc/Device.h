#pragma once
// The device the app runs on: which platform it is, its facts, and the clipboard. The desktop
// stand-in reads the machine's facts and keeps an in-process clipboard; tests may make it report
// Android.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine::platformsvc {

enum class RuntimePlatform { Desktop, Android };

struct DeviceFacts {
  std::string model;
  std::string uniqueIdentifier;  // stable per installation
  std::string processorType;
  int systemMemorySize = 0;  // megabytes
  std::string name;
  std::string type;  // "Handheld", "Console", "Desktop" or "Unknown"
};

class Device {
 public:
  virtual ~Device() = default;
  virtual RuntimePlatform platform() const = 0;
  virtual DeviceFacts Facts() = 0;
  virtual void SetClipboard(std::string text) = 0;
  virtual std::string Clipboard() const = 0;
  // The gallery picker: `done` gets the chosen file's path, or nothing when the user cancelled.
  using PickDone = std::function<void(std::optional<std::string> path)>;
  virtual void PickImage(std::string_view title, std::string_view mimeType, PickDone done) = 0;
};

class DesktopDevice : public Device {
 public:
  RuntimePlatform platform() const override { return platform_; }
  void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
  DeviceFacts Facts() override;
  void SetClipboard(std::string text) override;
  std::string Clipboard() const override;
  // Answers at once with the path set here (nothing until one is set: the user cancels).
  void PickImage(std::string_view title, std::string_view mimeType, PickDone done) override;
  void SetPickedImage(std::optional<std::string> path);

 private:
  std::optional<std::string> picked_;
  RuntimePlatform platform_ = RuntimePlatform::Desktop;
  mutable std::mutex mutex_;
  std::string clipboard_;
};

}  // namespace engine::platformsvc
