/*
 * Ties stored field names to the members of the satellite composing records. Each call on the
 * field list takes one key and one member and can be chained.
 */
#include "orbit/SatelliteEditor.h"

namespace vantaro {

void LockDirObjs::DeclareFields(engine::FieldList<LockDirObjs>& f) {
  f("satellite", &LockDirObjs::satellite)("direction", &LockDirObjs::direction);
}

// The keys are plain strings, separate from the C++ names: renaming a member leaves its key, and
// so the stored data, unchanged.
void SatelliteEditor::DeclareFields(engine::FieldList<SatelliteEditor>& f) {
  f("satelliteUnit", &SatelliteEditor::satelliteUnit)("satellites", &SatelliteEditor::satellites)(
      "root", &SatelliteEditor::root)("depend", &SatelliteEditor::depend)("direction", &SatelliteEditor::direction)(
      "isSameDepth", &SatelliteEditor::isSameDepth)("lockDirObjs", &SatelliteEditor::lockDirObjs)(
      "angleOffSet", &SatelliteEditor::angleOffSet)("isOverrideScale", &SatelliteEditor::isOverrideScale)(
      "overrideScale", &SatelliteEditor::overrideScale);
}

}  // namespace vantaro
