#pragma once
// Registers the colliders (BoxCollider, SphereCollider, MeshCollider) by name for scene files and
// AddComponent(name), with the render components they work with. Idempotent; the program and the script binding call it at start-up.
namespace engine {
void RegisterPhysicsComponents();
}  // namespace engine
