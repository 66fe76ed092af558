#include "engine/asset/AssetLoading.h"

#include <nlohmann/json.hpp>

#include "engine/asset/AssetBundleManifest.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/BundleFormat.h"
#include "engine/asset/Material.h"
#include "engine/asset/SceneSources.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/task/AsyncOperation.h"
#include "engine/object/Ref.h"

namespace engine::detail {
namespace {

using Json = nlohmann::json;

bool ParseObject(const std::vector<uint8_t>& bytes, Json& out, std::string& error) {
  out = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    error = out.is_discarded() ? "not valid JSON" : "not a JSON object";
    return false;
  }
  return true;
}

// [x, y, z, w] with 1..4 numbers (missing ones 0), or {"x":..,"y":..,"z":..,"w":..}; also
// {"r":..,"g":..,"b":..,"a":..} for colours.
bool ReadVector(const Json& value, Vector4& out) {
  out = Vector4();
  if (value.is_array()) {
    if (value.empty() || value.size() > 4) return false;
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return false;
      out[int(i)] = value[i].get<float>();
    }
    return true;
  }
  if (value.is_object()) {
    const char* names[2][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
    for (auto& set : names) {
      bool any = false;
      for (int i = 0; i < 4; ++i) {
        auto it = value.find(set[i]);
        if (it == value.end()) continue;
        if (!it->is_number()) return false;
        out[i] = it->get<float>();
        any = true;
      }
      if (any) return true;
    }
  }
  return false;
}

template <class Fn>
bool ForMembers(const Json& json, const char* key, std::string& error, Fn&& fn) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_object()) {
    error = std::string("\"") + key + "\" must be an object";
    return false;
  }
  for (auto member = it->begin(); member != it->end(); ++member) {
    if (!fn(member.key(), member.value())) {
      error = std::string("\"") + key + "\": bad value for \"" + member.key() + "\"";
      return false;
    }
  }
  return true;
}

Texture2D* FindTexture(const AssetLookup& lookup, std::string_view name) {
  return lookup ? dynamic_cast<Texture2D*>(lookup(AssetKind::Texture2D, name)) : nullptr;
}

bool MakeMaterial(const std::string& name, const std::vector<uint8_t>& bytes, const AssetLookup& lookup,
                  MadeAsset& out, std::string& error) {
  Json json;
  if (!ParseObject(bytes, json, error)) return false;
  auto shader = json.find("shader");
  if (shader == json.end() || !shader->is_string()) {
    error = "a material needs a text \"shader\"";
    return false;
  }
  // Values are checked before the material exists, so a bad file makes no object.
  struct Pending {
    std::vector<std::pair<std::string, Texture2D*>> textures;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Vector4>> vectors;
    std::vector<std::string> keywords;
  } p;
  bool ok = ForMembers(json, "textures", error, [&](const std::string& key, const Json& v) {
              if (v.is_null()) return true;
              if (!v.is_string()) return false;
              Texture2D* texture = FindTexture(lookup, v.get<std::string>());
              if (texture == nullptr)
                Log::Warning("Material '" + name + "': texture '" + v.get<std::string>() + "' for " + key +
                             " not found");
              p.textures.emplace_back(key, texture);
              return true;
            }) &&
            ForMembers(json, "floats", error, [&](const std::string& key, const Json& v) {
              if (!v.is_number()) return false;
              p.floats.emplace_back(key, v.get<float>());
              return true;
            }) &&
            ForMembers(json, "ints", error, [&](const std::string& key, const Json& v) {
              if (!v.is_number_integer()) return false;
              p.floats.emplace_back(key, float(v.get<int64_t>()));
              return true;
            }) &&
            ForMembers(json, "vectors", error, [&](const std::string& key, const Json& v) {
              Vector4 vector;
              if (!ReadVector(v, vector)) return false;
              p.vectors.emplace_back(key, vector);
              return true;
            }) &&
            ForMembers(json, "colors", error, [&](const std::string& key, const Json& v) {
              Vector4 vector;
              if (!ReadVector(v, vector)) return false;
              if (v.is_array() && v.size() == 3) vector.w = 1.0f;  // [r, g, b] is opaque
              p.vectors.emplace_back(key, vector);
              return true;
            });
  if (!ok) return false;
  if (auto keywords = json.find("keywords"); keywords != json.end()) {
    if (!keywords->is_array()) {
      error = "\"keywords\" must be a list of texts";
      return false;
    }
    for (const Json& k : *keywords) {
      if (!k.is_string()) {
        error = "\"keywords\" must be a list of texts";
        return false;
      }
      p.keywords.push_back(k.get<std::string>());
    }
  }
  auto queue = json.find("renderQueue");
  if (queue != json.end() && !queue->is_number_integer()) {
    error = "\"renderQueue\" must be an integer";
    return false;
  }
  auto* material = New<Material>(shader->get<std::string>());
  material->SetName(name);
  if (queue != json.end()) material->SetRenderQueue(int(queue->get<int64_t>()));
  for (auto& [key, texture] : p.textures) material->SetTexture(key, texture);
  for (auto& [key, value] : p.floats) material->SetFloat(key, value);
  for (auto& [key, value] : p.vectors) material->SetVector(key, value);
  for (auto& keyword : p.keywords) material->EnableKeyword(keyword);
  out.main = material;
  return true;
}

