/*
 * Maps receiver names to handlers and delivers messages to them. Send() packs a message into work
 * for the main thread, which later calls Deliver(). The name is looked up only then, so a receiver
 * registered after Send() can still get the message, and one removed in between does not.
 */
#include "engine/platformsvc/ResultMessages.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/log/Log.h"
#include "engine/platformsvc/MainThread.h"

namespace engine::platformsvc {
namespace {

struct Entry {
  int token = 0;
  ResultReceiver receiver;
};

struct Registry {
  std::mutex mutex;
  int nextToken = 1;
  // The transparent comparison lets Deliver() search with a string_view without building a string.
  std::map<std::string, Entry, std::less<>> receivers;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

int ResultMessages::Register(std::string name, ResultReceiver receiver) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const int token = r.nextToken++;
  // Replacing an entry also replaces its token. If a name is registered twice with tokens 1 and 2,
  // Unregister(1) finds nothing and the second receiver stays.
  r.receivers[std::move(name)] = Entry{token, std::move(receiver)};
  return token;
}

void ResultMessages::Unregister(int token) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.receivers.begin(); it != r.receivers.end(); ++it) {
    if (it->second.token == token) {
      r.receivers.erase(it);
      return;
    }
  }
}

void ResultMessages::Send(std::string receiver, std::string method, std::optional<std::string> arg) {
  MainThread::Post([receiver = std::move(receiver), method = std::move(method), arg = std::move(arg)] {
    Deliver(receiver, method, arg);
  });
}

bool ResultMessages::Deliver(std::string_view receiver, std::string_view method, const std::optional<std::string>& arg) {
  ResultReceiver handler;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.receivers.find(receiver);
    // Copied so the handler runs without the lock and may register or unregister receivers, even
    // itself; the copy keeps the callable alive meanwhile.
    if (it != r.receivers.end()) handler = it->second.receiver;
  }
  if (!handler) {
    Log::Warning("platform result: no receiver named '" + std::string(receiver) + "' for " + std::string(method));
    return false;
  }
  if (!handler(method, arg)) {
    Log::Warning("platform result: " + std::string(receiver) + " has no method '" + std::string(method) + "'");
    return false;
  }
  return true;
}

}  // namespace engine::platformsvc
