#pragma once
// MaskImgHelper: shows the shape of one puzzle cell cut from any picture, outside a running puzzle,
// through the same mask layout and piece shader.
#include <map>

#include "core/MonoSingleton.h"
#include "engine/asset/Material.h"
#include "engine/asset/Texture.h"
#include "engine/json/Fields.h"
#include "engine/object/Ref.h"

namespace engine {
class Material;
class RawImage;
class Texture;
}  // namespace engine

namespace vantaro {

class PuzzleMask;

class MaskImgHelper : public MonoSingleton<MaskImgHelper> {
 public:
  static constexpr std::string_view kClassName = "MaskImgHelper";
  std::string typeName() const override { return "MaskImgHelper"; }
  static void DeclareFields(engine::FieldList<MaskImgHelper>& f);

  engine::Ref<PuzzleMask> pm;
  engine::Ref<engine::Material> mat;

  void SetImage(engine::RawImage* ri, int index, engine::Texture* maintex);

 protected:
  void Awake() override;

 private:
  // The copy each raw image got last, released when the image gets a new one.
  std::map<int, engine::Ref<engine::Material>> given_;
};

}  // namespace vantaro
