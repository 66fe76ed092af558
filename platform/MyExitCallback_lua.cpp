/*
 * Lets scripts construct an exit listener and call OnExit with a code of their own.
 */
#include "platform/MyExitCallback.h"
#include "script/Lua.h"

namespace vantaro {

void RegisterMyExitCallbackLua(script::State& state) {
  script::Class<MyExitCallback>(state, "MyExitCallback")
      .Constructor(script::SharedCtor<MyExitCallback>())
      .Method("OnExit", [](MyExitCallback& self, int32_t code) { self.OnExit(code); });
}

}  // namespace vantaro
