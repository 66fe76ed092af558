#include "platform/MyLoginCallback.h"

#include <memory>

#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/MainThread.h"
#include "platform/ScriptCall.h"

namespace vantaro {

void MyLoginCallback::OnLoginFinished(int32_t code, const engine::json::Value* account) {
  // Read the record now: the SDK's object is only valid during its call.
  std::optional<MiAccountInfo> info = MiAccountInfo::FromPlatform(account);
  engine::platformsvc::MainThread::RunOrPost([code, info = std::move(info)] {
    MyLoginCallback listener;
    listener.FinishLoginProcess(code, info);
  });
}

void MyLoginCallback::FinishLoginProcess(int32_t code, const std::optional<MiAccountInfo>& account) {
  const std::string uid = account ? std::to_string(account->uid) : std::string();
  const std::string session = account ? account->sessionId : std::string();
  if (code == 0) engine::Log::Info("login succeed: id=" + uid + " session=" + MaskSessionId(session));
  else engine::Log::Info("login failed");
  const std::string codeText = std::to_string(code);
  GameLaunch::Instance()->EnvDoString(ScriptCallLine(kScriptFunction, {codeText, uid, session}));
}

std::string MyLoginCallback::MaskSessionId(const std::string& sessionId) {
  // Short ids would be shown whole by their last 4 characters: then only the length.
  const std::string tail = sessionId.size() >= 12 ? "..." + sessionId.substr(sessionId.size() - 4) : "";
  return "<" + std::to_string(sessionId.size()) + " chars" + (tail.empty() ? "" : " " + tail) + ">";
}

}  // namespace vantaro
