#include "core/SingletonLua.h"
#include "net/NetManager.h"
#include "script/Registrar.h"

namespace vantaro {

using Text = NetManager::TextCallback;

void RegisterNetManagerLua(script::State& state) {
  script::Class<NetManager> c(state, "NetManager");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c)
      .Method("Init", &NetManager::Init)
      .Method(
          "Post",
          [](NetManager& self, const std::string& api, const std::string& data, Text func, Text errFunc) {
            self.Post(api, data, std::move(func), std::move(errFunc));
          },
          [](NetManager& self, int64_t server, const std::string& api, const std::string& data, Text func,
             Text errFunc) { self.Post(server, api, data, std::move(func), std::move(errFunc)); })
      .Method("PostWithIp", &NetManager::PostWithIp)
      .Method("PUT", &NetManager::PUT);
}

}  // namespace vantaro
