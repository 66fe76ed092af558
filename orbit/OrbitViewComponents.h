#pragma once
// Registers the satellite view's component types by name, so scene files and prefabs can name
// them: the Earth and camera components, the labels, and the satellite assembly markers.
namespace vantaro {

void RegisterOrbitViewComponents();

}  // namespace vantaro
