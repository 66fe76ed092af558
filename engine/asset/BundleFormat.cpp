#include "engine/asset/BundleFormat.h"

#include <nlohmann/json.hpp>

namespace engine::bundle {
namespace {

using Json = nlohmann::ordered_json;

// Parses without exceptions escaping: malformed text gives a discarded value.
bool ParseJson(const std::vector<uint8_t>& bytes, Json& out, std::string& error) {
  out = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (out.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  return true;
}

bool Text(const Json& object, const char* key, std::string& out, std::string& error, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    error = where + " needs a text \"" + key + "\"";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool TextList(const Json& object, const char* key, std::vector<std::string>& out, std::string& error,
              const std::string& where) {
  out.clear();
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_array()) {
    error = where + ": \"" + key + "\" must be a list of texts";
    return false;
  }
  for (const Json& item : *it) {
    if (!item.is_string()) {
      error = where + ": \"" + key + "\" must be a list of texts";
      return false;
    }
    out.push_back(item.get<std::string>());
  }
  return true;
}

}  // namespace

bool ParseIndex(const std::vector<uint8_t>& bytes, Index& out, std::string& error) {
  out = Index{};
  Json json;
  if (!ParseJson(bytes, json, error)) {
    error = "index is " + error;
    return false;
  }
  if (!json.is_object()) {
    error = "index is not a JSON object";
    return false;
  }
  if (auto format = json.find("format"); format != json.end() &&
                                         (!format->is_number_integer() || format->get<int64_t>() > kFormatVersion)) {
    error = "index has an unsupported format " + format->dump();
    return false;
  }
  if (!Text(json, "name", out.name, error, "index")) return false;
  if (!TextList(json, "dependencies", out.dependencies, error, "index")) return false;
  auto list = [&](const char* key) -> const Json* {
    auto it = json.find(key);
    if (it == json.end()) return nullptr;
    return &*it;
  };
  if (const Json* assets = list("assets")) {
    if (!assets->is_array()) {
      error = "index: \"assets\" must be a list";
      return false;
    }
    for (size_t i = 0; i < assets->size(); ++i) {
      const Json& item = (*assets)[i];
      std::string where = "index asset " + std::to_string(i);
      if (!item.is_object()) {
        error = where + " is not an object";
        return false;
      }
      AssetEntry entry;
      std::string kind;
      if (!Text(item, "name", entry.name, error, where) || !Text(item, "entry", entry.entry, error, where) ||
          !Text(item, "kind", kind, error, where))
        return false;
      auto parsed = ParseAssetKind(kind);
      if (!parsed || *parsed == AssetKind::Any || *parsed == AssetKind::Sprite) {
        error = where + " has an unknown kind \"" + kind + "\"";
        return false;
      }
      entry.kind = *parsed;
      if (auto path = item.find("path"); path != item.end() && path->is_string()) entry.path = path->get<std::string>();
      if (entry.path.empty()) entry.path = entry.entry;
      out.assets.push_back(std::move(entry));
    }
  }
  if (const Json* scenes = list("scenes")) {
    if (!scenes->is_array()) {
      error = "index: \"scenes\" must be a list";
      return false;
    }
    for (size_t i = 0; i < scenes->size(); ++i) {
      const Json& item = (*scenes)[i];
      std::string where = "index scene " + std::to_string(i);
      if (!item.is_object()) {
        error = where + " is not an object";
        return false;
      }
      SceneEntry entry;
      if (!Text(item, "name", entry.name, error, where) || !Text(item, "entry", entry.entry, error, where))
        return false;
      if (auto path = item.find("path"); path != item.end() && path->is_string()) entry.path = path->get<std::string>();
      if (entry.path.empty()) entry.path = entry.entry;
      out.scenes.push_back(std::move(entry));
    }
  }
  return true;
}

std::string WriteIndex(const Index& index) {
  Json json = Json::object();
  json["format"] = kFormatVersion;
  json["name"] = index.name;
  json["dependencies"] = index.dependencies;
  Json assets = Json::array();
  for (const AssetEntry& a : index.assets) {
    Json item = Json::object();
    item["name"] = a.name;
    item["path"] = a.path;
    item["kind"] = AssetKindName(a.kind);
    item["entry"] = a.entry;
    assets.push_back(std::move(item));
  }
  json["assets"] = std::move(assets);
  Json scenes = Json::array();
  for (const SceneEntry& s : index.scenes) {
    Json item = Json::object();
    item["name"] = s.name;
    item["path"] = s.path;
    item["entry"] = s.entry;
    scenes.push_back(std::move(item));
  }
  json["scenes"] = std::move(scenes);
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool ParseManifest(const std::vector<uint8_t>& bytes, std::vector<ManifestBundle>& out, std::string& error) {
  out.clear();
  Json json;
  if (!ParseJson(bytes, json, error)) {
    error = "manifest is " + error;
    return false;
  }
  auto bundles = json.is_object() ? json.find("bundles") : json.end();
  if (!json.is_object() || bundles == json.end() || !bundles->is_array()) {
    error = "manifest needs a list \"bundles\"";
    return false;
  }
  for (size_t i = 0; i < bundles->size(); ++i) {
    const Json& item = (*bundles)[i];
    std::string where = "manifest bundle " + std::to_string(i);
    if (!item.is_object()) {
      error = where + " is not an object";
      return false;
    }
    ManifestBundle bundle;
    if (!Text(item, "name", bundle.name, error, where) ||
        !TextList(item, "dependencies", bundle.dependencies, error, where))
      return false;
    if (auto hash = item.find("hash"); hash != item.end() && hash->is_string()) bundle.hash = hash->get<std::string>();
    out.push_back(std::move(bundle));
  }
  return true;
}

std::string WriteManifest(const std::vector<ManifestBundle>& bundles) {
  Json list = Json::array();
  for (const ManifestBundle& b : bundles) {
    Json item = Json::object();
    item["name"] = b.name;
    item["dependencies"] = b.dependencies;
    item["hash"] = b.hash;
    list.push_back(std::move(item));
  }
  Json json = Json::object();
  json["bundles"] = std::move(list);
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine::bundle
