/*
 * Manages a renderer's material slots, which start out shared and are replaced by private copies
 * when material() or materials() is called. The shared accessors never copy, so changes made
 * through them reach other users of the same material.
 */
#include "engine/render/Renderer.h"

#include "engine/asset/Material.h"
#include "engine/object/Transform.h"

namespace engine {

void Renderer::DeclareFields(FieldList<Renderer>& f) {
  f("materials", &Renderer::materials_)("sortingOrder", &Renderer::sortingOrder)(
      "sortingLayerName", &Renderer::sortingLayerName);
}

Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3::zero()); }

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

void Renderer::SetSharedMaterial(Material* material) {
  // Makes the first slot if there is none; other slots stay as they are.
  if (materials_.empty()) materials_.resize(1);
  materials_.front() = material;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (const Ref<Material>& m : materials_) out.push_back(m.get());
  return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
  materials_.assign(materials.begin(), materials.end());
}

// The index must be within materials_. Copies are made per slot, so one material in two slots
// becomes two copies.
Material* Renderer::InstanceAt(size_t index) {
  Material* shared = materials_[index].get();
  if (shared == nullptr) return nullptr;
  if (instances_.size() < materials_.size()) instances_.resize(materials_.size());
  // The slot still holds the copy made earlier. If another material has been set since, the
  // pointers differ and a new copy is made.
  if (instances_[index].get() == shared) return shared;
  Material* copy = New<Material>(*shared);
  copy->SetName(shared->name() + " (Instance)");
  // Writing the copy to both lists makes the shared accessors return it and the next call
  // recognise it.
  materials_[index] = copy;
  instances_[index] = copy;
  return copy;
}

Material* Renderer::material() { return materials_.empty() ? nullptr : InstanceAt(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceAt(i));
  return out;
}

}  // namespace engine
