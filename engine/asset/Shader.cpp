#include "engine/asset/Shader.h"

#include <map>

#include "engine/object/Ref.h"

namespace engine {
namespace {

std::map<std::string, ShaderProgram, std::less<>>& Programs() {
  static std::map<std::string, ShaderProgram, std::less<>> programs;
  return programs;
}

std::map<std::string, Ref<Shader>, std::less<>>& Objects() {
  static std::map<std::string, Ref<Shader>, std::less<>> objects;
  return objects;
}

}  // namespace

void ShaderRegistry::Register(std::string name, ShaderFunction function, int passCount, int renderQueue) {
  Programs()[std::move(name)] = ShaderProgram{std::move(function), passCount < 1 ? 1 : passCount, renderQueue};
}

void ShaderRegistry::Unregister(std::string_view name) {
  auto& programs = Programs();
  if (auto it = programs.find(name); it != programs.end()) programs.erase(it);
}

const ShaderProgram* ShaderRegistry::Find(std::string_view name) {
  auto& programs = Programs();
  auto it = programs.find(name);
  return it == programs.end() ? nullptr : &it->second;
}

Shader::Shader(std::string name) : Object(std::move(name)) {}

Shader* Shader::Find(std::string_view name) {
  if (ShaderRegistry::Find(name) == nullptr) return nullptr;
  auto& objects = Objects();
  auto it = objects.find(name);
  if (it != objects.end()) {
    if (Shader* shader = it->second.get()) return shader;
  }
  auto* shader = New<Shader>(std::string(name));
  objects[std::string(name)] = Ref<Shader>(shader);
  return shader;
}

int Shader::passCount() const {
  const ShaderProgram* program = ShaderRegistry::Find(name());
  return program ? program->passCount : 0;
}

int Shader::renderQueue() const {
  const ShaderProgram* program = ShaderRegistry::Find(name());
  return program ? program->renderQueue : 2000;
}

}  // namespace engine
