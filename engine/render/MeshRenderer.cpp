/*
 * Keeps a list of live mesh renderers and works out their world boxes. The constructor appends to
 * the list and the destructor removes in constant time, using the position each renderer
 * remembers.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

namespace {

std::vector<MeshRenderer*>& LiveMeshRenderers() {
  // Never deleted, so renderers destroyed during program exit still find the list.
  static auto* all = new std::vector<MeshRenderer*>;
  return *all;
}

}  // namespace

MeshRenderer::MeshRenderer() {
  allIndex_ = LiveMeshRenderers().size();
  LiveMeshRenderers().push_back(this);
}

MeshRenderer::~MeshRenderer() {
  auto& all = LiveMeshRenderers();
  // The last entry fills the gap and learns its new position: removing index 0 of three moves
  // entry 2 to 0. For the last entry itself this changes nothing.
  all[allIndex_] = all.back();
  all[allIndex_]->allIndex_ = allIndex_;
  all.pop_back();
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return LiveMeshRenderers(); }

Bounds MeshRenderer::bounds() const {
  const auto* filter = GetComponent<MeshFilter>();
  // Reads sharedMesh() because mesh() would make a private copy just to measure it.
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (mesh == nullptr) return Renderer::bounds();
  return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

}  // namespace engine
