/*
 * Keeps a drawable texture's pixels in a memory array of four entries per texel, with side_
 * telling whether that array or the framebuffer holds the newer picture. Storage is made lazily:
 * accessors call Allocate while created_ is false, sync to memory where old texels matter, and
 * writers mark memory as newer. The setters change the description only while no storage exists.
 * On top sits the temporary pool: GetTemporary prunes g_pool and then matches a normalised
 * description, and ReleaseTemporary stamps the frame an entry ages from. The pool, its name
 * counter and the active target are globals without a lock, so calls must not overlap across
 * threads.
 */
#include "engine/asset/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/object/Ref.h"

namespace engine {
namespace {

// Formats not listed fall through to float storage, so a new 8-bit format has to be added here.
// The constructor derives floatPixels_ from this once.
bool IsFloatFormat(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::ARGB32:
    case RenderTextureFormat::Depth:
    case RenderTextureFormat::Default:
    case RenderTextureFormat::R8:
    case RenderTextureFormat::BGRA32: return false;
    default: return true;
  }
}

// Channels a format keeps: 1 (r), 2 (r, g) or 4.
int ChannelsOf(RenderTextureFormat format) {
  // Storage takes four entries per texel whatever this returns; the count serves Masked, which
  // blanks the dropped channels on write.
  switch (format) {
    case RenderTextureFormat::R8:
    case RenderTextureFormat::RFloat:
    case RenderTextureFormat::RHalf: return 1;
    case RenderTextureFormat::RGFloat:
    case RenderTextureFormat::RGHalf: return 2;
    default: return 4;
  }
}

// The format a description resolves to ("Default" is 8-bit RGBA here, "DefaultHDR" half floats),
// so that equal requests find each other in the pool.
RenderTextureDescriptor Normalised(RenderTextureDescriptor d) {
  // Applied to stored descriptions and to pool requests alike, so a Default request matches a
  // pooled ARGB32 texture, and msaaSamples 0 and 1 both become 1.
  if (d.colorFormat == RenderTextureFormat::Default) d.colorFormat = RenderTextureFormat::ARGB32;
  if (d.colorFormat == RenderTextureFormat::DefaultHDR) d.colorFormat = RenderTextureFormat::ARGBHalf;
  d.msaaSamples = std::max(1, d.msaaSamples);
  d.volumeDepth = std::max(1, d.volumeDepth);
  return d;
}

// Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The negated comparison also
// sends NaN to 0, which a plain f <= 0 test would let through to the cast.
uint8_t ToByte(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return static_cast<uint8_t>(f * 255.0f + 0.5f);
}

// Dropped channels read back as 0 and alpha as 1: {0.5, 0.7, 0.2, 0.3} with two channels becomes
// {0.5, 0.7, 0, 1}.
Color Masked(const Color& c, int channels) {
  if (channels == 1) return {c.r, 0.0f, 0.0f, 1.0f};
  if (channels == 2) return {c.r, c.g, 0.0f, 1.0f};
  return c;
}

Ref<RenderTexture> g_active;

// releasedFrame has meaning only while inUse is false. The Ref reads as null once the texture has
// been destroyed elsewhere, and PrunePool then drops the entry.
struct PoolEntry {
  Ref<RenderTexture> texture;
  bool inUse = true;
  int64_t releasedFrame = 0;
};
std::vector<PoolEntry> g_pool;
int g_temporaryNumber = 0;

// The age test is strict: a texture released at frame 100 survives a prune at frame 115 (age 15)
// and goes at 116.
void PrunePool() {
  int64_t now = Time::frameCount();
  std::vector<RenderTexture*> expired;
  std::erase_if(g_pool, [&](PoolEntry& e) {
    RenderTexture* texture = e.texture.get();
    if (texture == nullptr) return true;
    if (!e.inUse && now - e.releasedFrame > RenderTexture::kTemporaryLifetimeFrames) {
      expired.push_back(texture);
      return true;
    }
    return false;
  });
  // Destruction waits until erase_if is done, so no destructor runs while g_pool is half
  // rearranged.
  for (RenderTexture* texture : expired) Object::DestroyImmediate(texture);
}

}  // namespace

