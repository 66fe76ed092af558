#pragma once
// Registers the core's component types by name, so scene files can name them.
namespace vantaro {

void RegisterCoreComponents();

}  // namespace vantaro
