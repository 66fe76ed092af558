/*
 * Gives a filter its own mesh on first request and puts it in the shared slot too, so sharedMesh()
 * then returns the copy.
 */
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshFilter::DeclareFields(FieldList<MeshFilter>& f) { f("mesh", &MeshFilter::sharedMesh_); }

Mesh* MeshFilter::mesh() {
  Mesh* shared = sharedMesh_.get();
  if (shared == nullptr) return nullptr;
  // Already this filter's copy, so it is not cloned again.
  if (owned_.get() == shared) return shared;
  auto* copy = static_cast<Mesh*>(shared->CloneObject());
  copy->SetName(shared->name() + " Instance");
  sharedMesh_ = copy;
  owned_ = copy;
  return copy;
}

}  // namespace engine
