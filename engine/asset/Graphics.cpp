#include "engine/asset/Graphics.h"

#include <cstring>
#include <string>

#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Shader.h"
#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"
#include "engine/object/Ref.h"

namespace engine {
namespace {

Graphics::ScreenSize (*g_screenSize)() = nullptr;

Graphics::ScreenSize CurrentScreenSize() { return g_screenSize != nullptr ? g_screenSize() : Graphics::ScreenSize{1920, 1080}; }
Ref<RenderTexture> g_screen;

RenderTexture* TargetOrScreen(RenderTexture* target) { return target ? target : Graphics::screenBuffer(); }

// After drawing into a render texture it is the active one; drawing to the screen leaves none.
void MarkDrawn(RenderTexture* requested, RenderTexture* target) {
  target->IncrementUpdateCount();
  RenderTexture::SetActive(requested);
}

// Exact copy between textures of one size. Byte-to-byte copies run row by row.
void CopySameSize(const Texture* source, RenderTexture* target) {
  int w = target->width(), h = target->height();
  if (auto* rt = dynamic_cast<const RenderTexture*>(source); rt && !rt->isFloat() && !target->isFloat()) {
    std::memcpy(target->bytes(), const_cast<RenderTexture*>(rt)->bytes(), size_t(w) * size_t(h) * 4);
    return;
  }
  if (auto* tex = dynamic_cast<const Texture2D*>(source);
      tex && tex->format() == TextureFormat::RGBA32 && !target->isFloat()) {
    std::memcpy(target->bytes(), tex->GetRawTextureData().data(), size_t(w) * size_t(h) * 4);
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) target->SetPixel(x, y, source->Texel(x, y));
}

// What a blit reads: the source itself, or a copy of it taken before the first write when the
// blit reads the texture it writes (it would otherwise see its own output).
class BlitSource {
 public:
  BlitSource(const Texture* source, RenderTexture* to) : from_(source) {
    if (source == to) {
      copy_ = New<RenderTexture>(*to);
      CopySameSize(to, copy_);
      from_ = copy_;
    }
  }
  ~BlitSource() {
    if (copy_) Object::DestroyImmediate(copy_);
  }
  BlitSource(const BlitSource&) = delete;
  BlitSource& operator=(const BlitSource&) = delete;
  const Texture* get() const { return from_; }

 private:
  const Texture* from_;
  RenderTexture* copy_ = nullptr;
};

}  // namespace

RenderTexture* Graphics::screenBuffer() {
  const ScreenSize size = CurrentScreenSize();
  RenderTexture* screen = g_screen.get();
  if (screen && (screen->width() != size.width || screen->height() != size.height)) {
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

void Graphics::Blit(const Texture* source, RenderTexture* target, const Vector2& scale, const Vector2& offset) {
  RenderTexture* to = TargetOrScreen(target);
  if (source == nullptr) {
    Log::Error("Graphics.Blit: no source texture");
    return;
  }
  const bool identity = scale.x == 1 && scale.y == 1 && offset.x == 0 && offset.y == 0;
  if (identity && source->width() == to->width() && source->height() == to->height()) {
    if (source != to) CopySameSize(source, to);
    MarkDrawn(target, to);
    return;
  }
  const BlitSource read(source, to);
  const Texture* from = read.get();
  const bool point = from->filterMode() == FilterMode::Point;
  const int w = to->width(), h = to->height();
  for (int y = 0; y < h; ++y) {
    float v = (float(y) + 0.5f) / float(h) * scale.y + offset.y;
    for (int x = 0; x < w; ++x) {
      float u = (float(x) + 0.5f) / float(w) * scale.x + offset.x;
      to->SetPixel(x, y, point ? from->SamplePoint(u, v) : from->SampleBilinear(u, v));
    }
  }
  MarkDrawn(target, to);
}

void Graphics::Blit(const Texture* source, RenderTexture* target, Material* material, int pass) {
  if (material == nullptr) {
    Blit(source, target);
    return;
  }
  const ShaderProgram* program = ShaderRegistry::Find(material->shaderName());
  if (program == nullptr || !program->function) {
    Log::Error("Graphics.Blit: shader '" + material->shaderName() + "' of material '" + material->name() +
               "' is not registered");
    return;
  }
  if (pass >= program->passCount || pass < -1) {
    Log::Error("Graphics.Blit: shader '" + material->shaderName() + "' has no pass " + std::to_string(pass));
    return;
  }
  RenderTexture* to = TargetOrScreen(target);
  to->Create();
  const BlitSource read(source, to);
  const Texture* from = read.get();
  material->SetTexture("_MainTex", const_cast<Texture*>(source));
  int first = pass < 0 ? 0 : pass;
  int last = pass < 0 ? program->passCount - 1 : pass;
  for (int p = first; p <= last; ++p) program->function(from, to, *material, p);
  MarkDrawn(target, to);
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
  if (source == target) return true;
  if (auto* rt = dynamic_cast<RenderTexture*>(target)) {
    CopySameSize(source, rt);
  } else if (auto* tex = dynamic_cast<Texture2D*>(target)) {
    std::vector<Color32> pixels(size_t(tex->width()) * size_t(tex->height()));
    size_t i = 0;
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
  target->IncrementUpdateCount();
  return true;
}

}  // namespace engine
