#pragma once
// CPU shaders: functions registered by name that fill a render target pass by pass, run by
// Graphics::Blit. A Shader object names one; materials refer to their shader by name.
//
//   ShaderRegistry::Register("Hidden/EfficientBlur",
//       [](const Texture* source, RenderTexture* target, const Material& material, int pass) {
//         ... write every pixel of target ...
//       }, 2);
#include <functional>
#include <string>
#include <string_view>

#include "engine/object/Object.h"

namespace engine {

class Texture;
class RenderTexture;
class Material;

// `source` may be null (a blit without a source); `target` is never null and has its storage.
using ShaderFunction =
    std::function<void(const Texture* source, RenderTexture* target, const Material& material, int pass)>;

struct ShaderProgram {
  ShaderFunction function;
  int passCount = 1;
  int renderQueue = 2000;
};

class ShaderRegistry {
 public:
  // Registers (or replaces) the shader of that name.
  static void Register(std::string name, ShaderFunction function, int passCount = 1,
                       int renderQueue = 2000);
  static void Unregister(std::string_view name);
  // Null when no shader of that name is registered.
  static const ShaderProgram* Find(std::string_view name);
};

// A registered shader as an engine object (one per name, made on first Find).
class Shader final : public Object {
 public:
  explicit Shader(std::string name);

  // Null when no shader of that name is registered.
  static Shader* Find(std::string_view name);

  bool isSupported() const { return ShaderRegistry::Find(name()) != nullptr; }
  int passCount() const;
  int renderQueue() const;
};

}  // namespace engine
