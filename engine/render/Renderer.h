#pragma once
// Renderer: what draws an object (MeshRenderer draws its MeshFilter's mesh), with its materials,
// its place in the drawing order and the world box it covers.
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/render/Bounds.h"

namespace engine {

class Material;

class Renderer : public Behaviour {
 public:
  static void DeclareFields(FieldList<Renderer>& f);

  // The world-space box around what it draws; a zero box at the object's position when there is
  // nothing to draw.
  virtual Bounds bounds() const;

  Material* sharedMaterial() const;
  void SetSharedMaterial(Material* material);
  // Null entries stand for destroyed or missing materials.
  std::vector<Material*> sharedMaterials() const;
  void SetSharedMaterials(const std::vector<Material*>& materials);

  // This renderer's own copies of its materials, made on first use (named "<name> (Instance)"),
  // so changes to them leave other users of the shared ones alone.
  Material* material();
  void SetMaterial(Material* material) { SetSharedMaterial(material); }
  std::vector<Material*> materials();
  void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }

  // Within a sorting layer, lower orders draw first.
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";

 protected:
  Renderer() = default;

 private:
  Material* InstanceAt(size_t index);

  std::vector<Ref<Material>> materials_;
  std::vector<Ref<Material>> instances_;  // parallel to materials_: the copies this renderer made
};

}  // namespace engine
