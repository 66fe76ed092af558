/*
 * Answers questions about bundles from a list that the constructor sorts by name, an order the
 * binary search behind the lookups relies on. Dependencies are followed by name through the same
 * search, so a dependency missing from the list is still reported but leads no further. An unknown
 * name gives an empty result instead of an error.
 */
#include "engine/asset/AssetBundleManifest.h"

#include <algorithm>
#include <set>

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::vector<Bundle> bundles) : Object("AssetBundleManifest"), bundles_(std::move(bundles)) {
  std::sort(bundles_.begin(), bundles_.end(), [](const Bundle& a, const Bundle& b) { return a.name < b.name; });
}

const AssetBundleManifest::Bundle* AssetBundleManifest::Find(std::string_view name) const {
  auto it = std::lower_bound(bundles_.begin(), bundles_.end(), name,
                             [](const Bundle& b, std::string_view n) { return b.name < n; });
  return it != bundles_.end() && it->name == name ? &*it : nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  names.reserve(bundles_.size());
  for (const Bundle& b : bundles_) names.push_back(b.name);
  return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view name) const {
  const Bundle* bundle = Find(name);
  return bundle ? bundle->dependencies : std::vector<std::string>{};
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view name) const {
  std::vector<std::string> out;
  // Seeding the set with the start name keeps it out of the result: with a -> b -> a, the second a
  // counts as seen and the walk ends.
  std::set<std::string, std::less<>> seen{std::string(name)};
  // Iterative depth-first walk: a stack of (bundle, next dependency index).
  std::vector<std::pair<const Bundle*, size_t>> stack;
  if (const Bundle* root = Find(name)) stack.emplace_back(root, 0);
  while (!stack.empty()) {
    auto& [bundle, next] = stack.back();
    if (next >= bundle->dependencies.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before a child is pushed, because the push can reallocate the stack and
    // leave `next` dangling. `dependency` refers into the bundle, not the stack, so it stays
    // valid.
    const std::string& dependency = bundle->dependencies[next++];
    if (!seen.insert(dependency).second) continue;
    out.push_back(dependency);
    if (const Bundle* child = Find(dependency)) stack.emplace_back(child, 0);
  }
  return out;
}

std::string AssetBundleManifest::GetAssetBundleHash(std::string_view name) const {
  const Bundle* bundle = Find(name);
  return bundle ? bundle->hash : std::string();
}

Object* AssetBundleManifest::CloneObject() const {
  auto* copy = New<AssetBundleManifest>(bundles_);
  copy->SetName(name());
  return copy;
}

}  // namespace engine
