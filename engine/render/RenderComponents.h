#pragma once
// Registers the render components (Camera, MeshFilter, MeshRenderer) by name for scene files and
// AddComponent(name). Idempotent; the program and the script binding call it at start-up.
namespace engine {
void RegisterRenderComponents();
}  // namespace engine
