#pragma once
// The Xiaomi game SDK: initialise, the user's privacy consent, login and exit, each flow answering
// through a listener (on a thread of the SDK's, not the main thread).
//
// The login result object is a record of named fields ("uid", "sessionId", "nikename"), or null
// when the SDK delivers none. DesktopMiGameSdk answers from the desktop configuration's "xiaomi"
// section (loginCode, uid, sessionId, nikename, exitCode; a login code other than 0 delivers no
// record unless "uid" is given) or from answers a test sets, on a worker thread of its own.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/Value.h"

namespace engine::platformsvc {

class MiLoginListener {
 public:
  virtual ~MiLoginListener() = default;
  // `account` is the SDK's login result object, or null.
  virtual void OnLoginFinished(int32_t code, const json::Value* account) = 0;
};

class MiExitListener {
 public:
  virtual ~MiExitListener() = default;
  virtual void OnExit(int32_t code) = 0;
};

class MiGameSdk {
 public:
  virtual ~MiGameSdk() = default;
  virtual void Init() = 0;
  virtual void OnUserAgreed() = 0;
  virtual void Login(std::shared_ptr<MiLoginListener> listener) = 0;
  virtual void Exit(std::shared_ptr<MiExitListener> listener) = 0;
};

struct MiLoginAnswer {
  int32_t code = 0;
  std::optional<json::Value> account;  // none: the SDK delivers no record
};

class DesktopMiGameSdk : public MiGameSdk {
 public:
  ~DesktopMiGameSdk() override;

  void Init() override;
  void OnUserAgreed() override;
  void Login(std::shared_ptr<MiLoginListener> listener) override;
  void Exit(std::shared_ptr<MiExitListener> listener) override;

  // Answers that replace the configuration's (none: back to the configuration).
  void SetLoginAnswer(std::optional<MiLoginAnswer> answer);
  void SetExitCode(std::optional<int32_t> code);
  // Waits until every answer started so far has been delivered to its listener.
  void WaitForAnswers();

  bool initialized() const;
  bool userAgreed() const;

 private:
  MiLoginAnswer LoginAnswer() const;
  int32_t ExitCode() const;

  mutable std::mutex mutex_;
  bool initialized_ = false;
  bool agreed_ = false;
  std::optional<MiLoginAnswer> loginAnswer_;
  std::optional<int32_t> exitCode_;
  std::vector<std::thread> workers_;
};

}  // namespace engine::platformsvc
