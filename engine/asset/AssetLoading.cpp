/*
 * Turns the bytes of one stored file into engine objects, with MakeAsset choosing the path by
 * kind. Materials and atlases are first read into plain records, then checked, then have their
 * textures resolved through the caller's lookup, and only after that are objects created, so a
 * reported failure leaves none half built. CheckAssetFile shares the parsers but resolves no
 * references, so it can pass a file that MakeAsset later rejects. The rest supports loading:
 * CompleteLater defers work to a later frame, and a process-wide list of handles remembers loaded
 * assets. That list and the font maker are shared state without a lock here.
 */
#include "engine/asset/AssetLoading.h"

#include <optional>

#include "engine/asset/AssetBundleManifest.h"
#include "engine/json/Json.h"
#include "engine/json/OrderedMap.h"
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

// ---- the description files, as records of the engine's JSON reader ----

// A vector written as [x, y, z, w] (1 to 4 numbers, missing ones 0) or as an object with
// "x".."w" or "r".."a" members; `count` is how many numbers an array gave.
struct LooseVector {
  Vector4 value;
  int count = 4;
  // Tells the two spellings apart when `count` cannot: an object also has count 4. The atlas
  // "rect" check depends on it.
  bool array = false;
};

}  // namespace
}  // namespace engine::detail

namespace engine {

// A specialization must sit in a namespace enclosing its template, so the unnamed namespace is
// closed and reopened around it. It must also come before the records below, whose fields use it.
template <>
struct FieldCodec<detail::LooseVector> {
  static constexpr bool kSupported = true;
  // Writes the list form whatever form was read, so an object comes back as a list of four
  // numbers.
  static json::Value Write(const detail::LooseVector& v, FieldWriteContext&) {
    json::Value out = json::Value::EmptyArray();
    for (int i = 0; i < v.count; ++i) out.Push(v.value[i]);
    return out;
  }
  static void Read(const json::Value& v, detail::LooseVector& out, FieldReadContext&) {
    // Drops the field's default before reading. An atlas pivot of [0.25] therefore gives (0.25, 0)
    // and does not keep the default 0.5 for y.
    out = detail::LooseVector{};
    if (v.isArray()) {
      if (v.empty() || v.size() > 4) throw json::JsonError("expected 1 to 4 numbers, got " + std::to_string(v.size()));
      for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].isNumber()) field_detail::Mismatch("a number", v[i]);
        out.value[int(i)] = float(v[i].AsDouble());
      }
      out.count = int(v.size());
      out.array = true;
      return;
    }
    if (!v.isObject()) field_detail::Mismatch("a list of numbers or an object", v);
    static const char* kNames[2][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
    // The first set with at least one member present wins and the other is ignored: {"x": 1, "g":
    // 2} reads as (1, 0, 0, 0). Members missing from the winning set stay 0.
    for (auto& set : kNames) {
      bool any = false;
      for (int i = 0; i < 4; ++i) {
        const json::Value* member = v.Find(set[i]);
        if (member == nullptr) continue;
        if (!member->isNumber()) {
          // Mismatch is not told which member failed, so its error is caught here and passed on
          // together with the member's key.
          try {
            field_detail::Mismatch("a number", *member);
          } catch (const json::JsonError&) {
            field_detail::RethrowWithin(set[i]);
          }
        }
        out.value[i] = float(member->AsDouble());
        any = true;
      }
      if (any) return;
    }
    // An object with none of the eight names is an error, not a zero vector.
    throw json::JsonError("expected x, y, z, w or r, g, b, a members");
  }
  static bool HasRefs() { return false; }
  static void Remap(detail::LooseVector&, RefRemapper&) {}
};

}  // namespace engine

