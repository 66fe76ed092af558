#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
 public:
  static void DeclareFields(FieldList<MeshRenderer>& f) { f.Inherit<Renderer>(); }
  // The mesh's bounds carried into the world (rotation and scale included).
  Bounds bounds() const override;
};

}  // namespace engine
