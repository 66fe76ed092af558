/*
 * Exposes MaskWordMgr to scripts with the shared singleton members and the static filter check.
 */
#include "core/MaskWordMgr.h"
#include "core/SingletonLua.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterMaskWordMgrLua(script::State& state) {
  script::Class<MaskWordMgr> c(state, "MaskWordMgr");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c).StaticMethod("filter", &MaskWordMgr::filter);
}

}  // namespace vantaro
