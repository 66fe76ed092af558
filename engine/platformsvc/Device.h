#pragma once
// The device the app runs on: which platform it is, its facts, the clipboard, and opening an
// address in the system's browser or store. The desktop stand-in reads the machine's facts and
// keeps an in-process clipboard; tests may make it report Android. It opens nothing: each address
// becomes an information line ("open URL: <address>") and a record appended to
// "platform/device.jsonl" in the persistent folder ({"time": "...", "method": "OpenURL",
// "args": ["<address>"]}), and it can be told to raise as the platform does.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/PersistentLayout.h"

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
  // Hands the address to the system (browser, store); throws PlatformError (Activity.h) when the
  // platform raises.
  virtual void OpenURL(std::string_view url) = 0;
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
  static constexpr std::string_view kRecordFile = "platform/device.jsonl";
  static_assert(kRecordFile.starts_with(PersistentName(Persistent::PlatformRecords)));
  void OpenURL(std::string_view url) override;
  // The addresses opened so far, in order.
  std::vector<std::string> openedUrls() const;
  // OpenURL raises PlatformError(message) until cleared with an empty message.
  void SetOpenUrlFailure(std::string message);

 private:
  std::optional<std::string> picked_;
  std::vector<std::string> opened_;
  std::string openFailure_;
  RuntimePlatform platform_ = RuntimePlatform::Desktop;
  mutable std::mutex mutex_;
  std::string clipboard_;
};

}  // namespace engine::platformsvc
