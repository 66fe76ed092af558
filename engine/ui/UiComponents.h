#pragma once
// Registers the UI component types by name (scene files, AddComponent("Image")). Each type also
// registers itself when its object file is linked; the program calls this so that types only ever
// named in scene files are there too.
namespace engine {
void RegisterUiComponents();
}
