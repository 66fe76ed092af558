/*
 * Takes world bounds from the shared mesh's box, or the base class's zero-size box at the object's
 * position when there is no filter or mesh.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
  const auto* filter = GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (mesh == nullptr) return Renderer::bounds();
  return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

}  // namespace engine
