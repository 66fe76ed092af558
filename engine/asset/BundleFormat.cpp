#include "engine/asset/BundleFormat.h"

#include <set>

#include "engine/json/Value.h"

namespace engine::bundle {
namespace {

using json::Value;

// Bytes to a parsed value; malformed text (or text nested too deeply) gives the reader's reason.
bool ParseJson(const std::vector<uint8_t>& bytes, Value& out, std::string& error) {
  std::string reason;
  auto parsed = json::TryParse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason);
  if (!parsed) {
    error = reason;
    return false;
  }
  out = std::move(*parsed);
  return true;
}

bool Text(const Value& object, const char* key, std::string& out, std::string& error, const std::string& where) {
  const Value* v = object.Find(key);
  if (v == nullptr || !v->isString() || v->AsString().empty()) {
    error = where + " needs a text \"" + key + "\"";
    return false;
  }
  out = v->AsString();
  return true;
}

bool TextList(const Value& object, const char* key, std::vector<std::string>& out, std::string& error,
              const std::string& where) {
  out.clear();
  const Value* v = object.Find(key);
  if (v == nullptr) return true;
  bool ok = v->isArray();
  for (size_t i = 0; ok && i < v->size(); ++i) ok = (*v)[i].isString();
  if (!ok) {
    error = where + ": \"" + key + "\" must be a list of texts";
    return false;
  }
  for (const Value& item : v->items()) out.push_back(item.AsString());
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Names are looked up ignoring letter case, so "Icon" and "icon" are the same name.
bool Unique(std::set<std::string>& seen, const std::string& name, const std::string& what, std::string& error) {
  if (seen.insert(Lower(name)).second) return true;
  error = "index lists the " + what + " \"" + name + "\" twice";
  return false;
}

std::string Dump(const Value& v) { return v.Dump(); }

Value Texts(const std::vector<std::string>& list) {
  Value out = Value::EmptyArray();
  for (const std::string& s : list) out.Push(s);
  return out;
}

}  // namespace

bool ParseIndex(const std::vector<uint8_t>& bytes, Index& out, std::string& error) {
  out = Index{};
  Value json;
  if (!ParseJson(bytes, json, error)) {
    error = "index is " + error;
    return false;
  }
  if (!json.isObject()) {
    error = "index is not a JSON object";
    return false;
  }
  // A missing format is the first one; any other value is a layout this reader does not know.
  if (const Value* format = json.Find("format");
      format && !(format->isInteger() && format->AsInt64() == kFormatVersion)) {
    error = "index has an unsupported format " + Dump(*format);
    return false;
  }
  if (!Text(json, "name", out.name, error, "index")) return false;
  if (!TextList(json, "dependencies", out.dependencies, error, "index")) return false;
  if (const Value* assets = json.Find("assets")) {
    if (!assets->isArray()) {
      error = "index: \"assets\" must be a list";
      return false;
    }
    std::set<std::string> names;
    for (size_t i = 0; i < assets->size(); ++i) {
      const Value& item = (*assets)[i];
      std::string where = "index asset " + std::to_string(i);
      if (!item.isObject()) {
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
      if (!Unique(names, entry.name, "asset", error)) return false;
      entry.kind = *parsed;
      if (const Value& path = item["path"]; path.isString()) entry.path = path.AsString();
      if (entry.path.empty()) entry.path = entry.entry;
      out.assets.push_back(std::move(entry));
    }
  }
  if (const Value* scenes = json.Find("scenes")) {
    if (!scenes->isArray()) {
      error = "index: \"scenes\" must be a list";
      return false;
    }
    std::set<std::string> names;
    for (size_t i = 0; i < scenes->size(); ++i) {
      const Value& item = (*scenes)[i];
      std::string where = "index scene " + std::to_string(i);
      if (!item.isObject()) {
        error = where + " is not an object";
        return false;
      }
      SceneEntry entry;
      if (!Text(item, "name", entry.name, error, where) || !Text(item, "entry", entry.entry, error, where))
        return false;
      if (!Unique(names, entry.name, "scene", error)) return false;
      if (const Value& path = item["path"]; path.isString()) entry.path = path.AsString();
      if (entry.path.empty()) entry.path = entry.entry;
      out.scenes.push_back(std::move(entry));
    }
  }
  return true;
}

std::string WriteIndex(const Index& index) {
  Value json = Value::EmptyObject();
  json.Set("format", kFormatVersion);
  json.Set("name", index.name);
  json.Set("dependencies", Texts(index.dependencies));
  Value& assets = json.Set("assets", Value::EmptyArray());
  for (const AssetEntry& a : index.assets) {
    Value item = Value::EmptyObject();
    item.Set("name", a.name);
    item.Set("path", a.path);
    item.Set("kind", AssetKindName(a.kind));
    item.Set("entry", a.entry);
    assets.Push(std::move(item));
  }
  Value& scenes = json.Set("scenes", Value::EmptyArray());
  for (const SceneEntry& s : index.scenes) {
    Value item = Value::EmptyObject();
    item.Set("name", s.name);
    item.Set("path", s.path);
    item.Set("entry", s.entry);
    scenes.Push(std::move(item));
  }
  return json.Dump();
}

bool ParseManifest(const std::vector<uint8_t>& bytes, std::vector<ManifestBundle>& out, std::string& error) {
  out.clear();
  Value json;
  if (!ParseJson(bytes, json, error)) {
    error = "manifest is " + error;
    return false;
  }
  const Value& bundles = json["bundles"];
  if (!bundles.isArray()) {
    error = "manifest needs a list \"bundles\"";
    return false;
  }
  for (size_t i = 0; i < bundles.size(); ++i) {
    const Value& item = bundles[i];
    std::string where = "manifest bundle " + std::to_string(i);
    if (!item.isObject()) {
      error = where + " is not an object";
      return false;
    }
    ManifestBundle bundle;
    if (!Text(item, "name", bundle.name, error, where) ||
        !TextList(item, "dependencies", bundle.dependencies, error, where))
      return false;
    if (const Value& hash = item["hash"]; hash.isString()) bundle.hash = hash.AsString();
    out.push_back(std::move(bundle));
  }
  return true;
}

std::string WriteManifest(const std::vector<ManifestBundle>& bundles) {
  Value list = Value::EmptyArray();
  for (const ManifestBundle& b : bundles) {
    Value item = Value::EmptyObject();
    item.Set("name", b.name);
    item.Set("dependencies", Texts(b.dependencies));
    item.Set("hash", b.hash);
    list.Push(std::move(item));
  }
  Value json = Value::EmptyObject();
  json.Set("bundles", std::move(list));
  return json.Dump();
}

}  // namespace engine::bundle
