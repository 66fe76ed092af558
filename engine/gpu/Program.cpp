/*
 * Builds GL programs from vertex and fragment sources and lists their active uniforms for lookup
 * by name. Link compiles both stages, fixes the attribute slots, links, then reads the uniforms
 * back; a failing step frees what was made before it and returns a program with id 0. Link needs a
 * current context, while Delete checks for one itself.
 */
#include "engine/gpu/Program.h"

#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/gpu/GlObjects.h"

namespace engine::gpu {
namespace {

// The length GL reports includes the closing null character, so the end of the text is trimmed
// before it is returned.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string text(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) {
    if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
  return text;
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  // With no lengths given, GL reads up to the null terminator. It copies the source, so the
  // pointer need not outlive the call.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

int Program::Location(std::string_view name) const {
  for (const Uniform& u : uniforms)
    if (u.name == name) return u.location;
  // GL ignores a value set at location -1, so a name the program lacks does no harm when set.
  return -1;
}

Program Link(const std::string& vertex, const std::string& fragment, std::string& error) {
  Program result;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (vs == 0) return result;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return result;
  }
  GLuint id = glCreateProgram();
  GlObjects::Made();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  // Slot bindings take effect at the next link, so they must come before glLinkProgram.
  glBindAttribLocation(id, kPositionSlot, "_Vertex");
  glBindAttribLocation(id, kUvSlot, "_UV");
  glBindAttribLocation(id, kColorSlot, "_VertexColor");
  glLinkProgram(id);
  // While attached, the shaders are only marked for deletion; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "link: " + InfoLog(id, true);
    glDeleteProgram(id);
    GlObjects::Freed();
    return result;
  }
  result.id = id;
  GLint count = 0;
  glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id, GLuint(i), sizeof name, &length, &size, &type, name);
    std::string n(name, size_t(length));
    // GL lists an array under its first element: "_Weights[0]" is stored as "_Weights". The
    // location is still asked for with the full name.
    if (n.size() > 3 && n.ends_with("[0]")) n.resize(n.size() - 3);
    result.uniforms.push_back({n, type, glGetUniformLocation(id, name)});
  }
  return result;
}

void Delete(Program& program) {
  // Without a live context the object went with it, so only the record is cleared.
  if (program.id && GlContext::alive()) {
    glDeleteProgram(program.id);
    GlObjects::Freed();
  }
  program = {};
}

}  // namespace engine::gpu
