#pragma once
// MyLoginCallback: the listener of a Xiaomi login. The SDK answers on a thread of its own; the
// result is handed to the main thread, logged (the session id masked) and forwarded to the
// scripts as GameStart.OnXMLoginCallBack(code, uid, sessionId), all three as texts.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platformsvc/MiGameSdk.h"
#include "platform/MiAccountInfo.h"

namespace vantaro {

class MyLoginCallback : public engine::platformsvc::MiLoginListener {
 public:
  static constexpr std::string_view kScriptFunction = "GameStart.OnXMLoginCallBack";

  // From the SDK, on any thread.
  void OnLoginFinished(int32_t code, const engine::json::Value* account) override;
  // The result on the main thread.
  void FinishLoginProcess(int32_t code, const std::optional<MiAccountInfo>& account);

  // How the login log shows a session id: its length and at most its last 4 characters.
  static std::string MaskSessionId(const std::string& sessionId);
};

}  // namespace vantaro
