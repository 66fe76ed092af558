/*
 * Holds one table of 32 names for the whole program, indexed by layer number, with "" for an
 * unnamed layer. SetLayerName refuses duplicates, so the first match NameToLayer finds is the only
 * one.
 */
#include "engine/render/LayerMask.h"

#include <array>
#include <stdexcept>

namespace engine {
namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names BuiltInNames() {
  Names names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  return names;
}

Names& LayerNames() {
  static Names names = BuiltInNames();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this check "" would match the first unnamed layer, such as 3 in the built-in table.
  if (name.empty()) return -1;
  const Names& names = LayerNames();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return LayerNames()[layer];
}

int LayerMask::GetMask(const std::vector<std::string>& layerNames) {
  unsigned mask = 0;
  for (const std::string& name : layerNames) {
    const int layer = NameToLayer(name);
    // Unsigned, so that bit 31 can be set as well; "Default" and "UI" give 1 | 32 = 33.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount)
    throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
  const int owner = NameToLayer(name);
  // Giving a layer its present name again is allowed, and "" has no owner, so several layers can
  // be unnamed.
  if (owner >= 0 && owner != layer)
    throw std::invalid_argument("layer name '" + std::string(name) + "' is taken by layer " + std::to_string(owner));
  LayerNames()[layer] = std::string(name);
}

void LayerMask::ResetLayerNames() { LayerNames() = BuiltInNames(); }

}  // namespace engine
