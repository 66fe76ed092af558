/*
 * Compiles registered shader passes on demand and sets up the GL state to draw with them.
 * ProgramFor hands out a cached program; BindUniforms makes it current and fills its uniforms from
 * a material and the overrides, giving each sampler its own texture unit through BindTexture;
 * SetBlend and DrawFullQuad complete a draw. The program cache, the white texture and the quad are
 * made on first use and kept in statics, so they belong to the context that was current then.
 * ProgramFor ensures that context itself, while SetBlend and DrawFullQuad issue GL calls straight
 * away and need it to exist already.
 */
#include "engine/asset/GpuDraw.h"

#include <map>
#include <string>

#include "engine/asset/Material.h"
#include "engine/asset/Texture.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/gpu/GlObjects.h"
#include "engine/log/Log.h"

namespace engine::gpu_draw {
namespace {

// The two vectors run in parallel, indexed by pass, and belong to the registration numbered
// `version`. A pass that was tried but has program id 0 failed to link, and it is not tried again
// until the registration changes.
struct Compiled {
  uint64_t version = 0;
  std::vector<gpu::Program> passes;
  std::vector<bool> tried;
};

// Allocated once and never deleted, so no destructor runs at exit, when the GL context may already
// be gone. std::less<> lets find take a string_view without building a string.
std::map<std::string, Compiled, std::less<>>& Cache() {
  static auto* cache = new std::map<std::string, Compiled, std::less<>>;
  return *cache;
}

// MirrorOnce shares GL's endless mirrored repeat, so it keeps mirroring beyond the first
// reflection. Modes not listed here repeat.
GLint WrapOf(TextureWrapMode mode) {
  switch (mode) {
    case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureWrapMode::Mirror:
    case TextureWrapMode::MirrorOnce: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

GLuint WhiteTexture() {
  static GLuint white = 0;
  if (white == 0) {
    const uint8_t pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    gpu::GlObjects::Made();
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // GL's default minifying filter reads mipmaps. With only level 0 present the texture would
    // count as incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white;
}

}  // namespace

const gpu::Program* ProgramFor(std::string_view shader, int pass) {
  const ShaderProgram* source = ShaderRegistry::Find(shader);
  if (source == nullptr || pass < 0 || pass >= source->passCount) return nullptr;
  if (!gpu::GlContext::Ensure()) return nullptr;
  auto& cache = Cache();
  auto it = cache.find(shader);
  if (it == cache.end()) it = cache.emplace(std::string(shader), Compiled{}).first;
  Compiled& compiled = it->second;
  // A new registration drops the programs of the old one, so a pointer returned earlier for this
  // shader must not be kept across calls. Growth of the cache itself does not move entries,
  // because map nodes stay in place.
  if (compiled.version != source->version || compiled.passes.size() != source->passes.size()) {
    for (gpu::Program& p : compiled.passes) gpu::Delete(p);
    compiled = Compiled{source->version, std::vector<gpu::Program>(source->passes.size()),
                        std::vector<bool>(source->passes.size(), false)};
  }
  if (!compiled.tried[size_t(pass)]) {
    // Set before linking, so that a failing pass logs its error once instead of on each draw.
    compiled.tried[size_t(pass)] = true;
    const ShaderPass& p = source->passes[size_t(pass)];
    std::string error;
    const std::string& vertex = p.vertex.empty() ? ShaderRegistry::standardVertex() : p.vertex;
    compiled.passes[size_t(pass)] = gpu::Link(vertex, p.fragment, error);
    if (!error.empty())
      Log::Error("Shader '" + std::string(shader) + "' pass " + std::to_string(pass) + " does not compile: " + error);
  }
  const gpu::Program& program = compiled.passes[size_t(pass)];
  return program.id ? &program : nullptr;
}

void BindTexture(int unit, const Texture* texture) {
  // The unit is selected before glTexture() is called, because that call may upload and bind on
  // whichever unit is active. In the other order it would replace the binding of an earlier
  // sampler.
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  GLuint name = texture ? texture->glTexture() : 0;
  if (name == 0) {
    glBindTexture(GL_TEXTURE_2D, WhiteTexture());
    return;
  }
  glBindTexture(GL_TEXTURE_2D, name);
  // Filter and wrap are stored in the texture object, so they are written again on each bind to
  // follow the texture's current settings. Only filters without mipmaps are used.
  const GLint filter = texture->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(texture->wrapModeU()));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(texture->wrapModeV()));
}

void BindUniforms(const gpu::Program& program, const Material* material, const Matrix4x4& mvp,
                  const Overrides& overrides) {
  glUseProgram(program.id);
  int unit = 0;
  auto textureOf = [&](std::string_view name) -> const Texture* {
    if (overrides.overrideMain && name == "_MainTex") return overrides.mainTexture;
    return material ? material->GetTexture(name) : nullptr;
  };
  // The order of the tests matters: _MVP, samplers, and the derived _ST and _TexelSize vectors are
  // handled first, and whatever is left is read from the material by name and sent according to
  // its GL type.
  for (const gpu::Uniform& u : program.uniforms) {
    std::string_view name = u.name;
    if (name == "_MVP") {
      glUniformMatrix4fv(u.location, 1, GL_FALSE, mvp.data);
      continue;
    }
    if (u.type == GL_SAMPLER_2D) {
      BindTexture(unit, textureOf(name));
      // The sampler receives the unit number, not the texture name. Samplers take units 0, 1, 2
      // and so on in the order of program.uniforms.
      glUniform1i(u.location, unit++);
      continue;
    }
    if (name.ends_with("_ST") && u.type == GL_FLOAT_VEC4) {
      std::string_view texture = name.substr(0, name.size() - 3);
      // The override wins for _MainTex, then the material's scale and offset, then the identity
      // (1, 1, 0, 0). "_MainTex_ST" less its last 3 characters gives "_MainTex".
      Vector4 st = overrides.overrideMainST && texture == "_MainTex" ? overrides.mainST : Vector4(1, 1, 0, 0);
      if (material && !(overrides.overrideMainST && texture == "_MainTex")) {
        Vector2 scale = material->GetTextureScale(texture), offset = material->GetTextureOffset(texture);
        st = Vector4(scale.x, scale.y, offset.x, offset.y);
      }
      glUniform4f(u.location, st.x, st.y, st.z, st.w);
      continue;
    }
    if (name.ends_with("_TexelSize") && u.type == GL_FLOAT_VEC4) {
      // Goes through textureOf, so the size follows a replaced _MainTex. A 256x128 texture gives
      // (1/256, 1/128, 256, 128); a missing one gives all ones, matching the 1x1 white texture
      // bound in its place.
      const Texture* t = textureOf(name.substr(0, name.size() - 10));
      float w = t ? float(t->width()) : 1.0f, h = t ? float(t->height()) : 1.0f;
      glUniform4f(u.location, 1.0f / w, 1.0f / h, w, h);
      continue;
    }
    Vector4 v;
    if (name == "_Color") {
      // The tint applies even without a material or a _Color property, since the colour then
      // starts as white.
      Color c = material && material->HasProperty("_Color") ? material->GetColor("_Color") : Color(1, 1, 1, 1);
      c = c * overrides.tint;
      v = Vector4(c.r, c.g, c.b, c.a);
    } else if (material) {
      v = material->GetVector(name);
    }
    float f = material ? material->GetFloat(name) : 0.0f;
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, f); break;
      case GL_INT: glUniform1i(u.location, int(f)); break;
      case GL_BOOL: glUniform1i(u.location, f != 0.0f); break;
      case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
      case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
      case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
      default: break;  // matrices and arrays are set by their users
    }
  }
  // BindTexture leaves the last used unit active, and later glBindTexture calls elsewhere would
  // land on it.
  glActiveTexture(GL_TEXTURE0);
}