RenderTextureDescriptor::RenderTextureDescriptor(int width, int height, RenderTextureFormat format,
                                                 int depthBufferBits)
    : width(width), height(height), colorFormat(format), depthBufferBits(depthBufferBits) {}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : RenderTexture([&] {
        // The lambda completes the descriptor before delegating, as the other constructor reads it
        // at once. Default and Linear both leave sRGB false.
        RenderTextureDescriptor d(width, height, format, depth);
        d.sRGB = readWrite == RenderTextureReadWrite::sRGB;
        return d;
      }()) {}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : descriptor_(Normalised(descriptor)) {
  // Throws on a bad size before any setting is applied.
  CheckSize("RenderTexture", descriptor_.width, descriptor_.height);
  SetSize(descriptor_.width, descriptor_.height);
  SetWrapMode(TextureWrapMode::Clamp);
  floatPixels_ = IsFloatFormat(descriptor_.colorFormat);
}

// Delegating leaves created_ false, so the copy starts without storage; CloneObject adds the
// pixels.
RenderTexture::RenderTexture(const RenderTexture& other) : RenderTexture(other.descriptor_) {
  CopySettingsFrom(other);
}

RenderTexture::~RenderTexture() { ReleaseGpu(); }

// Texel offsets are computed from the current width and height, so a resize over existing storage
// would index arrays of the old size.
bool RenderTexture::CanChange(const char* what) const {
  if (!created_) return true;
  Log::Error(std::string("RenderTexture.") + what +
             ": setting the description of a created render texture is not supported; Release it first");
  return false;
}

void RenderTexture::SetWidth(int width) {
  if (!CanChange("width")) return;
  // The check comes before the assignments, so a size that throws leaves the description
  // unchanged.
  CheckSize("RenderTexture", width, descriptor_.height);
  descriptor_.width = width;
  SetSize(width, descriptor_.height);
}

void RenderTexture::SetHeight(int height) {
  if (!CanChange("height")) return;
  CheckSize("RenderTexture", descriptor_.width, height);
  descriptor_.height = height;
  SetSize(descriptor_.width, height);
}

void RenderTexture::SetDepth(int bits) {
  if (CanChange("depth")) descriptor_.depthBufferBits = bits;
}
void RenderTexture::SetAntiAliasing(int samples) {
  // Same floor as Normalised, which keeps the description comparable with pool requests.
  if (CanChange("antiAliasing")) descriptor_.msaaSamples = std::max(1, samples);
}
void RenderTexture::SetUseMipMap(bool use) {
  if (CanChange("useMipMap")) descriptor_.useMipMap = use;
}

// Const, with mutable storage members, so that reads such as Texel can create the storage. A 2x3
// texture gets 2 * 3 * 4 = 24 entries in one of the two arrays; the other stays empty.
void RenderTexture::Allocate() const {
  size_t count = size_t(width()) * size_t(height()) * 4;
  if (floatPixels_) {
    floats_.assign(count, 0.0f);
  } else {
    bytes_.assign(count, 0);
  }
  created_ = true;
}

bool RenderTexture::Create() {
  if (!created_) Allocate();
  return true;
}

void RenderTexture::Release() {
  ReleaseGpu();
  // New storage is zeroed in memory, so memory has to count as the current side; a leftover Gpu
  // state would point at a framebuffer that is gone.
  side_ = Side::Memory;
  bytes_ = {};
  floats_ = {};
  created_ = false;
}

// Returns null for float formats. The sync precedes the change of side_, because marking memory
// first would hide that a drawn frame still has to be read back. The caller may write through the
// pointer, hence the marking.
uint8_t* RenderTexture::bytes() {
  if (floatPixels_) return nullptr;
  if (!created_) Allocate();
  SyncToMemory();
  side_ = Side::Memory;
  return bytes_.data();
}

float* RenderTexture::floats() {
  if (!floatPixels_) return nullptr;
  if (!created_) Allocate();
  SyncToMemory();
  side_ = Side::Memory;
  return floats_.data();
}

// Leaves side_ as the sync set it: the pointer is const, so a read gives no reason to upload
// again.
const uint8_t* RenderTexture::readBytes() const {
  if (floatPixels_) return nullptr;
  if (!created_) Allocate();
  SyncToMemory();
  return bytes_.data();
}