namespace engine::detail {
namespace {

struct MaterialFile {
  std::string shader;
  // When unset, MakeMaterial leaves the new material's own queue alone.
  std::optional<int> renderQueue;
  OrderedMap<std::string, std::optional<std::string>> textures;  // null: no texture
  OrderedMap<std::string, float> floats;
  OrderedMap<std::string, int64_t> ints;
  OrderedMap<std::string, LooseVector> vectors;
  OrderedMap<std::string, LooseVector> colors;
  std::vector<std::string> keywords;
  static void DeclareFields(FieldList<MaterialFile>& f) {
    f("shader", &MaterialFile::shader)("renderQueue", &MaterialFile::renderQueue)(
        "textures", &MaterialFile::textures)("floats", &MaterialFile::floats)("ints", &MaterialFile::ints)(
        "vectors", &MaterialFile::vectors)("colors", &MaterialFile::colors)("keywords", &MaterialFile::keywords);
  }
};

// The optional fields keep "left out" distinct from a given value, because their defaults depend
// on the atlas or on a texture that is not known while parsing.
struct AtlasSprite {
  std::string name;
  std::optional<std::string> texture;  // the atlas's when missing
  std::optional<LooseVector> rect;     // the whole texture when missing
  LooseVector pivot{Vector4(0.5f, 0.5f, 0, 0), 2};
  LooseVector border{Vector4(), 4};
  float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
  static void DeclareFields(FieldList<AtlasSprite>& f) {
    f("name", &AtlasSprite::name)("texture", &AtlasSprite::texture)("rect", &AtlasSprite::rect)(
        "pivot", &AtlasSprite::pivot)("border", &AtlasSprite::border)("pixelsPerUnit", &AtlasSprite::pixelsPerUnit);
  }
};

struct AtlasFile {
  std::string texture;
  // Optional so that a missing list can be refused; an empty list is accepted and makes an atlas
  // without sprites.
  std::optional<std::vector<AtlasSprite>> sprites;
  static void DeclareFields(FieldList<AtlasFile>& f) {
    f("texture", &AtlasFile::texture)("sprites", &AtlasFile::sprites);
  }
};

template <class T>
bool ReadRecord(const std::vector<uint8_t>& bytes, T& out, std::string& error) {
  // `out` is assigned only after the whole record has parsed, so a JsonError leaves it as it was.
  // Other exception types pass through to the caller.
  try {
    out = json::Read<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
  } catch (const json::JsonError& e) {
    error = e.what();
    return false;
  }
}

// The checks that span fields (or need more than a field's type says), made before anything exists.
bool ReadMaterialFile(const std::vector<uint8_t>& bytes, MaterialFile& file, std::string& error) {
  if (!ReadRecord(bytes, file, error)) return false;
  if (file.shader.empty()) {
    error = "a material needs a text \"shader\"";
    return false;
  }
  return true;
}

// Makes the checks that need no texture, which lets CheckAssetFile run them without a lookup.
// Whether a rectangle fits its texture is left to MakeAtlas.
bool ReadAtlasFile(const std::vector<uint8_t>& bytes, AtlasFile& file, std::string& error) {
  if (!ReadRecord(bytes, file, error)) return false;
  if (!file.sprites) {
    error = "an atlas needs a list \"sprites\"";
    return false;
  }
  for (size_t i = 0; i < file.sprites->size(); ++i) {
    const AtlasSprite& s = (*file.sprites)[i];
    std::string where = "sprite " + std::to_string(i);
    if (s.name.empty()) {
      error = where + " needs a text \"name\"";
      return false;
    }
    where += " (" + s.name + ")";
    // The atlas's texture steps in only when the sprite has none of its own; a sprite that gives
    // an empty name is refused, not redirected.
    if (s.texture.value_or(file.texture).empty()) {
      error = where + " has no texture";
      return false;
    }
    // The list form is required because the four numbers mean x, y, width and height here, which
    // x, y, z, w members would not say. Testing `count` alone would let objects through.
    if (s.rect && (!s.rect->array || s.rect->count != 4)) {
      error = where + ": \"rect\" must be [x, y, width, height]";
      return false;
    }
    // Written as a negated > so that NaN fails as well as zero and negative values.
    if (!(s.pixelsPerUnit > 0)) {
      error = where + ": \"pixelsPerUnit\" must be a positive number";
      return false;
    }
  }
  return true;
}

// Null covers an absent lookup, an unknown name and an object that is no Texture2D; callers do not
// learn which.
Texture2D* FindTexture(const AssetLookup& lookup, std::string_view name) {
  return lookup ? dynamic_cast<Texture2D*>(lookup(AssetKind::Texture2D, name)) : nullptr;
}

// A texture that cannot be found costs only a warning and the material is still made, unlike in
// MakeAtlas, where it fails the whole asset.
bool MakeMaterial(const std::string& name, const std::vector<uint8_t>& bytes, const AssetLookup& lookup,
                  MadeAsset& out, std::string& error) {
  MaterialFile file;
  if (!ReadMaterialFile(bytes, file, error)) return false;
  std::vector<std::pair<std::string, Texture2D*>> textures;
  for (const auto& [key, textureName] : file.textures) {
    Texture2D* texture = textureName ? FindTexture(lookup, *textureName) : nullptr;
    // A JSON null asks for no texture and stays silent, while a name that finds nothing is logged.
    // Both go on to SetTexture as null.
    if (textureName && texture == nullptr)
      Log::Warning("Material '" + name + "': texture '" + *textureName + "' for " + key + " not found");
    textures.emplace_back(key, texture);
  }
  auto* material = New<Material>(file.shader);
  material->SetName(name);
  if (file.renderQueue) material->SetRenderQueue(*file.renderQueue);
  for (auto& [key, texture] : textures) material->SetTexture(key, texture);
  for (const auto& [key, value] : file.floats) material->SetFloat(key, value);
  // Integers end up as floats, which are exact only up to 16777216: 16777217 becomes 16777216.
  // They are applied after "floats", through the same setter.
  for (const auto& [key, value] : file.ints) material->SetFloat(key, float(value));
  for (const auto& [key, value] : file.vectors) material->SetVector(key, value.value);
  // `count` shows whether alpha was written: [1, 0.5, 0] becomes (1, 0.5, 0, 1), but [1, 0.5]
  // keeps alpha 0. An object counts as 4, so alpha is 0 there unless "a" is given.
  for (const auto& [key, value] : file.colors) {
    Vector4 color = value.value;
    if (value.count == 3) color.w = 1.0f;  // [r, g, b] is opaque
    material->SetVector(key, color);
  }
  for (const std::string& keyword : file.keywords) material->EnableKeyword(keyword);
  out.main = material;
  return true;
}

// Works in two passes: the first resolves and checks every sprite, the second creates the objects.
// An error in the last sprite thus needs no clean-up of earlier ones.
bool MakeAtlas(const std::string& name, const std::vector<uint8_t>& bytes, const AssetLookup& lookup,
               MadeAsset& out, std::string& error) {
  AtlasFile file;
  if (!ReadAtlasFile(bytes, file, error)) return false;
  struct Cut {
    // Points into file.sprites, which must not be resized while the cuts are in use.
    const AtlasSprite* source;
    Texture2D* texture;
    Rect rect;
  };
  std::vector<Cut> cuts;
  for (size_t i = 0; i < file.sprites->size(); ++i) {
    const AtlasSprite& s = (*file.sprites)[i];
    std::string where = "sprite " + std::to_string(i) + " (" + s.name + ")";
    std::string textureName = s.texture.value_or(file.texture);
    Texture2D* texture = FindTexture(lookup, textureName);
    if (texture == nullptr) {
      error = where + ": texture '" + textureName + "' not found";
      return false;
    }
    Rect rect = s.rect ? Rect(s.rect->value.x, s.rect->value.y, s.rect->value.z, s.rect->value.w)
                       : Rect(0, 0, float(texture->width()), float(texture->height()));
    // Touching the edge is allowed: on a 64 x 64 texture [48, 0, 16, 16] ends at 64 and passes,
    // while [56, 0, 16, 16] ends at 72 and fails.
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.xMax() > float(texture->width()) ||
        rect.yMax() > float(texture->height())) {
      error = where + ": rectangle " + rect.ToString() + " lies outside texture '" + textureName + "'";
      return false;
    }
    cuts.push_back({&s, texture, rect});
  }
  auto* atlas = New<SpriteAtlas>();
  atlas->SetName(name);
  for (const Cut& cut : cuts) {
    const AtlasSprite& s = *cut.source;
    auto* sprite = New<Sprite>(cut.texture, cut.rect, Vector2(s.pivot.value.x, s.pivot.value.y), s.pixelsPerUnit,
                               s.border.value);
    sprite->SetName(s.name);
    atlas->Add(sprite);
    // Reports the sprites beside the atlas, so the caller knows about each object made and not
    // just `main`.
    out.parts.push_back(sprite);
  }
  out.main = atlas;
  return true;
}

// Built on first use. An entry tests false once its object is gone, which is how the sweeps below
// find dead ones.
std::vector<Ref<Object>>& Tracked() {
  static std::vector<Ref<Object>> tracked;
  return tracked;
}

}  // namespace

