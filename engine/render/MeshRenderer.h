#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
 public:
  MeshRenderer();
  ~MeshRenderer() override;
  // Every live MeshRenderer (attached or not, enabled or not), in no particular order; the
  // renderer draws from this list instead of searching the scenes.
  static const std::vector<MeshRenderer*>& All();

  static void DeclareFields(FieldList<MeshRenderer>& f) { f.Inherit<Renderer>(); }
  // The mesh's bounds carried into the world (rotation and scale included).
  Bounds bounds() const override;

 private:
  size_t allIndex_ = 0;
};

}  // namespace engine
