/*
 * Exposes MaskImgHelper to scripts as a singleton class based on MonoBehaviour, so that they can
 * call SetImage and reach its mask layout and template material.
 */
#include "core/SingletonLua.h"
#include "engine/asset/Material.h"
#include "engine/asset/Texture.h"
#include "engine/ui/RawImage.h"
#include "puzzle/MaskImgHelper.h"
#include "puzzle/PuzzleMask.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterMaskImgHelperLua(script::State& state) {
  script::Class<MaskImgHelper> c(state, "MaskImgHelper");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c)
      .Method("SetImage", &MaskImgHelper::SetImage)
      .Field("pm", &MaskImgHelper::pm)
      .Field("mat", &MaskImgHelper::mat);
}

}  // namespace vantaro
