/*
 * Keeps shader programs in a map by name and hands out one engine object per name. A Shader holds
 * no program, only its name, and looks the program up on each query, so replacing or unregistering
 * a program shows at once in existing objects. Both maps are function-local statics, which makes
 * them usable from static initialisers in other files.
 */
#include "engine/asset/Shader.h"

#include <map>

#include "engine/object/Ref.h"

namespace engine {
namespace {

// The text starts right after the opening parenthesis because GLSL requires #version to come
// before everything but blanks and comments.
const char* const kTexturedFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 uv;
in vec4 color;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * color; }
)";

const char* const kCopyFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

using ProgramMap = std::map<std::string, ShaderProgram, std::less<>>;

// The shaders the engine itself draws with: plain copies, UI graphics and sprites (texture times
// vertex colour, blended by alpha), unlit meshes.
ProgramMap Builtins() {
  ProgramMap map;
  auto add = [&](const char* name, const char* fragment, BlendMode blend, int queue) {
    // Built-ins have version 0 and registrations count from 1, so replacing a built-in also
    // changes its version.
    map[name] = ShaderProgram{{ShaderPass{{}, fragment, blend}}, 1, queue, 0};
  };
  add("Hidden/BlitCopy", kCopyFragment, BlendMode::Off, 2000);
  add("UI/Default", kTexturedFragment, BlendMode::Alpha, 3000);
  add("Sprites/Default", kTexturedFragment, BlendMode::Alpha, 3000);
  add("Unlit/Texture", kTexturedFragment, BlendMode::Off, 2000);
  add("Unlit/Transparent", kTexturedFragment, BlendMode::Alpha, 3000);
  return map;
}

ProgramMap& Programs() {
  static ProgramMap programs = Builtins();
  return programs;
}

std::map<std::string, Ref<Shader>, std::less<>>& Objects() {
  static std::map<std::string, Ref<Shader>, std::less<>> objects;
  return objects;
}

}  // namespace

void ShaderRegistry::Register(std::string name, std::vector<ShaderPass> passes, int renderQueue) {
  static uint64_t registrations = 0;
  // An empty list becomes one default pass, so a registered program has at least one.
  if (passes.empty()) passes.emplace_back();
  // Counted before the vector is moved away in the next statement.
  int count = int(passes.size());
  Programs()[std::move(name)] = ShaderProgram{std::move(passes), count, renderQueue, ++registrations};
}

const std::string& ShaderRegistry::standardVertex() {
  static const std::string source = R"(#version 300 es
in vec4 _Vertex;
in vec2 _UV;
in vec4 _VertexColor;
uniform mat4 _MVP;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec4 color;
void main() {
  gl_Position = _MVP * _Vertex;
  uv = _UV * _MainTex_ST.xy + _MainTex_ST.zw;
  color = _VertexColor;
}
)";
  return source;
}

void ShaderRegistry::Unregister(std::string_view name) {
  auto& programs = Programs();
  // Found first and erased by iterator, because find accepts a string_view without building a
  // string.
  if (auto it = programs.find(name); it != programs.end()) programs.erase(it);
}

const ShaderProgram* ShaderRegistry::Find(std::string_view name) {
  auto& programs = Programs();
  auto it = programs.find(name);
  // Map nodes do not move, so the pointer survives other registrations. It dangles once this name
  // is unregistered.
  return it == programs.end() ? nullptr : &it->second;
}

Shader::Shader(std::string name) : Object(std::move(name)) {}

Shader* Shader::Find(std::string_view name) {
  if (ShaderRegistry::Find(name) == nullptr) return nullptr;
  auto& objects = Objects();
  auto it = objects.find(name);
  if (it != objects.end()) {
    // The Ref reads null after its object was destroyed; control then falls through and a new
    // object replaces the stale entry.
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
  // An unregistered name answers with the same queue that Register uses by default.
  return program ? program->renderQueue : 2000;
}

}  // namespace engine
