// The engine's assets as scripts see them, with their basic members: textures (what callbacks
// hand over for screenshots and downloaded pictures), text assets, audio clips, sprites, atlases
// and materials. Modules add members of their own by reopening a class:
// script::Class<engine::Texture2D>(state, "Texture2D").Method(...).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/AssetBundle.h"
#include "engine/asset/AssetKind.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/Resources.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture.h"
#include "engine/asset/Texture2D.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/AsyncOperation.h"
#include "script/Lua.h"

namespace script {

// An asset type named by a script: a bound class table (Texture2D) or its name ("Texture2D").
struct AssetType {
  // Any stands for a type left unsaid; Convert below either replaces it with a parsed kind or
  // throws.
  engine::AssetKind kind = engine::AssetKind::Any;
};

// Lets bound functions take an AssetType, alone or as std::optional. Is looks only at the Lua
// type, so a table that is no bound class still passes there and is refused later by From, which
// throws an ArgError naming the argument's index.
template <>
struct Convert<AssetType> {
  // Reduces both spellings to a class name, then lets ParseAssetKind turn that into a kind, so
  // Texture2D and "Texture2D" give the same result. On the paths that return, the Lua stack is
  // left as it was found.
  static AssetType From(lua_State* L, int index) {
    std::string name;
    // lua_getmetatable pushes nothing when the table has no metatable, so a plain table drops
    // through both tests to the throw with nothing to pop.
    if (lua_type(L, index) == LUA_TTABLE && lua_getmetatable(L, index)) {
      lua_pushliteral(L, "__class");
      // The key is now on top and the metatable just below it, hence -2. The raw read swaps the
      // key for its value without running any metamethod.
      lua_rawget(L, -2);
      // Null when "__class" is absent or is not userdata, as with a table whose metatable has
      // nothing to do with bound classes.
      const auto* cls = static_cast<const detail::ClassInfo*>(lua_touserdata(L, -1));
      // Drops the value and the metatable. cls stays usable, since it points at the class record
      // and not at the stack slot.
      lua_pop(L, 2);
      if (cls != nullptr) name = cls->name;
    } else if (lua_type(L, index) == LUA_TSTRING) {
      // Copied at once, because the characters belong to Lua. The copy ends at the first zero
      // byte, if the string holds one.
      name = lua_tostring(L, index);
    } else {
      throw detail::ArgError{index, "asset type"};
    }
    // Scripts may name the base class: LoadAsset("icon", Texture) asks for the same kind as
    // LoadAsset("icon", Texture2D).
    if (name == "Texture") name = "Texture2D";
    std::optional<engine::AssetKind> kind = engine::ParseAssetKind(name);
    // The message quotes the name after the Texture alias has been applied.
    if (!kind) throw detail::ArgError{index, "asset type", "'" + name + "' is not an asset type"};
    return AssetType{*kind};
  }
  // Numbers are refused even though Lua would turn them into strings on request; only a real
  // string or a table counts.
  static int Is(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TTABLE ? kExact : kNoMatch;
  }
};

namespace detail {

namespace {

using engine::AudioClip;
using engine::Color;
using engine::FilterMode;
using engine::Material;
using engine::Sprite;
using engine::SpriteAtlas;
using engine::TextAsset;
using engine::Texture;
using engine::Texture2D;
using engine::TextureFormat;
using engine::TextureWrapMode;
using engine::Vector2;
using engine::Vector4;

// Assets a script can reach stay in the asset store (HoldWhileReferenced), as with any other owner.
void BindTextures(State& s) {
  // The strings are what scripts write, so renaming one breaks scripts even when the C++ enum
  // stays the same.
  Enum<FilterMode>(s, "FilterMode",
                   {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}, {"Trilinear", FilterMode::Trilinear}});
  Enum<TextureWrapMode>(s, "TextureWrapMode",
                        {{"Repeat", TextureWrapMode::Repeat},
                         {"Clamp", TextureWrapMode::Clamp},
                         {"Mirror", TextureWrapMode::Mirror},
                         {"MirrorOnce", TextureWrapMode::MirrorOnce}});
  Enum<TextureFormat>(s, "TextureFormat",
                      {{"Alpha8", TextureFormat::Alpha8},
                       {"RGB24", TextureFormat::RGB24},
                       {"RGBA32", TextureFormat::RGBA32},
                       {"ARGB32", TextureFormat::ARGB32}});

