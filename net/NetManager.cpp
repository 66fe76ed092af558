/*
 * Keeps the base address in `path` and runs each request as a coroutine that suspends during the
 * round trip, then calls at most one of its two callbacks. Choosing an address and sending are
 * separate steps: Init and PostWithIp write `path`, DoPost reads it when the request starts, and
 * it stays in force for later posts. PUT takes a full address and does not touch `path`.
 */
#include "net/NetManager.h"

#include "core/BuildSettings.h"
#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {

std::string NetManager::BaseAddress(Server server) {
  auto host = BuildSettings::ServerHost(server);
  if (!host) return {};
  return "http://" + *host + ":" + std::to_string(ServerPort(server)) + "/";
}

void NetManager::Init(Server server) {
  // A Server can hold a number that names no enumerator, so it goes back through the checked
  // conversion before it is used.
  auto env = ServerFromInt(static_cast<int64_t>(server));
  if (!env) return;
  std::string base = BaseAddress(*env);
  if (base.empty()) {
    engine::Log::Error("NetManager: no host is configured for server " + std::string(ServerName(*env)));
    return;
  }
  path = std::move(base);
}

void NetManager::Post(const std::string& api, const std::string& data, TextCallback func,
                      TextCallback errFunc) {
  StartCoroutine(DoPost(api, data, std::move(func), std::move(errFunc)));
}

void NetManager::Post(Server server, const std::string& api, const std::string& data, TextCallback func,
                      TextCallback errFunc) {
  // When Init refuses the environment, `path` keeps its former value and the post goes there.
  Init(server);
  Post(api, data, std::move(func), std::move(errFunc));
}

void NetManager::PostWithIp(const std::string& server, const std::string& api, const std::string& data,
                            TextCallback func, TextCallback errFunc) {
  path = server;
  Post(api, data, std::move(func), std::move(errFunc));
}

void NetManager::PUT(const std::string& url, std::vector<uint8_t> bytes, DoneCallback func,
                     TextCallback errFunc) {
  StartCoroutine(DoPUT(url, std::move(bytes), std::move(func), std::move(errFunc)));
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings could dangle after the first suspension.
engine::Task NetManager::DoPost(std::string api, std::string data, TextCallback func, TextCallback errFunc) {
  // The address is fixed now: a later change of `path` does not move a request already started.
  std::string url = path + api;
  engine::WebRoundTrip trip(engine::WebRequest::Post(std::move(url), data));
  engine::WebResponse response = co_await trip;
  if (!response.ok()) {
    engine::Log::Error("Post Error:" + response.error);
    if (errFunc) errFunc(response.error);
    co_return;
  }
  if (func) func(response.body);
}

engine::Task NetManager::DoPUT(std::string url, std::vector<uint8_t> bytes, DoneCallback func,
                               TextCallback errFunc) {
  engine::WebRoundTrip trip(engine::WebRequest::Put(std::move(url), std::move(bytes)));
  engine::WebResponse response = co_await trip;
  if (!response.ok()) {
    engine::Log::Error("PUT Error:" + response.error);
    if (errFunc) errFunc(response.error);
    co_return;
  }
  if (func) func();
}

void InstallNetStartHook() {
  // The singleton is looked up when the launch runs the action, not when the hook is installed.
  GameLaunch::AddStartAction([](GameLaunch& launch) { NetManager::Instance()->Init(launch.server); });
}

}  // namespace vantaro
