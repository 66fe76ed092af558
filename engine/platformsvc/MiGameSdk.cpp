/*
 * Plays the login and exit flows by starting one thread per request, which calls the listener with
 * an answer settled beforehand. An answer set by a test wins over the configuration. Threads
 * collect in workers_ until WaitForAnswers() joins them, and the mutex guards that list, the flags
 * and the set answers.
 */
#include "engine/platformsvc/MiGameSdk.h"

#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"

namespace engine::platformsvc {

// Destroying a std::thread that is still joinable ends the process, so the workers are joined
// before the members go.
DesktopMiGameSdk::~DesktopMiGameSdk() { WaitForAnswers(); }

void DesktopMiGameSdk::Init() {
  std::lock_guard lock(mutex_);
  initialized_ = true;
  Log::Info("MiGameSdk: init");
}

void DesktopMiGameSdk::OnUserAgreed() {
  std::lock_guard lock(mutex_);
  agreed_ = true;
  Log::Info("MiGameSdk: privacy agreement accepted");
}

void DesktopMiGameSdk::Login(std::shared_ptr<MiLoginListener> listener) {
  if (!listener) return;
  // Fetched before locking, because LoginAnswer() takes the same non-recursive mutex.
  MiLoginAnswer answer = LoginAnswer();
  std::lock_guard lock(mutex_);
  workers_.emplace_back([listener = std::move(listener), answer = std::move(answer)] {
    // The account pointer leads into the thread's own copy of the answer, so a listener that needs
    // the record after this call must copy it.
    listener->OnLoginFinished(answer.code, answer.account ? &*answer.account : nullptr);
  });
}

void DesktopMiGameSdk::Exit(std::shared_ptr<MiExitListener> listener) {
  if (!listener) return;
  const int32_t code = ExitCode();
  std::lock_guard lock(mutex_);
  workers_.emplace_back([listener = std::move(listener), code] { listener->OnExit(code); });
}

void DesktopMiGameSdk::SetLoginAnswer(std::optional<MiLoginAnswer> answer) {
  std::lock_guard lock(mutex_);
  loginAnswer_ = std::move(answer);
}

void DesktopMiGameSdk::SetExitCode(std::optional<int32_t> code) {
  std::lock_guard lock(mutex_);
  exitCode_ = code;
}

void DesktopMiGameSdk::WaitForAnswers() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without the lock, so a listener may call back into this object while it is being waited
  // for. A listener must not call WaitForAnswers() itself, as its thread would then be joining
  // itself.
  for (auto& worker : workers) worker.join();
}

bool DesktopMiGameSdk::initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

bool DesktopMiGameSdk::userAgreed() const {
  std::lock_guard lock(mutex_);
  return agreed_;
}

MiLoginAnswer DesktopMiGameSdk::LoginAnswer() const {
  {
    std::lock_guard lock(mutex_);
    if (loginAnswer_) return *loginAnswer_;
  }
  const json::Value& config = DesktopConfig("xiaomi");
  MiLoginAnswer answer;
  if (config["loginCode"].isInteger()) answer.code = config["loginCode"].AsInt();
  // A configured loginCode of 5 alone gives code 5 and no record; adding "uid": 7 gives code 5
  // with a record. Fields that are missing or of the wrong type become 0 or "", so a record has
  // all three.
  if (answer.code == 0 || config.Contains("uid")) {
    json::Value account = json::Value::EmptyObject();
    account.Set("uid", config["uid"].isInteger() ? json::Value(config["uid"].AsInt64()) : json::Value(0));
    account.Set("sessionId", json::Value(config["sessionId"].isString() ? config["sessionId"].AsString() : ""));
    account.Set("nikename", json::Value(config["nikename"].isString() ? config["nikename"].AsString() : ""));
    answer.account = std::move(account);
  }
  return answer;
}

int32_t DesktopMiGameSdk::ExitCode() const {
  {
    std::lock_guard lock(mutex_);
    // Tests for presence, not value, so a set code of 0 still overrides the configuration.
    if (exitCode_) return *exitCode_;
  }
  const json::Value& code = DesktopConfig("xiaomi")["exitCode"];
  return code.isInteger() ? code.AsInt() : 10001;
}

}  // namespace engine::platformsvc
