#pragma once
// NetManager: sends the app's API requests over HTTP. Text bodies go by POST to `path` + an API
// path, bytes by PUT to a full address. Bodies and answers are not interpreted: the answer text or
// the error text goes to the caller's callbacks on the main thread. Requests run as tasks on this
// component, so they end silently when it is destroyed (a restart destroys "Boot").
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Server.h"
#include "engine/task/Task.h"

namespace vantaro {

class NetManager : public MonoSingleton<NetManager> {
 public:
  static constexpr std::string_view kClassName = "NetManager";

  using TextCallback = std::function<void(const std::string&)>;
  using DoneCallback = std::function<void()>;

  // The base address of an environment ("http://host:port/"), or "" when the build configures no
  // host for it.
  static std::string BaseAddress(Server server);

  // Points `path` at an environment; a value outside 1..9 (scripts may pass any number) and an
  // environment without a host leave it as it was.
  void Init(Server server);
  void Post(const std::string& api, const std::string& data, TextCallback func, TextCallback errFunc);
  void Post(Server server, const std::string& api, const std::string& data, TextCallback func,
            TextCallback errFunc);
  // `server` is a base address given by the caller; it stays in use for later requests.
  void PostWithIp(const std::string& server, const std::string& api, const std::string& data,
                  TextCallback func, TextCallback errFunc);
  void PUT(const std::string& url, std::vector<uint8_t> bytes, DoneCallback func, TextCallback errFunc);

  engine::Task DoPost(std::string api, std::string data, TextCallback func, TextCallback errFunc);
  engine::Task DoPUT(std::string url, std::vector<uint8_t> bytes, DoneCallback func, TextCallback errFunc);

  // The base address in use ("" until set).
  const std::string& basePath() const { return path; }

 private:
  std::string path;
};

// Adds the client's start-up action to the launch component: Init with its configured server.
void InstallNetStartHook();

}  // namespace vantaro
