#pragma once
// AssetBundleManifest: which bundles exist and which bundles each one depends on. It is the asset
// "AssetBundleManifest" of the manifest bundle (the bundle file "Android" that the packer writes).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class AssetBundleManifest final : public Object {
 public:
  struct Bundle {
    std::string name;
    std::vector<std::string> dependencies;  // direct, in declared order
    std::string hash;                       // MD5 of the bundle file, lower-case hex
  };

  AssetBundleManifest() = default;
  explicit AssetBundleManifest(std::vector<Bundle> bundles);

  // Every bundle name, sorted.
  std::vector<std::string> GetAllAssetBundles() const;
  // The bundles `name` names directly, in declared order; empty for an unknown name.
  std::vector<std::string> GetDirectDependencies(std::string_view name) const;
  // Every bundle `name` needs, directly or through others: depth first in declared order, each
  // name once, in the order first reached (a -> b -> c and a -> d gives b, c, d). Never `name`
  // itself, and cycles end.
  std::vector<std::string> GetAllDependencies(std::string_view name) const;
  // Empty for an unknown name.
  std::string GetAssetBundleHash(std::string_view name) const;

  const std::vector<Bundle>& bundles() const { return bundles_; }
  Object* CloneObject() const override;

 private:
  const Bundle* Find(std::string_view name) const;
  std::vector<Bundle> bundles_;
};

}  // namespace engine