Color RenderTexture::Texel(int x, int y) const {
  if (!created_) Allocate();
  SyncToMemory();
  // No bounds check here; GetPixel clamps first. At width 4, texel (1, 2) starts at (2 * 4 + 1) *
  // 4 = 36.
  size_t i = (size_t(y) * size_t(width()) + size_t(x)) * 4;
  if (floatPixels_) return {floats_[i], floats_[i + 1], floats_[i + 2], floats_[i + 3]};
  const uint8_t* p = bytes_.data() + i;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color RenderTexture::GetPixel(int x, int y) const {
  return Texel(std::clamp(x, 0, width() - 1), std::clamp(y, 0, height() - 1));
}

void RenderTexture::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  if (!created_) Allocate();
  // One texel changes and the rest must survive, so a drawn frame is read back before memory
  // becomes the newer side.
  SyncToMemory();
  side_ = Side::Memory;
  Color c = Masked(color, ChannelsOf(descriptor_.colorFormat));
  size_t i = (size_t(y) * size_t(width()) + size_t(x)) * 4;
  if (floatPixels_) {
    floats_[i] = c.r;
    floats_[i + 1] = c.g;
    floats_[i + 2] = c.b;
    floats_[i + 3] = c.a;
  } else {
    uint8_t* p = bytes_.data() + i;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
  }
}

void RenderTexture::Clear(const Color& color) {
  if (!created_) Allocate();
  // No read back is needed, unlike in SetPixel, since every texel is overwritten below.
  side_ = Side::Memory;
  Color c = Masked(color, ChannelsOf(descriptor_.colorFormat));
  size_t count = size_t(width()) * size_t(height());
  if (floatPixels_) {
    // Relies on Color being four consecutive floats r, g, b, a, the layout of a stored texel.
    for (size_t i = 0; i < count; ++i) std::memcpy(&floats_[i * 4], &c, sizeof c);
  } else {
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < count; ++i) std::memcpy(&bytes_[i * 4], px, 4);
  }
  IncrementUpdateCount();
}

Object* RenderTexture::CloneObject() const {
  auto* copy = New<RenderTexture>(*this);
  copy->SetName(name());
  if (created_) {
    // Brings a drawn frame into the arrays before they are copied. The copy's side_ is still
    // Memory from construction, so the copied arrays count as its newest pixels.
    SyncToMemory();
    copy->created_ = true;
    copy->bytes_ = bytes_;
    copy->floats_ = floats_;
  }
  return copy;
}

RenderTexture* RenderTexture::active() { return g_active.get(); }

// Held through a Ref, so active() gives null after the target is destroyed.
void RenderTexture::SetActive(RenderTexture* texture) { g_active = Ref<RenderTexture>(texture); }

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                           RenderTextureFormat format,
                                           RenderTextureReadWrite readWrite, int antiAliasing) {
  RenderTextureDescriptor d(width, height, format, depthBuffer);
  d.sRGB = readWrite == RenderTextureReadWrite::sRGB;
  d.msaaSamples = antiAliasing;
  return GetTemporary(d);
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
  RenderTextureDescriptor wanted = Normalised(descriptor);
  // Pruning first also removes entries with a destroyed texture, which is why the loop can
  // dereference texture without a null test.
  PrunePool();
  for (PoolEntry& entry : g_pool) {
    RenderTexture* texture = entry.texture.get();
    // Every descriptor field has to match, so textures differing only in depth bits or sample
    // count are not shared.
    if (!entry.inUse && texture->descriptor_ == wanted) {
      entry.inUse = true;
      texture->SetFilterMode(FilterMode::Bilinear);
      texture->SetWrapMode(TextureWrapMode::Clamp);
      return texture;
    }
  }
  auto* texture = New<RenderTexture>(wanted);
  texture->SetName("TempBuffer " + std::to_string(++g_temporaryNumber) + " " +
                   std::to_string(wanted.width) + "x" + std::to_string(wanted.height));
  g_pool.push_back({Ref<RenderTexture>(texture), true, 0});
  return texture;
}

// Nothing is freed here; the entry becomes available to GetTemporary and starts to age.
void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (texture == nullptr) return;
  for (PoolEntry& entry : g_pool) {
    if (entry.texture.get() != texture) continue;
    if (!entry.inUse) {
      Log::Warning("RenderTexture.ReleaseTemporary: '" + texture->name() + "' was already released");
      return;
    }
    entry.inUse = false;
    entry.releasedFrame = Time::frameCount();
    return;
  }
  Log::Warning("RenderTexture.ReleaseTemporary: '" + texture->name() +
               "' is not a temporary render texture");
}

int RenderTexture::temporaryInUseCount() {
  // Entries of destroyed textures linger until the next prune, so the Ref is tested as well as
  // inUse.
  return int(std::count_if(g_pool.begin(), g_pool.end(),
                           [](const PoolEntry& e) { return e.inUse && e.texture.get(); }));
}

}  // namespace engine
