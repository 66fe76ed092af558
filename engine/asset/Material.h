#pragma once
// Material: a shader name, named properties (textures, vectors, colours, floats, ints) and a
// render queue. Colours and vectors share one table, as do floats and ints (ints are stored as
// floats), so SetColor("_Tint") is read back by GetVector("_Tint").
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace engine {

class Shader;
class Texture;

class Material final : public Object {
 public:
  explicit Material(std::string shaderName);
  explicit Material(const Shader* shader);
  // A copy of `other`: shader, properties, render queue, keywords and name.
  Material(const Material& other);

  const std::string& shaderName() const { return shaderName_; }
  // The registered shader object, or null when the name is not registered.
  Shader* shader() const;
  int passCount() const;

  // The queue set on the material, or the shader's when none was set (-1); 2000 without shader.
  int renderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // "_MainTex" and "_Color".
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* texture) { SetTexture("_MainTex", texture); }
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& color) { SetColor("_Color", color); }
  // "_MainTex" scale (xy) and offset (zw), (1, 1, 0, 0) by default.
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }
  void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }

  bool HasProperty(std::string_view name) const;

  void SetTexture(std::string_view name, Texture* texture);
  // Null when unset or destroyed.
  Texture* GetTexture(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vector2& scale);
  void SetTextureOffset(std::string_view name, const Vector2& offset);
  Vector2 GetTextureScale(std::string_view name) const;
  Vector2 GetTextureOffset(std::string_view name) const;
  std::vector<std::string> GetTexturePropertyNames() const;

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;  // 0 when unset
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  int GetInt(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Vector4 GetVector(std::string_view name) const;  // zero when unset
  void SetColor(std::string_view name, const Color& value) { SetVector(name, static_cast<Vector4>(value)); }
  Color GetColor(std::string_view name) const { return Color(GetVector(name)); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  Object* CloneObject() const override;

 private:
  std::string shaderName_;
  int renderQueue_ = -1;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
  std::map<std::string, Vector4, std::less<>> textureST_;  // scale xy, offset zw
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::vector<std::string> keywords_;
};

}  // namespace engine
