#include "platform/MyLoginCallback.h"
#include "script/Lua.h"

namespace vantaro {

void RegisterMyLoginCallbackLua(script::State& state) {
  script::Class<MyLoginCallback>(state, "MyLoginCallback")
      .Constructor(script::SharedCtor<MyLoginCallback>())
      // `account` may be nil: a login that delivered no record.
      .Method("FinishLoginProcess", [](MyLoginCallback& self, int32_t code, const MiAccountInfo* account) {
        self.FinishLoginProcess(code, account ? std::optional<MiAccountInfo>(*account) : std::nullopt);
      });
}

}  // namespace vantaro