namespace {
// Null until SetFontAssetMaker is called; MakeAsset then fails for fonts with an error of its own.
FontAssetMaker g_fontMaker = nullptr;

// TrueType, OpenType (CFF) and collection files begin with one of these tags.
bool LooksLikeFont(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 12) return false;
  const std::string_view tag(reinterpret_cast<const char*>(bytes.data()), 4);
  // The first tag holds zero bytes, so its length is given explicitly; without it the view would
  // stop at the leading zero and not be four bytes long.
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}
}  // namespace

// Replaces the previous maker; passing null makes fonts fail to load again.
void SetFontAssetMaker(FontAssetMaker maker) { g_fontMaker = maker; }

// Returns false with `error` set when the asset cannot be made. References inside materials,
// atlases and prefabs go through `lookup`, so what they find depends on the caller.
bool MakeAsset(AssetKind kind, const std::string& name, const std::vector<uint8_t>& bytes,
               const AssetLookup& lookup, MadeAsset& out, std::string& error) {
  // Clears results of an earlier call, so a failure cannot leave old objects in `out`.
  out = MadeAsset{};
  switch (kind) {
    case AssetKind::Texture2D: {
      // The 1 x 1 texture is only a start for TryLoadImage to fill. It exists before decoding
      // begins, so the failure branch has to destroy it or it would stay behind.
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
      out.main = AudioClip::FromBytes(name, bytes, error);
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
      // Prefab::Create reports bad input by throwing; the handler turns that into the
      // false-and-error result the other kinds give.
      try {
        out.main = Prefab::Create(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name,
                                  MakeResolver(lookup));
      } catch (const std::exception& e) {
        error = e.what();
        return false;
      }
      return true;
    case AssetKind::Font:
      // The bytes are checked before the maker, so a file that is no font is reported as such even
      // where no maker is installed.
      if (!LooksLikeFont(bytes)) {
        error = "not a TrueType or OpenType font";
        return false;
      }
      if (!g_fontMaker) {
        error = "fonts load only where the text renderer is installed";
        return false;
      }
      out.main = g_fontMaker(name, bytes, error);
      return out.main != nullptr;
    // No file suffix yields Sprite, and Any marks scenes, so neither can be built from bytes here.
    // Sprites come from an atlas or from WholeTextureSprite.
    case AssetKind::Sprite:
    case AssetKind::Any: break;
  }
  error = std::string("cannot make an asset of kind ") + AssetKindName(kind);
  return false;
}

// Checks a file without keeping any object. Names of textures or other assets inside it are not
// looked up. For a scene `kind` is ignored, and parser exceptions end up in `error`.
bool CheckAssetFile(AssetKind kind, bool scene, const std::vector<uint8_t>& bytes, const std::string& origin,
                    std::string& error) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  try {
    if (scene) {
      (void)SceneFile::Parse(text, origin);
      return true;
    }
    switch (kind) {
      case AssetKind::Prefab: (void)SceneFile::ParsePrefab(text, origin); return true;
      case AssetKind::Material: {
        MaterialFile file;
        return ReadMaterialFile(bytes, file, error);
      }
      case AssetKind::SpriteAtlas: {
        AtlasFile file;
        return ReadAtlasFile(bytes, file, error);
      }
      case AssetKind::Manifest: {
        std::vector<bundle::ManifestBundle> bundles;
        return bundle::ParseManifest(bytes, bundles, error);
      }
      case AssetKind::AudioClip: {
        // Sound has no separate check, so a real clip is made under a throwaway name and destroyed
        // at once.
        AudioClip* clip = AudioClip::FromBytes("check", bytes, error);
        if (!clip) return false;
        Object::DestroyImmediate(clip);
        return true;
      }
      case AssetKind::Font:
        // Needs no font maker, so fonts can be checked where no text renderer is installed.
        if (LooksLikeFont(bytes)) return true;
        error = "not a TrueType or OpenType font";
        return false;
      // Textures and text assets are accepted without a look at their bytes; a picture is first
      // decoded in MakeAsset.
      default: return true;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Makes a new sprite on each call, with no cache, so a caller that wants the same one again must
// keep it. The texture must not be null. A 128 x 64 texture gives the rectangle (0, 0, 128, 64)
// with its pivot at the centre.
Sprite* WholeTextureSprite(Texture2D* texture) {
  auto* sprite = New<Sprite>(texture, Rect(0, 0, float(texture->width()), float(texture->height())),
                             Vector2(0.5f, 0.5f), Sprite::kDefaultPixelsPerUnit, Vector4());
  sprite->SetName(texture->name());
  return sprite;
}

// Runs `work` and then completes `request`. Without an engine both happen before this returns, so
// callers must be ready for a request that is already done.
void CompleteLater(std::shared_ptr<AsyncOperation> request, std::function<void()> work) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    work();
    request->Complete();
    return;
  }
  // A hook added during a frame could still run in that same frame. Requested in frame 10, the
  // work waits until the frame count is at least 11.
  int64_t startFrame = Time::frameCount();
  // The hook needs its own id to remove itself, but AddFrameHook returns it only after the closure
  // is built. The shared int lets it be filled in afterwards.
  auto id = std::make_shared<int>(0);
  *id = engine->AddFrameHook(FramePhase::Tasks, [engine, request, work = std::move(work), startFrame, id] {
    if (Time::frameCount() <= startFrame || request->isDone()) return;
    // Removing the running hook may drop this closure: keep what is still needed on the stack.
    auto keepRequest = request;
    auto keepWork = work;
    int keepId = *id;
    // The order matters: the work stores its result before Complete announces it, and the hook is
    // gone by then, so it cannot run the work again.
    keepWork();
    engine->RemoveFrameHook(keepId);
    keepRequest->Complete();
  });
}

// Null is ignored. Duplicates are not looked for: an asset passed twice is listed twice.
void TrackLoadedAsset(Object* asset) {
  if (asset == nullptr) return;
  auto& tracked = Tracked();
  // Dead handles are dropped whenever the list has doubled since the last sweep.
  static size_t sweptSize = 0;
  // The first sweep comes at 64 entries. If 50 survive it, the next waits for 2 * 50 + 64 = 164,
  // so the cost of sweeping stays small per added asset.
  if (tracked.size() >= 2 * sweptSize + 64) {
    std::erase_if(tracked, [](const Ref<Object>& r) { return !r; });
    sweptSize = tracked.size();
  }
  tracked.emplace_back(asset);
}

// Sweeps first, so no returned pointer is null. The pointers are plain and do not keep their
// objects alive, so use them before anything is destroyed.
std::vector<Object*> TrackedAssets() {
  std::vector<Object*> out;
  auto& tracked = Tracked();
  std::erase_if(tracked, [](const Ref<Object>& r) { return !r; });
  for (const Ref<Object>& r : tracked) out.push_back(r.get());
  return out;
}

}  // namespace engine::detail
