#pragma once
// MeshFilter: the mesh a renderer draws and a mesh collider may take.
#include "engine/json/Fields.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter final : public Component {
 public:
  static void DeclareFields(FieldList<MeshFilter>& f);

  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void SetSharedMesh(Mesh* mesh) { sharedMesh_ = mesh; owned_ = nullptr; }
  // This filter's own copy of the shared mesh, made on first use, so changing it leaves the other
  // users of the shared mesh alone. Null without a mesh.
  Mesh* mesh();
  void SetMesh(Mesh* mesh) { SetSharedMesh(mesh); }

 private:
  Ref<Mesh> sharedMesh_;
  Ref<Mesh> owned_;
};

}  // namespace engine
