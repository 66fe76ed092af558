// The GPU side of textures: Texture2D uploads and RenderTexture framebuffers with their
// read-back, so CPU and GPU users see the same pixels.
#include <vector>

#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/GlContext.h"
#include "engine/gpu/GlObjects.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Names die with their context, so without a live one there is nothing to delete. The id is zeroed
// either way, which makes a second call harmless.
void DeleteTexture(GlName& name) {
  if (name.id && gpu::GlContext::alive()) {
    glDeleteTextures(1, &name.id);
    gpu::GlObjects::Freed();
  }
  name.id = 0;
}

}  // namespace

Texture2D::~Texture2D() { DeleteTexture(gl_); }

// Leaves the texture bound on the active unit; callers that care about that unit's binding must
// select it first.
void Texture2D::Upload() const {
  if (gl_.id == 0) {
    glGenTextures(1, &gl_.id);
    gpu::GlObjects::Made();
  }
  glBindTexture(GL_TEXTURE_2D, gl_.id);
  // Unpack alignment is context state that other code may have changed; 1 makes GL read the rows
  // as tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const void* data = pixels_.data();
  std::vector<uint8_t> rgba;
  // The GL storage is RGBA8 for every format. Pixels already in that layout are passed directly,
  // others are expanded one by one through Load into a temporary that must live until glTexImage2D
  // has copied it.
  if (format_ != TextureFormat::RGBA32) {
    const size_t count = size_t(width()) * size_t(height());
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      Color32 c = Load(i);
      rgba[i * 4] = c.r;
      rgba[i * 4 + 1] = c.g;
      rgba[i * 4 + 2] = c.b;
      rgba[i * 4 + 3] = c.a;
    }
    data = rgba.data();
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width(), height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  // Remembers which update the GPU copy holds; glTexture compares it with updateCount() to decide
  // on another upload.
  uploadedCount_ = updateCount();
}

// Uploads lazily, on first use or after the pixels changed. The 0 returned without a context makes
// BindTexture fall back to white.
unsigned Texture2D::glTexture() const {
  if (!gpu::GlContext::Ensure()) return 0;
  if (gl_.id == 0 || uploadedCount_ != updateCount()) Upload();
  return gl_.id;
}

// Pixels that exist only on the GPU go with the texture, so a caller that wants to keep them must
// run SyncToMemory first.
void RenderTexture::ReleaseGpu() {
  if (gpu::GlContext::alive()) {
    if (framebuffer_.id) {
      glDeleteFramebuffers(1, &framebuffer_.id);
      gpu::GlObjects::Freed();
    }
    if (depthBuffer_.id) {
      glDeleteRenderbuffers(1, &depthBuffer_.id);
      gpu::GlObjects::Freed();
    }
  }
  framebuffer_.id = depthBuffer_.id = 0;
  DeleteTexture(colour_);
  // The memory copy is now the only one, and marking it so makes the next SyncToGpu upload it.
  if (side_ == Side::Both) side_ = Side::Memory;
}

// Makes the colour texture and framebuffer when missing and uploads memory pixels newer than
// them. False without a context or when the driver refuses the framebuffer.
bool RenderTexture::SyncToGpu() const {
  if (!gpu::GlContext::Ensure()) return false;
  if (!created_) Allocate();
  const GLenum internal = floatPixels_ ? GL_RGBA32F : GL_RGBA8;
  const GLenum type = floatPixels_ ? GL_FLOAT : GL_UNSIGNED_BYTE;
  const void* data = floatPixels_ ? static_cast<const void*>(floats_.data()) : bytes_.data();
  // A new texture starts from the memory pixels unless the GPU side was the newer one; then memory
  // is out of date and only storage is made.
  if (colour_.id == 0) {
    glGenTextures(1, &colour_.id);
    gpu::GlObjects::Made();
    glBindTexture(GL_TEXTURE_2D, colour_.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), width(), height(), 0, GL_RGBA, type,
                 side_ == Side::Gpu ? nullptr : data);
    if (side_ == Side::Memory) side_ = Side::Both;
  } else if (side_ == Side::Memory) {
    glBindTexture(GL_TEXTURE_2D, colour_.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The storage keeps its size, so only the pixels are replaced and the framebuffer attachment
    // stays valid.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width(), height(), GL_RGBA, type, data);
    side_ = Side::Both;
  }
  if (framebuffer_.id == 0) {
    // Made on the side: the caller may be drawing into another target right now.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGenFramebuffers(1, &framebuffer_.id);
    gpu::GlObjects::Made();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.id, 0);
    if (descriptor_.depthBufferBits > 0) {
      glGenRenderbuffers(1, &depthBuffer_.id);
      gpu::GlObjects::Made();
      glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_.id);
      // Any positive depth request gets 24 bits of depth plus 8 of stencil, and the size must
      // match the colour texture.
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width(), height());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_.id);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("RenderTexture: the driver cannot draw into '" + name() + "' (framebuffer status " +
                 std::to_string(status) + ")");
      return false;
    }
  }
  return true;
}

// Reads back only when the GPU copy is newer; otherwise memory is already current. It binds just
// the read framebuffer and restores it, so a draw in progress keeps its target.
void RenderTexture::SyncToMemory() const {
  if (side_ != Side::Gpu || framebuffer_.id == 0 || !gpu::GlContext::alive()) return;
  GLint bound = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (floatPixels_) glReadPixels(0, 0, width(), height(), GL_RGBA, GL_FLOAT, floats_.data());
  else glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes_.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
  side_ = Side::Both;
}

// Memory pixels are uploaded first, so the draw lands on top of them. The framebuffer and viewport
// stay set for the caller, who must restore its own and call EndDraw after drawing.
bool RenderTexture::BeginDraw() {
  if (!SyncToGpu()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id);
  glViewport(0, 0, width(), height());
  return true;
}

// Marks the memory copy as out of date without reading back, so the cost is paid only when
// SyncToMemory is called. Without this call, CPU readers would keep the pixels from before the
// draw.
void RenderTexture::EndDraw() {
  side_ = Side::Gpu;
  IncrementUpdateCount();
}

// Sampling goes through the same sync as drawing, so the framebuffer is made here too.
unsigned RenderTexture::glTexture() const { return SyncToGpu() ? colour_.id : 0; }

}  // namespace engine
