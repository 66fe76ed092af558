#pragma once
// The members every MonoSingleton class shows scripts: Instance, Startup, DestroySelf.
#include "script/Registrar.h"

namespace vantaro {

template <class T>
script::Class<T>& BindSingleton(script::Class<T>& c) {
  return c.StaticProperty("Instance", [] { return T::Instance(); })
      .Method("Startup", [](T& self) { self.Startup(); })
      .Method("DestroySelf", [](T& self) { self.DestroySelf(); });
}

}  // namespace vantaro