bool MakeAtlas(const std::string& name, const std::vector<uint8_t>& bytes, const AssetLookup& lookup,
               MadeAsset& out, std::string& error) {
  Json json;
  if (!ParseObject(bytes, json, error)) return false;
  std::string atlasTexture;
  if (auto t = json.find("texture"); t != json.end()) {
    if (!t->is_string()) {
      error = "\"texture\" must be a text";
      return false;
    }
    atlasTexture = t->get<std::string>();
  }
  auto sprites = json.find("sprites");
  if (sprites == json.end() || !sprites->is_array()) {
    error = "an atlas needs a list \"sprites\"";
    return false;
  }
  struct Cut {
    std::string name;
    Texture2D* texture;
    Rect rect;
    Vector2 pivot;
    float ppu;
    Vector4 border;
  };
  std::vector<Cut> cuts;
  for (size_t i = 0; i < sprites->size(); ++i) {
    const Json& s = (*sprites)[i];
    std::string where = "sprite " + std::to_string(i);
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      error = where + " needs a text \"name\"";
      return false;
    }
    Cut cut{s["name"].get<std::string>(), nullptr, {}, {0.5f, 0.5f}, Sprite::kDefaultPixelsPerUnit, {}};
    std::string textureName = atlasTexture;
    if (auto t = s.find("texture"); t != s.end()) {
      if (!t->is_string()) {
        error = where + ": \"texture\" must be a text";
        return false;
      }
      textureName = t->get<std::string>();
    }
    if (textureName.empty()) {
      error = where + " (" + cut.name + ") has no texture";
      return false;
    }
    cut.texture = FindTexture(lookup, textureName);
    if (cut.texture == nullptr) {
      error = where + " (" + cut.name + "): texture '" + textureName + "' not found";
      return false;
    }
    Vector4 v;
    if (auto r = s.find("rect"); r != s.end()) {
      if (!ReadVector(*r, v) || !r->is_array() || r->size() != 4) {
        error = where + " (" + cut.name + "): \"rect\" must be [x, y, width, height]";
        return false;
      }
      cut.rect = Rect(v.x, v.y, v.z, v.w);
    } else {
      cut.rect = Rect(0, 0, float(cut.texture->width()), float(cut.texture->height()));
    }
    if (cut.rect.x < 0 || cut.rect.y < 0 || cut.rect.width <= 0 || cut.rect.height <= 0 ||
        cut.rect.xMax() > float(cut.texture->width()) || cut.rect.yMax() > float(cut.texture->height())) {
      error = where + " (" + cut.name + "): rectangle " + cut.rect.ToString() + " lies outside texture '" +
              textureName + "'";
      return false;
    }
    if (auto pv = s.find("pivot"); pv != s.end()) {
      if (!ReadVector(*pv, v)) {
        error = where + " (" + cut.name + "): bad \"pivot\"";
        return false;
      }
      cut.pivot = Vector2(v.x, v.y);
    }
    if (auto b = s.find("border"); b != s.end()) {
      if (!ReadVector(*b, cut.border)) {
        error = where + " (" + cut.name + "): bad \"border\"";
        return false;
      }
    }
    if (auto ppu = s.find("pixelsPerUnit"); ppu != s.end()) {
      if (!ppu->is_number() || !(ppu->get<float>() > 0)) {
        error = where + " (" + cut.name + "): \"pixelsPerUnit\" must be a positive number";
        return false;
      }
      cut.ppu = ppu->get<float>();
    }
    cuts.push_back(std::move(cut));
  }
  auto* atlas = New<SpriteAtlas>();
  atlas->SetName(name);
  for (const Cut& cut : cuts) {
    auto* sprite = New<Sprite>(cut.texture, cut.rect, cut.pivot, cut.ppu, cut.border);
    sprite->SetName(cut.name);
    atlas->Add(sprite);
    out.parts.push_back(sprite);
  }
  out.main = atlas;
  return true;
}

