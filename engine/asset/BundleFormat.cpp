/*
 * Converts bundle indexes and manifests between JSON bytes and the public structs. Reading goes
 * through private record types: the JSON layer fills a record by its declared fields, then
 * hand-written checks refuse what types alone cannot express, and the values are moved into the
 * result. Writing fills the same records and serialises them, so both directions share one set of
 * member names. Parse failures come back as false with a message saying which file, and where
 * possible which entry, is wrong.
 */
#include "engine/asset/BundleFormat.h"

#include <optional>
#include <set>

#include "engine/json/Json.h"

namespace engine::bundle {
namespace {

using json::Value;

// The files as records; what spans fields (or needs more than a type: required texts, known kinds,
// names once) is checked by hand after reading.
struct AssetRecord {
  std::string name;
  std::string path;
  // Still text here, so that ParseIndex can quote an unknown kind in its error.
  std::string kind;
  std::string entry;
  static void DeclareFields(FieldList<AssetRecord>& f) {
    f("name", &AssetRecord::name)("path", &AssetRecord::path)("kind", &AssetRecord::kind)("entry", &AssetRecord::entry);
  }
};

struct SceneRecord {
  std::string name;
  std::string path;
  std::string entry;
  static void DeclareFields(FieldList<SceneRecord>& f) {
    f("name", &SceneRecord::name)("path", &SceneRecord::path)("entry", &SceneRecord::entry);
  }
};

struct IndexRecord {
  Value format;  // checked by hand: any value but 1 is refused, whatever its kind
  std::string name;
  std::vector<std::string> dependencies;
  std::vector<AssetRecord> assets;
  std::vector<SceneRecord> scenes;
  static void DeclareFields(FieldList<IndexRecord>& f) {
    f("format", &IndexRecord::format)("name", &IndexRecord::name)("dependencies", &IndexRecord::dependencies)(
        "assets", &IndexRecord::assets)("scenes", &IndexRecord::scenes);
  }
};

struct ManifestRecord {
  std::string name;
  std::vector<std::string> dependencies;
  std::string hash;
  static void DeclareFields(FieldList<ManifestRecord>& f) {
    f("name", &ManifestRecord::name)("dependencies", &ManifestRecord::dependencies)("hash", &ManifestRecord::hash);
  }
};

struct ManifestFile {
  // Optional so that a manifest without the list can be told from one whose list is empty; only
  // the first is refused.
  std::optional<std::vector<ManifestRecord>> bundles;
  static void DeclareFields(FieldList<ManifestFile>& f) { f("bundles", &ManifestFile::bundles); }
};

// Reads the record; on failure `error` says what `what` ("index") is or which member is wrong.
template <class T>
bool ReadRecord(const std::vector<uint8_t>& bytes, T& out, const char* what, std::string& error) {
  // A view on the caller's bytes, not a copy; the length is passed along, so no terminating zero
  // is needed.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string reason;
  auto value = json::TryParse(text, &reason);
  if (!value) {
    error = std::string(what) + " is " + reason;
    return false;
  }
  if (!value->isObject()) {
    error = std::string(what) + " is not a JSON object";
    return false;
  }
  try {
    // A member of the wrong type throws; the catch turns that into the false-and-message result
    // the callers expect. The record may be partly filled by then, which is why callers pass a
    // local one.
    json::FromValue(*value, out);
    return true;
  } catch (const json::JsonError& e) {
    error = std::string(what) + ": " + e.what();
    return false;
  }
}

// Treats an empty text like an absent one, as the records' strings start out empty.
bool Required(const std::string& value, const char* key, const std::string& where, std::string& error) {
  if (!value.empty()) return true;
  error = where + " needs a text \"" + key + "\"";
  return false;
}

// insert reports false in `second` when the name is already in the set, so one call both tests and
// records it. Names must match exactly to count as duplicates.
bool Unique(std::set<std::string>& seen, const std::string& name, const std::string& what, std::string& error) {
  if (seen.insert(name).second) return true;
  error = "index lists the " + what + " \"" + name + "\" twice";
  return false;
}

}  // namespace

// The result is reset first and filled as entries pass their checks. On failure it can hold the
// entries before the bad one, so use it only when this returns true.
bool ParseIndex(const std::vector<uint8_t>& bytes, Index& out, std::string& error) {
  out = Index{};
  IndexRecord file;
  if (!ReadRecord(bytes, file, "index", error)) return false;
  // A missing format is the first one; any other value is a layout this reader does not know.
  if (!file.format.isNull() && !(file.format.isInteger() && file.format.AsInt64() == kFormatVersion)) {
    error = "index has an unsupported format " + file.format.Dump();
    return false;
  }
  if (!Required(file.name, "name", "index", error)) return false;
  out.name = std::move(file.name);
  out.dependencies = std::move(file.dependencies);
  // Two sets, so an asset and a scene may share a name while two assets may not.
  std::set<std::string> assetNames, sceneNames;
  for (size_t i = 0; i < file.assets.size(); ++i) {
    AssetRecord& a = file.assets[i];
    const std::string where = "index asset " + std::to_string(i);
    if (!Required(a.name, "name", where, error) || !Required(a.entry, "entry", where, error) ||
        !Required(a.kind, "kind", where, error))
      return false;
    auto kind = ParseAssetKind(a.kind);
    // Any and Sprite are kinds to ask for, not to store: MakeAsset accepts neither, and sprites
    // come from textures or atlases.
    if (!kind || *kind == AssetKind::Any || *kind == AssetKind::Sprite) {
      error = where + " has an unknown kind \"" + a.kind + "\"";
      return false;
    }
    if (!Unique(assetNames, a.name, "asset", error)) return false;
    // The path may be left out and then equals the entry. This has to happen before the push
    // below, which moves the entry away.
    if (a.path.empty()) a.path = a.entry;
    out.assets.push_back({std::move(a.name), std::move(a.path), *kind, std::move(a.entry)});
  }
  for (size_t i = 0; i < file.scenes.size(); ++i) {
    SceneRecord& s = file.scenes[i];
    const std::string where = "index scene " + std::to_string(i);
    if (!Required(s.name, "name", where, error) || !Required(s.entry, "entry", where, error)) return false;
    if (!Unique(sceneNames, s.name, "scene", error)) return false;
    if (s.path.empty()) s.path = s.entry;
    out.scenes.push_back({std::move(s.name), std::move(s.path), std::move(s.entry)});
  }
  return true;
}

// Checks nothing. For ParseIndex to accept the text, the caller must supply non-empty names and
// entries, storable kinds and no name used twice within assets or within scenes.
std::string WriteIndex(const Index& index) {
  IndexRecord file;
  file.format = Value(kFormatVersion);
  file.name = index.name;
  file.dependencies = index.dependencies;
  // The braces fill the record by position, and three of its four members are plain strings, so
  // reordering AssetRecord would swap texts without a compile error. AssetKindName must give a
  // name that ParseAssetKind reads back.
  for (const AssetEntry& a : index.assets) file.assets.push_back({a.name, a.path, AssetKindName(a.kind), a.entry});
  for (const SceneEntry& s : index.scenes) file.scenes.push_back({s.name, s.path, s.entry});
  return json::Write(file);
}

// Only the name is required of each bundle; dependencies and hash may be empty, and repeated names
// are accepted. As with the index, a failure can leave earlier bundles in `out`.
bool ParseManifest(const std::vector<uint8_t>& bytes, std::vector<ManifestBundle>& out, std::string& error) {
  out.clear();
  ManifestFile file;
  if (!ReadRecord(bytes, file, "manifest", error)) return false;
  if (!file.bundles) {
    error = "manifest needs a list \"bundles\"";
    return false;
  }
  for (size_t i = 0; i < file.bundles->size(); ++i) {
    ManifestRecord& b = (*file.bundles)[i];
    if (!Required(b.name, "name", "manifest bundle " + std::to_string(i), error)) return false;
    out.push_back({std::move(b.name), std::move(b.dependencies), std::move(b.hash)});
  }
  return true;
}

std::string WriteManifest(const std::vector<ManifestBundle>& bundles) {
  ManifestFile file;
  // Creates the list even when there are no bundles: the loop writes through it, and ParseManifest
  // refuses a manifest that lacks it.
  file.bundles.emplace();
  for (const ManifestBundle& b : bundles) file.bundles->push_back({b.name, b.dependencies, b.hash});
  return json::Write(file);
}

}  // namespace engine::bundle