void SetBlend(BlendMode mode) {
  if (mode == BlendMode::Off) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  switch (mode) {
    // Alpha has its own factors so that coverage builds up: source alpha 0.5 over target alpha 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75, where GL_SRC_ALPHA for both would give 0.5.
    case BlendMode::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::Multiply: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    case BlendMode::Additive: glBlendFunc(GL_ONE, GL_ONE); break;
    case BlendMode::Off: break;
  }
}

void DrawFullQuad() {
  static GLuint vao = 0, vbo = 0;
  if (vao == 0) {
    // x, y, u, v per corner, as a strip.
    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    gpu::GlObjects::Made(2);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(gpu::kPositionSlot);
    // Each corner is four floats, so the stride is 16 bytes and the uv pair starts at byte 8. The
    // bound vertex array records this layout together with the buffer.
    glVertexAttribPointer(gpu::kPositionSlot, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(gpu::kUvSlot);
    glVertexAttribPointer(gpu::kUvSlot, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  }
  glBindVertexArray(vao);
  // The vertex array has no colour stream, so the shader reads this constant. It is context state,
  // not part of the vertex array, and must be set again for each draw.
  glVertexAttrib4f(gpu::kColorSlot, 1, 1, 1, 1);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
}

}  // namespace engine::gpu_draw
