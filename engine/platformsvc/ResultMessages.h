#pragma once
// Result messages: how the platform side answers. It addresses a receiver by name (the bridge's
// scene object) and one of its result methods by name, with an optional text argument. Send() is
// safe from any thread; the message is delivered on the main thread (MainThread::RunPending),
// where the receiver registered under that name gets it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::platformsvc {

// Handles `method` with its argument; false when the receiver has no such method.
using ResultReceiver = std::function<bool(std::string_view method, const std::optional<std::string>& arg)>;

class ResultMessages {
 public:
  // Registers (or replaces) the receiver of that name; returns a token for Unregister.
  static int Register(std::string name, ResultReceiver receiver);
  // Removes the registration made with `token` (a newer registration under the name stays).
  static void Unregister(int token);
  // Queues the message for the main thread. An unknown receiver or method is logged as a warning
  // when the message is delivered.
  static void Send(std::string receiver, std::string method, std::optional<std::string> arg = std::nullopt);
  // Delivers at once (main thread only); false when nothing handled it.
  static bool Deliver(std::string_view receiver, std::string_view method, const std::optional<std::string>& arg);
};

}  // namespace engine::platformsvc
