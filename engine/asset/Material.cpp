/*
 * Keeps a material's settings in tables keyed by property name and holds its shader only as a
 * name, looked up again at each query. Setters write through Put; getters read through Lookup and
 * fall back to a default when the name has no entry. The tables are independent, so one name can
 * hold a texture, a float and a vector at once.
 */
#include "engine/asset/Material.h"
#include "engine/asset/SceneSources.h"

#include <algorithm>

#include "engine/asset/Shader.h"
#include "engine/asset/Texture.h"

namespace engine {
namespace {

// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksMaterial = detail::InstallSceneHooks();

// The pointer leads into the map's own node, so it lasts only until that entry is erased. The maps
// compare with std::less<>, which lets find take the string_view without building a string.
template <class Map>
auto Lookup(const Map& map, std::string_view name) -> const typename Map::mapped_type* {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

template <class Map, class Value>
void Put(Map& map, std::string_view name, Value value) {
  auto it = map.find(name);
  if (it == map.end()) {
    map.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

}  // namespace

// The base is initialised before the member, so it reads the name before the move empties the
// parameter.
Material::Material(std::string shaderName) : Object(shaderName), shaderName_(std::move(shaderName)) {}

Material::Material(const Shader* shader)
    : Object(shader ? shader->name() : std::string()),
      shaderName_(shader ? shader->name() : std::string()) {}

// CloneObject copies through this list, so a new field must be added here or clones silently get
// its default.
Material::Material(const Material& other)
    : Object(other.name()),
      shaderName_(other.shaderName_),
      renderQueue_(other.renderQueue_),
      textures_(other.textures_),
      textureST_(other.textureST_),
      floats_(other.floats_),
      vectors_(other.vectors_),
      keywords_(other.keywords_) {}

Shader* Material::shader() const { return Shader::Find(shaderName_); }


int Material::passCount() const {
  const ShaderProgram* program = ShaderRegistry::Find(shaderName_);
  return program ? program->passCount : 0;
}

// Any negative value counts as unset, while an explicit 0 is kept.
int Material::renderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  const ShaderProgram* program = ShaderRegistry::Find(shaderName_);
  return program ? program->renderQueue : 2000;
}

// A name with only a scale or offset counts too, as does a texture set to null, because its entry
// stays in the table.
bool Material::HasProperty(std::string_view name) const {
  return textures_.count(name) || floats_.count(name) || vectors_.count(name) || textureST_.count(name);
}

void Material::SetTexture(std::string_view name, Texture* texture) { Put(textures_, name, Ref<Texture>(texture)); }

Texture* Material::GetTexture(std::string_view name) const {
  const Ref<Texture>* ref = Lookup(textures_, name);
  return ref ? ref->get() : nullptr;
}

// Scale and offset share one vector, so the current one is read first to keep the other half:
// offset (0.5, 0) then scale (2, 2) stores (2, 2, 0.5, 0).
void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
  const Vector4* current = Lookup(textureST_, name);
  Vector4 st = current ? *current : Vector4(1, 1, 0, 0);
  st.x = scale.x;
  st.y = scale.y;
  Put(textureST_, name, st);
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
  const Vector4* current = Lookup(textureST_, name);
  Vector4 st = current ? *current : Vector4(1, 1, 0, 0);
  st.z = offset.x;
  st.w = offset.y;
  Put(textureST_, name, st);
}

Vector2 Material::GetTextureScale(std::string_view name) const {
  const Vector4* st = Lookup(textureST_, name);
  return st ? Vector2(st->x, st->y) : Vector2(1, 1);
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  const Vector4* st = Lookup(textureST_, name);
  return st ? Vector2(st->z, st->w) : Vector2(0, 0);
}

// Names come out in the map's sorted order; one with only a scale or offset is not listed.
std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> names;
  for (const auto& [name, texture] : textures_) names.push_back(name);
  return names;
}

void Material::SetFloat(std::string_view name, float value) { Put(floats_, name, value); }

float Material::GetFloat(std::string_view name) const {
  const float* value = Lookup(floats_, name);
  return value ? *value : 0.0f;
}

// The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Floats hold whole numbers exactly
// up to 16777216; 16777217 set as an int reads back as 16777216.
int Material::GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }

void Material::SetVector(std::string_view name, const Vector4& value) { Put(vectors_, name, value); }

Vector4 Material::GetVector(std::string_view name) const {
  const Vector4* value = Lookup(vectors_, name);
  return value ? *value : Vector4();
}

// The check keeps each keyword in the list once, so enabling it twice needs only one disable.
void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

Object* Material::CloneObject() const { return New<Material>(*this); }

}  // namespace engine
