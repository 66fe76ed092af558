#pragma once
// `vantaro pack SRC OUT`: builds the asset bundles of a source folder, the manifest bundle
// "Android", the script bundle "lua.ab" and "Version.txt" (see docs/bundles.md).
//
// Source layout:
//   SRC/version.json                 {"resVersion": 7}  (optional; version 0 without it)
//   SRC/bundles/<folder>/bundle.json {"name":"ui/main.ab","dependencies":["common.ab"]}
//                                    (optional; the name defaults to "<folder>.ab")
//   SRC/bundles/<folder>/**          the bundle's assets and scenes (file types: AssetKind.h)
//   SRC/lua/**.lua                   scripts, one text asset each, named by file name
//
// Output: OUT/<bundle name> for every bundle, OUT/lua.ab, OUT/Android (holding the asset
// "AssetBundleManifest") and OUT/Version.txt listing every one of them with its MD5. The same
// source always gives the same bytes. The output is built in a folder beside OUT that replaces OUT
// whole when complete, so an error (in the source or half-way) leaves OUT as it was; OUT must be
// new, empty or an earlier pack's output. Links in the source are followed only inside it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PackReport {
  bool ok = false;
  std::string error;               // what is wrong with the source, when not ok
  int64_t resVersion = 0;
  std::vector<std::string> files;  // written, relative to OUT, in Version.txt order, then "Version.txt"
};

struct PackOptions {
  // When set, every component type a scene or prefab names (its objects' "components" and
  // "transform" types, children included) must pass it: an unknown type fails the pack, naming
  // the file and the type, instead of a component skipped when the scene is loaded.
  std::function<bool(std::string_view type)> knownComponentType;
};

PackReport PackBundles(const std::string& srcDir, const std::string& outDir, const PackOptions& options = {});

// Lower-case hex MD5 of bytes, as Version.txt lists them.
std::string Md5Hex(const void* data, size_t size);

}  // namespace engine