std::vector<Ref<Object>>& Tracked() {
  static std::vector<Ref<Object>> tracked;
  return tracked;
}

}  // namespace

bool MakeAsset(AssetKind kind, const std::string& name, const std::vector<uint8_t>& bytes,
               const AssetLookup& lookup, MadeAsset& out, std::string& error) {
  out = MadeAsset{};
  switch (kind) {
    case AssetKind::Texture2D: {
      auto* texture = New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
      texture->SetName(name);
      if (!texture->TryLoadImage(bytes.data(), bytes.size(), false, error)) {
        Object::DestroyImmediate(texture);
        return false;
      }
      out.main = texture;
      return true;
    }
    case AssetKind::TextAsset:
      out.main = New<TextAsset>(name, bytes);
      return true;
    case AssetKind::AudioClip:
      out.main = AudioClip::FromWav(name, bytes.data(), bytes.size(), error);
      return out.main != nullptr;
    case AssetKind::Material: return MakeMaterial(name, bytes, lookup, out, error);
    case AssetKind::SpriteAtlas: return MakeAtlas(name, bytes, lookup, out, error);
    case AssetKind::Manifest: {
      std::vector<bundle::ManifestBundle> bundles;
      if (!bundle::ParseManifest(bytes, bundles, error)) return false;
      std::vector<AssetBundleManifest::Bundle> list;
      for (auto& b : bundles) list.push_back({std::move(b.name), std::move(b.dependencies), std::move(b.hash)});
      auto* manifest = New<AssetBundleManifest>(std::move(list));
      manifest->SetName(name);
      out.main = manifest;
      return true;
    }
    case AssetKind::Prefab:
      try {
        out.main = Prefab::Create(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name,
                                  MakeResolver(lookup));
      } catch (const std::exception& e) {
        error = e.what();
        return false;
      }
      return true;
    case AssetKind::Sprite:
    case AssetKind::Any: break;
  }
  error = std::string("cannot make an asset of kind ") + AssetKindName(kind);
  return false;
}

Sprite* WholeTextureSprite(Texture2D* texture) {
  auto* sprite = New<Sprite>(texture, Rect(0, 0, float(texture->width()), float(texture->height())),
                             Vector2(0.5f, 0.5f), Sprite::kDefaultPixelsPerUnit, Vector4());
  sprite->SetName(texture->name());
  return sprite;
}

void CompleteLater(std::shared_ptr<AsyncOperation> request, std::function<void()> work) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    work();
    request->Complete();
    return;
  }
  int64_t startFrame = Time::frameCount();
  auto id = std::make_shared<int>(0);
  *id = engine->AddFrameHook(FramePhase::Tasks, [engine, request, work = std::move(work), startFrame, id] {
    if (Time::frameCount() <= startFrame || request->isDone()) return;
    // Removing the running hook may drop this closure: keep what is still needed on the stack.
    auto keepRequest = request;
    auto keepWork = work;
    int keepId = *id;
    keepWork();
    engine->RemoveFrameHook(keepId);
    keepRequest->Complete();
  });
}

void TrackLoadedAsset(Object* asset) {
  if (asset == nullptr) return;
  auto& tracked = Tracked();
  // Dead handles are dropped whenever the list has doubled since the last sweep.
  static size_t sweptSize = 0;
  if (tracked.size() >= 2 * sweptSize + 64) {
    std::erase_if(tracked, [](const Ref<Object>& r) { return !r; });
    sweptSize = tracked.size();
  }
  tracked.emplace_back(asset);
}

std::vector<Object*> TrackedAssets() {
  std::vector<Object*> out;
  auto& tracked = Tracked();
  std::erase_if(tracked, [](const Ref<Object>& r) { return !r; });
  for (const Ref<Object>& r : tracked) out.push_back(r.get());
  return out;
}

}  // namespace engine::detail
