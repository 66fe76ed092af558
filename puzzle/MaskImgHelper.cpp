/*
 * Gives a raw image its own material copy, cut to the mask of one cell, and keeps track of that
 * copy so that it can be replaced.
 */
#include "puzzle/MaskImgHelper.h"

#include <stdexcept>

#include "engine/asset/Material.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RawImage.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleMask.h"

namespace vantaro {

void MaskImgHelper::DeclareFields(engine::FieldList<MaskImgHelper>& f) {
  f("pm", &MaskImgHelper::pm)("mat", &MaskImgHelper::mat);
}

void MaskImgHelper::Awake() {
  MonoSingleton<MaskImgHelper>::Awake();
  // There is no board to measure here, so the layout is set up with a zero size.
  if (pm) pm->Init(engine::Vector2(0, 0));
}

void MaskImgHelper::SetImage(engine::RawImage* ri, int index, engine::Texture* maintex) {
  if (!ri) throw std::invalid_argument("SetImage needs a raw image");
  if (!pm) throw std::logic_error("MaskImgHelper has no mask layout (pm)");
  const engine::Vector2 size = pm->GetMaskSize(index);
  const engine::Vector2 pos = pm->GetMaskPos(index);
  auto* copy = mat ? engine::New<engine::Material>(*mat) : engine::New<engine::Material>(std::string());
  SetPieceMaterial(*copy, pm->MaskTexture(index), engine::Rect(pos.x, pos.y, size.x, size.y));
  ri->texture = maintex;
  auto& previous = given_[ri->GetInstanceID()];
  // The old copy is destroyed only while the image still wears it; a material assigned by someone
  // else is left alone.
  if (previous && ri->material.get() == previous.get()) engine::Object::Destroy(previous.get());
  ri->material = copy;
  previous = copy;
}

}  // namespace vantaro
