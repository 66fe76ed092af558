#include "engine/physics/Physics.h"

namespace engine {
namespace {
bool g_autoSimulation = true;
bool g_autoSyncTransforms = true;
}  // namespace

bool Physics::autoSimulation() { return g_autoSimulation; }
void Physics::SetAutoSimulation(bool on) { g_autoSimulation = on; }
bool Physics::autoSyncTransforms() { return g_autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool on) { g_autoSyncTransforms = on; }

}  // namespace engine
