#pragma once
// Registers the imaging components by name (scene files, AddComponent, Instantiate).
namespace vantaro {

void RegisterImagingComponents();

}  // namespace vantaro
