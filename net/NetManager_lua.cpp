/*
 * Exposes NetManager to scripts, checking environment numbers before they become a Server. The two
 * Post overloads differ by a leading number: the longer one first switches the base address, then
 * posts like the shorter one.
 */
#include "core/SingletonLua.h"
#include "net/NetManager.h"
#include "script/Registrar.h"

namespace vantaro {

using Text = NetManager::TextCallback;

namespace {
// Takes the script's integer as passed, so its range is tested before any conversion to the enum.
void InitFromScript(NetManager& self, int64_t server) {
  if (auto env = ServerFromInt(server)) self.Init(*env);
}
}  // namespace

void RegisterNetManagerLua(script::State& state) {
  script::Class<NetManager> c(state, "NetManager");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c)
      // Scripts pass a number (Server.Orvia2 is 7); one that names no environment changes nothing.
      .Method("Init", [](NetManager& self, int64_t server) { InitFromScript(self, server); })
      .Method(
          "Post",
          [](NetManager& self, const std::string& api, const std::string& data, Text func, Text errFunc) {
            self.Post(api, data, std::move(func), std::move(errFunc));
          },
          [](NetManager& self, int64_t server, const std::string& api, const std::string& data, Text func,
             Text errFunc) {
            // Runs before the post because DoPost builds its address from `path`.
            InitFromScript(self, server);
            self.Post(api, data, std::move(func), std::move(errFunc));
          })
      .Method("PostWithIp", &NetManager::PostWithIp)
      .Method("PUT", &NetManager::PUT);
}

}  // namespace vantaro