  // A property given one function can only be read: width and height have no setter here, while
  // filterMode and wrapMode do. Texture has no constructor here; scripts create the derived
  // Texture2D.
  Class<Texture>(s, "Texture")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Property("width", &Texture::width)
      .Property("height", &Texture::height)
      .Property("filterMode", &Texture::filterMode, &Texture::SetFilterMode)
      .Property("wrapMode", &Texture::wrapMode, &Texture::SetWrapMode);

  // Two constructor forms: width and height alone, or all four arguments. The lambdas for Apply,
  // LoadImage and EncodeToJPG take std::optional so that a script can leave trailing arguments
  // out, and the default is filled in here; EncodeToJPG() uses quality 75.
  Class<Texture2D>(s, "Texture2D")
      .Base<Texture>()
      .Constructor([](int width, int height) { return engine::New<Texture2D>(width, height); },
                   [](int width, int height, TextureFormat format, bool mipChain) {
                     return engine::New<Texture2D>(width, height, format, mipChain);
                   })
      .Property("format", &Texture2D::format)
      .Property("isReadable", &Texture2D::isReadable)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("SetPixel", &Texture2D::SetPixel)
      .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
      .Method("Apply", [](Texture2D& t, std::optional<bool> updateMipmaps, std::optional<bool> makeNoLongerReadable) {
        // Apply() runs as Apply(true, false), so a script has to ask before the texture stops
        // being readable.
        t.Apply(updateMipmaps.value_or(true), makeNoLongerReadable.value_or(false));
      })
      .Method("LoadImage", [](Texture2D& t, const std::vector<uint8_t>& data, std::optional<bool> markNonReadable) {
        // Without the second argument false is passed on, matching the default used by Apply.
        return t.LoadImage(data, markNonReadable.value_or(false));
      })
      .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
      .Method("EncodeToJPG", [](const Texture2D& t, std::optional<int> quality) { return t.EncodeToJPG(quality.value_or(75)); })
      .Method("Reinitialize", [](Texture2D& t, int width, int height) { return t.Reinitialize(width, height); });
}

// Apart from Material, the classes bound here have getters and lookups only, with no constructor
// and no setter.
void BindOtherAssets(State& s) {
  // text goes through a lambda that builds a std::string, so the value handed to the Lua
  // conversion owns its characters.
  Class<TextAsset>(s, "TextAsset")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Property("text", [](const TextAsset& t) { return std::string(t.text()); })
      .Property("bytes", &TextAsset::bytes)
      .Property("dataSize", &TextAsset::dataSize);

  // samples counts frames per channel, not single values: one second of stereo at 48000 Hz has
  // samples 48000 and length 1, although it holds 96000 floats.
  Class<AudioClip>(s, "AudioClip")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Property("length", &AudioClip::length)
      .Property("samples", &AudioClip::samples)
      .Property("channels", &AudioClip::channels)
      .Property("frequency", &AudioClip::frequency);

  Class<Sprite>(s, "Sprite")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Property("texture", &Sprite::texture)
      .Property("rect", &Sprite::rect)
      .Property("pivot", &Sprite::pivot)
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .Property("border", &Sprite::border);

  Class<SpriteAtlas>(s, "SpriteAtlas")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Property("spriteCount", &SpriteAtlas::spriteCount)
      .Method("GetSprite", &SpriteAtlas::GetSprite)
      .Method("GetSprites", &SpriteAtlas::GetSprites);

  // The constructors differ by argument type: a string names a shader, another Material is copied.
  // Members such as SetColor exist both with and without a property name, so their address alone
  // would be ambiguous; the lambdas pick the overload. Members bound by plain address need no such
  // help.
  Class<Material>(s, "Material")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Constructor([](const std::string& shaderName) { return engine::New<Material>(shaderName); },
                   [](const Material& other) { return engine::New<Material>(other); })
      .Property("shaderName", &Material::shaderName)
      .Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue)
      .Property("color", [](const Material& m) { return m.color(); }, [](Material& m, const Color& c) { m.SetColor(c); })
      .Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture)
      .Property("mainTextureScale", &Material::mainTextureScale, &Material::SetMainTextureScale)
      .Property("mainTextureOffset", &Material::mainTextureOffset, &Material::SetMainTextureOffset)
      .Method("HasProperty", &Material::HasProperty)
      .Method("SetFloat", &Material::SetFloat)
      .Method("GetFloat", &Material::GetFloat)
      .Method("SetInt", &Material::SetInt)
      .Method("GetInt", &Material::GetInt)
      .Method("SetVector", &Material::SetVector)
      .Method("GetVector", &Material::GetVector)
      .Method("SetColor", [](Material& m, std::string_view name, const Color& c) { m.SetColor(name, c); })
      .Method("GetColor", [](const Material& m, std::string_view name) { return m.GetColor(name); })
      .Method("SetTexture", [](Material& m, std::string_view name, Texture* t) { m.SetTexture(name, t); })
      .Method("GetTexture", [](const Material& m, std::string_view name) { return m.GetTexture(name); })
      .Method("EnableKeyword", &Material::EnableKeyword)
      .Method("DisableKeyword", &Material::DisableKeyword)
      .Method("IsKeywordEnabled", &Material::IsKeywordEnabled);
}

