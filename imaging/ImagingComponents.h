#pragma once
// Registers the imaging components by name (scene files, AddComponent, Instantiate) and the
// blur shader.
namespace vantaro {

void RegisterImagingComponents();

}  // namespace vantaro
