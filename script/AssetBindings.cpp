// The engine's assets as scripts see them, with their basic members: textures (what callbacks
// hand over for screenshots and downloaded pictures), text assets, audio clips, sprites, atlases
// and materials. Modules add members of their own by reopening a class:
// script::Class<engine::Texture2D>(state, "Texture2D").Method(...).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture.h"
#include "engine/asset/Texture2D.h"
#include "script/Lua.h"

namespace script::detail {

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

// Declares the engine's asset classes and three texture enums to one script State, so Lua code can
// read, create and change these assets. RegisterAssets is the way in: it runs BindTextures, then
// BindOtherAssets, and both write into the State they are given. Each class is one chain that
// names its base and adds members, either as a pointer to an engine method or as a small lambda,
// for instance where arguments may be left out. At call time the Convert specialisations turn Lua
// values into the C++ types in these signatures, so a parameter's type decides what a script may
// pass.
void BindTextures(State& s) {
  Enum<FilterMode>(s, "FilterMode",
                   {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}, {"Trilinear", FilterMode::Trilinear}});
  Enum<TextureWrapMode>(s, "TextureWrapMode",
                        {{"Repeat", TextureWrapMode::Repeat},
                         {"Clamp", TextureWrapMode::Clamp},
                         {"Mirror", TextureWrapMode::Mirror},
                         {"MirrorOnce", TextureWrapMode::MirrorOnce}});
  // Enum values cross the boundary as plain integers, so a texture's format reads back in Lua as a
  // number to compare with these entries.
  Enum<TextureFormat>(s, "TextureFormat",
                      {{"Alpha8", TextureFormat::Alpha8},
                       {"RGB24", TextureFormat::RGB24},
                       {"RGBA32", TextureFormat::RGBA32},
                       {"ARGB32", TextureFormat::ARGB32}});

  // A property given one accessor is read-only to scripts; filterMode and wrapMode pass a setter
  // as well and can be assigned.
  Class<Texture>(s, "Texture")
      .Base<engine::Object>()
      .Property("width", &Texture::width)
      .Property("height", &Texture::height)
      .Property("filterMode", &Texture::filterMode, &Texture::SetFilterMode)
      .Property("wrapMode", &Texture::wrapMode, &Texture::SetWrapMode);

  Class<Texture2D>(s, "Texture2D")
      .Base<Texture>()
      .Constructor([](int width, int height) { return engine::New<Texture2D>(width, height); },
                   [](int width, int height, TextureFormat format, bool mipChain) {
                     // Nothing is optional in this form: mipChain must be a Lua boolean, as
                     // Convert<bool> rejects 0, 1 and nil.
                     return engine::New<Texture2D>(width, height, format, mipChain);
                   })
      .Property("format", &Texture2D::format)
      .Property("isReadable", &Texture2D::isReadable)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("SetPixel", &Texture2D::SetPixel)
      .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
      .Method("Apply", [](Texture2D& t, std::optional<bool> updateMipmaps, std::optional<bool> makeNoLongerReadable) {
        // An omitted or nil argument arrives as an empty optional and takes the default here:
        // t:Apply() runs Apply(true, false), and t:Apply(nil, true) runs Apply(true, true).
        // EncodeToJPG below uses the same pattern, with quality 75.
        t.Apply(updateMipmaps.value_or(true), makeNoLongerReadable.value_or(false));
      })
      .Method("LoadImage", [](Texture2D& t, const std::vector<uint8_t>& data, std::optional<bool> markNonReadable) {
        // The picture may come as a Lua string of raw bytes or as a table of integers 0..255; a
        // table value outside that range raises an argument error before LoadImage runs.
        return t.LoadImage(data, markNonReadable.value_or(false));
      })
      .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
      .Method("EncodeToJPG", [](const Texture2D& t, std::optional<int> quality) { return t.EncodeToJPG(quality.value_or(75)); })
      .Method("Reinitialize", [](Texture2D& t, int width, int height) { return t.Reinitialize(width, height); });
}

void BindOtherAssets(State& s) {
  // The text getter returns its own std::string, so what is pushed to Lua does not point into the
  // asset.
  Class<TextAsset>(s, "TextAsset")
      .Base<engine::Object>()
      .Property("text", [](const TextAsset& t) { return std::string(t.text()); })
      .Property("bytes", &TextAsset::bytes)
      .Property("dataSize", &TextAsset::dataSize);

  Class<AudioClip>(s, "AudioClip")
      .Base<engine::Object>()
      .Property("length", &AudioClip::length)
      .Property("samples", &AudioClip::samples)
      .Property("channels", &AudioClip::channels)
      .Property("frequency", &AudioClip::frequency);

  // With getters only, scripts can inspect a sprite through these properties but not assign them.
  Class<Sprite>(s, "Sprite")
      .Base<engine::Object>()
      .Property("texture", &Sprite::texture)
      .Property("rect", &Sprite::rect)
      .Property("pivot", &Sprite::pivot)
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .Property("border", &Sprite::border);

  Class<SpriteAtlas>(s, "SpriteAtlas")
      .Base<engine::Object>()
      .Property("spriteCount", &SpriteAtlas::spriteCount)
      .Method("GetSprite", &SpriteAtlas::GetSprite)
      .Method("GetSprites", &SpriteAtlas::GetSprites);

  // The two constructors are told apart by argument type: a string names a shader, a Material
  // userdata is copied into a new one. SetColor needs lambdas because the engine has one overload
  // for the main colour and one taking a property name. SetTexture takes a Texture pointer, so it
  // accepts a Texture2D too, and both nil and a destroyed texture reach the engine as null.
  Class<Material>(s, "Material")
      .Base<engine::Object>()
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

}  // namespace

// Bindings belong to the State passed in, so every further State needs its own call.
void RegisterAssets(State& state) {
  BindTextures(state);
  BindOtherAssets(state);
}

}  // namespace script::detail