// Binds what scripts load with: operations, scene loading, prefabs and bundles. Base classes are
// bound ahead of the classes that name them.
void BindBundles(State& s) {
  using engine::AssetBundle;
  using engine::AsyncOperation;
  // Operations are not bound as engine Objects and take no hold in the asset store, unlike the
  // asset classes around them.
  Class<AsyncOperation>(s, "AsyncOperation")
      .Property("isDone", &AsyncOperation::isDone)
      .Property("progress", &AsyncOperation::progress)
      .Property("allowSceneActivation", &AsyncOperation::allowSceneActivation, &AsyncOperation::SetAllowSceneActivation)
      .Property("priority", &AsyncOperation::priority, &AsyncOperation::SetPriority);
  Class<engine::AssetBundleCreateRequest>(s, "AssetBundleCreateRequest")
      .Base<AsyncOperation>()
      .Property("assetBundle", &engine::AssetBundleCreateRequest::assetBundle);

  // Scene loads as operations a coroutine can wait for.
  struct SceneManagerClass {};
  Enum<engine::LoadSceneMode>(s, "LoadSceneMode",
                              {{"Single", engine::LoadSceneMode::Single}, {"Additive", engine::LoadSceneMode::Additive}});
  // Adds no members of its own. The binding gives the operation a script class whose base supplies
  // isDone, progress and allowSceneActivation.
  Class<engine::SceneOperation>(s, "SceneOperation").Base<AsyncOperation>();
  // SceneManagerClass is an empty local struct that serves only as the type Class needs; no
  // instance is made here, and the one member is static. A call without a mode loads as Single.
  Class<SceneManagerClass>(s, "SceneManager")
      .StaticMethod("LoadSceneAsync", [](std::string_view nameOrPath, std::optional<engine::LoadSceneMode> mode) {
        return engine::SceneManager::LoadSceneAsync(nameOrPath, mode.value_or(engine::LoadSceneMode::Single));
      });

  // Prefabs (what LoadAsset(name, GameObject) gives): Object.Instantiate makes their copies.
  Class<engine::Prefab>(s, "Prefab")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release);

  // Turns a type argument left out into Any. The methods below capture this lambda by value,
  // because they are called long after this function has returned; a reference would dangle.
  auto kindOf = [](const std::optional<AssetType>& type) { return type ? type->kind : engine::AssetKind::Any; };
  // LoadAsset("icon") searches with Any, while LoadAsset("icon", Sprite) passes the Sprite kind,
  // which tells a texture from the sprite made of it. The two LoadFromFile forms are static,
  // called on the class and not on a bundle.
  Class<AssetBundle>(s, "AssetBundle")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Method("LoadAsset", [kindOf](AssetBundle& self, std::string_view name, std::optional<AssetType> type) {
        return self.LoadAsset(name, kindOf(type));
      })
      .Method("LoadAllAssets", [kindOf](AssetBundle& self, std::optional<AssetType> type) { return self.LoadAllAssets(kindOf(type)); })
      .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
      .Method("GetAllScenePaths", &AssetBundle::GetAllScenePaths)
      .Method("Contains", &AssetBundle::Contains)
      .Method("Unload", &AssetBundle::Unload)
      .StaticMethod("LoadFromFile", &AssetBundle::LoadFromFile)
      .StaticMethod("LoadFromFileAsync", &AssetBundle::LoadFromFileAsync);
}

}  // namespace

// The entry point for this module's bindings. Textures come first, ahead of the sprites and
// materials whose properties return them, and bundles last.
void RegisterAssets(State& state) {
  BindTextures(state);
  BindOtherAssets(state);
  BindBundles(state);
}

}  // namespace detail
}  // namespace script
