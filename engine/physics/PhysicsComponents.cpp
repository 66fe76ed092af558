/*
 * Makes the box, sphere and mesh colliders known to the component registry by name, after the
 * render components have been registered, since a mesh collider can depend on one of them.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterPhysicsComponents() {
  RegisterRenderComponents();  // mesh colliders take their MeshFilter's mesh
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<MeshCollider>("MeshCollider");
}

}  // namespace engine
