/*
 * Draws textures into render textures through shader passes, copies pixels between textures on the
 * CPU, and owns the screen buffer. The Blit overloads resolve a null target to the screen buffer
 * and end in DrawPass, which wraps the gpu_draw calls in the target's BeginDraw and EndDraw. The
 * target becomes active only if a pass was drawn. CopyTexture takes a separate path that reads and
 * writes pixels in memory. The screen's size and its drawer come from callbacks held in file-level
 * pointers.
 */
#include "engine/asset/Graphics.h"

#include <cstring>
#include <string>

#include "engine/asset/GpuDraw.h"
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Shader.h"
#include "engine/asset/Texture2D.h"
#include "engine/gpu/GlContext.h"
#include "engine/log/Log.h"
#include "engine/object/Ref.h"

namespace engine {
namespace {

Graphics::ScreenSize (*g_screenSize)() = nullptr;

Graphics::ScreenSize CurrentScreenSize() { return g_screenSize != nullptr ? g_screenSize() : Graphics::ScreenSize{1920, 1080}; }
Ref<RenderTexture> g_screen;

RenderTexture* TargetOrScreen(RenderTexture* target) { return target ? target : Graphics::screenBuffer(); }

// Exact copy between textures of one size. Byte-to-byte copies run row by row.
void CopySameSize(const Texture* source, RenderTexture* target) {
  int w = target->width(), h = target->height();
  // Both sides must hold 4 bytes per texel for a raw copy, so float textures are excluded. A 4x2
  // texture is 4 * 2 * 4 = 32 bytes, copied in one call.
  if (auto* rt = dynamic_cast<const RenderTexture*>(source); rt && !rt->isFloat() && !target->isFloat()) {
    std::memcpy(target->bytes(), rt->readBytes(), size_t(w) * size_t(h) * 4);
    return;
  }
  if (auto* tex = dynamic_cast<const Texture2D*>(source);
      tex && tex->format() == TextureFormat::RGBA32 && !target->isFloat()) {
    std::memcpy(target->bytes(), tex->GetRawTextureData().data(), size_t(w) * size_t(h) * 4);
    return;
  }
  // Everything else goes texel by texel, with Texel and SetPixel converting between formats.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) target->SetPixel(x, y, source->Texel(x, y));
}

// Draws pass `pass` of `shader` over the whole of `to`, reading `source` as "_MainTex". A blit
// that reads the texture it writes reads a copy taken first (GL cannot sample its own target).
bool DrawPass(std::string_view shader, int pass, const Texture* source, RenderTexture* to,
              const Material* material, const gpu_draw::Overrides& base) {
  // Fetched before anything is bound, so an unusable pass leaves the target and the GL state of
  // the draw untouched.
  const gpu::Program* program = gpu_draw::ProgramFor(shader, pass);
  if (program == nullptr) return false;
  RenderTexture* copy = nullptr;
  if (source == to) {
    copy = New<RenderTexture>(*to);
    if (copy->BeginDraw()) {
      const gpu::Program* plain = gpu_draw::ProgramFor("Hidden/BlitCopy", 0);
      gpu_draw::Overrides o;
      o.overrideMain = true;
      o.mainTexture = to;
      // With no material, `_MainTex_ST` falls back to (1, 1, 0, 0), so the copy is unscaled; the
      // caller's scale and offset apply only in the real draw below.
      gpu_draw::BindUniforms(*plain, nullptr, Matrix4x4::identity(), o);
      gpu_draw::SetBlend(BlendMode::Off);
      gpu_draw::DrawFullQuad();
      copy->EndDraw();
    }
    source = copy;
  }
  bool drawn = false;
  if (to->BeginDraw()) {
    // Keeps the caller's scale, offset and tint, but the texture is set here because `source` may
    // now be the copy.
    gpu_draw::Overrides o = base;
    o.overrideMain = true;
    o.mainTexture = source;
    gpu_draw::BindUniforms(*program, material, Matrix4x4::identity(), o);
    // ProgramFor returned a program, so the shader is registered and the pass is in range.
    gpu_draw::SetBlend(ShaderRegistry::Find(shader)->passes[size_t(pass)].blend);
    gpu_draw::DrawFullQuad();
    to->EndDraw();
    drawn = true;
  }
  // The copy must outlive the draw that samples it.
  if (copy) Object::DestroyImmediate(copy);
  return drawn;
}

}  // namespace

namespace {
void (*g_screenDrawer)() = nullptr;
}  // namespace

void Graphics::SetScreenDrawer(void (*drawer)()) { g_screenDrawer = drawer; }
void Graphics::DrawScreenIfStale() {
  if (g_screenDrawer) g_screenDrawer();
}

// A size change is noticed only here, on use. The same object is resized in place, so pointers to
// the screen stay good, but its content is lost to the clear.
RenderTexture* Graphics::screenBuffer() {
  const ScreenSize size = CurrentScreenSize();
  RenderTexture* screen = g_screen.get();
  if (screen && (screen->width() != size.width || screen->height() != size.height)) {
    // The old storage goes before the size changes, so buffers of the old size are not used with
    // the new one.
    screen->Release();
    screen->SetWidth(size.width);
    screen->SetHeight(size.height);
    screen->Clear(Color::black());
  }
  if (screen == nullptr) {
    screen = New<RenderTexture>(size.width, size.height, 24, RenderTextureFormat::ARGB32);
    screen->SetName("Screen");
    screen->Clear(Color::black());
    g_screen = Ref<RenderTexture>(screen);
  }
  return screen;
}

void Graphics::SetScreenSizeProvider(ScreenSize (*provider)()) { g_screenSize = provider; }

void Graphics::Blit(const Texture* source, RenderTexture* target) {
  Blit(source, target, Vector2(1, 1), Vector2(0, 0));
}

// The scale and offset reach the shader as `_MainTex_ST`: scale (1, -1) with offset (0, 1) turns
// uv.y 0.25 into 0.75, a vertical flip.
void Graphics::Blit(const Texture* source, RenderTexture* target, const Vector2& scale, const Vector2& offset) {
  RenderTexture* to = TargetOrScreen(target);
  if (source == nullptr) {
    Log::Error("Graphics.Blit: no source texture");
    return;
  }
  gpu_draw::Overrides o;
  o.overrideMainST = true;
  o.mainST = Vector4(scale.x, scale.y, offset.x, offset.y);
  // The original `target` is passed, not `to`, so a blit to the screen makes null the active
  // texture.
  if (DrawPass("Hidden/BlitCopy", 0, source, to, nullptr, o)) RenderTexture::SetActive(target);
}

// A null source is accepted here, unlike in the plain blit: the pass then samples white. The scale
// and offset of `_MainTex` come from the material, as no override is given.
void Graphics::Blit(const Texture* source, RenderTexture* target, Material* material, int pass) {
  if (material == nullptr) {
    Blit(source, target);
    return;
  }
  const ShaderProgram* program = ShaderRegistry::Find(material->shaderName());
  if (program == nullptr) {
    Log::Error("Graphics.Blit: shader '" + material->shaderName() + "' of material '" + material->name() +
               "' is not registered");
    return;
  }
  if (pass >= program->passCount || pass < -1) {
    Log::Error("Graphics.Blit: shader '" + material->shaderName() + "' has no pass " + std::to_string(pass));
    return;
  }
  RenderTexture* to = TargetOrScreen(target);
  // This stays on the material after the blit, so later draws with it also see `source`.
  material->SetTexture("_MainTex", const_cast<Texture*>(source));
  const std::string shader = material->shaderName();
  // With 3 passes, -1 gives the range 0 to 2, while 1 gives only pass 1. If source and target are
  // the same, each pass takes a new copy and so reads the result of the pass before.
  const int first = pass < 0 ? 0 : pass;
  const int last = pass < 0 ? program->passCount - 1 : pass;
  bool drawn = false;
  // DrawPass stands left of `||` so that it runs for each pass; the other way round, the first
  // success would skip the remaining ones.
  for (int p = first; p <= last; ++p) drawn = DrawPass(shader, p, source, to, material, {}) || drawn;
  if (drawn) RenderTexture::SetActive(target);
}

bool Graphics::CopyTexture(const Texture* source, Texture* target) {
  if (source == nullptr || target == nullptr) {
    Log::Error("Graphics.CopyTexture: missing texture");
    return false;
  }
  if (source->width() != target->width() || source->height() != target->height()) {
    Log::Error("Graphics.CopyTexture: sizes differ (" + std::to_string(source->width()) + "x" +
               std::to_string(source->height()) + " and " + std::to_string(target->width()) + "x" +
               std::to_string(target->height()) + ")");
    return false;
  }
  // Nothing changes, so the update count is not raised and no new upload follows.
  if (source == target) return true;
  if (auto* rt = dynamic_cast<RenderTexture*>(target)) {
    CopySameSize(source, rt);
  } else if (auto* tex = dynamic_cast<Texture2D*>(target)) {
    std::vector<Color32> pixels(size_t(tex->width()) * size_t(tex->height()));
    size_t i = 0;
    // Rows are filled in order, so texel (1, 2) of a texture 4 wide lands at index 2 * 4 + 1 = 9.
    for (int y = 0; y < tex->height(); ++y)
      for (int x = 0; x < tex->width(); ++x) pixels[i++] = Color32(source->Texel(x, y));
    bool readable = tex->isReadable();
    if (!readable) {
      Log::Error("Graphics.CopyTexture: target '" + tex->name() + "' is not readable");
      return false;
    }
    tex->SetPixels32(pixels);
  } else {
    Log::Error("Graphics.CopyTexture: unsupported target texture");
    return false;
  }
  // Reached only after pixels were written; for a Texture2D the new count makes the next
  // glTexture() upload them.
  target->IncrementUpdateCount();
  return true;
}

}  // namespace engine
