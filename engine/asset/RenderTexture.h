#pragma once
// RenderTexture: a GL framebuffer that blits and the renderer draw into, with a pool of temporary
// ones and the active target that Texture2D::ReadPixels reads.
//
// The pixels live where they were last written: in the framebuffer's colour texture after a
// draw, in memory after SetPixel/Clear/bytes(). Each side is brought up to date from the other
// on use, so CPU reads after a draw read back the frame and a draw after CPU writes uploads them.
// Pixels are RGBA, bottom row first: bytes for the 8-bit formats (ARGB32, Default, BGRA32, R8),
// floats for the others (ARGBHalf, ARGBFloat, RFloat, RHalf, DefaultHDR, ...). The storage is
// made by Create() or on first use and dropped by Release(); new storage is transparent black.
// A depth buffer is attached when the description asks for one (depth > 0).
// New render textures clamp at their edges (wrap mode Clamp) and filter bilinearly.
#include <cstdint>
#include <vector>

#include "engine/asset/Texture.h"
#include "engine/math/Color.h"

namespace engine {

enum class RenderTextureFormat {
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  Default = 7,
  DefaultHDR = 9,
  ARGBFloat = 11,
  RGFloat = 12,
  RGHalf = 13,
  RFloat = 14,
  RHalf = 15,
  R8 = 16,
  BGRA32 = 20,
};

enum class RenderTextureReadWrite { Default = 0, Linear = 1, sRGB = 2 };

struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
  int depthBufferBits = 0;
  int msaaSamples = 1;
  int volumeDepth = 1;
  bool useMipMap = false;
  bool autoGenerateMips = true;
  bool sRGB = false;
  bool enableRandomWrite = false;

  RenderTextureDescriptor() = default;
  RenderTextureDescriptor(int width, int height,
                          RenderTextureFormat format = RenderTextureFormat::Default,
                          int depthBufferBits = 0);

  bool operator==(const RenderTextureDescriptor&) const = default;
};

class RenderTexture : public Texture {
 public:
  // Sizes outside 1..kMaxSize throw std::invalid_argument.
  RenderTexture(int width, int height, int depth = 0,
                RenderTextureFormat format = RenderTextureFormat::Default,
                RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
  explicit RenderTexture(const RenderTextureDescriptor& descriptor);
  // Same description and settings as `other` (not its pixels).
  explicit RenderTexture(const RenderTexture& other);
  ~RenderTexture() override;

  const RenderTextureDescriptor& descriptor() const { return descriptor_; }
  RenderTextureFormat format() const { return descriptor_.colorFormat; }
  int depth() const { return descriptor_.depthBufferBits; }
  int antiAliasing() const { return descriptor_.msaaSamples; }
  bool useMipMap() const { return descriptor_.useMipMap; }
  bool sRGB() const { return descriptor_.sRGB; }
  // Description changes are refused (with an error) while the storage exists.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetDepth(int bits);
  void SetAntiAliasing(int samples);
  void SetUseMipMap(bool use);

  bool Create();
  bool IsCreated() const { return created_; }
  // Frees the storage; the object stays usable (it is made again on use).
  void Release();
  // Contents become undefined; here they are kept.
  void DiscardContents() {}

  // Whether the pixels are stored as floats (else bytes).
  bool isFloat() const { return floatPixels_; }
  // Memory access (creates the storage when needed, reads back a drawn frame). Bytes: 4 per
  // pixel r, g, b, a; floats: 4 per pixel. The writable forms make memory the newer side.
  uint8_t* bytes();
  float* floats();
  const uint8_t* readBytes() const;

  // Binds the framebuffer (colour, and depth when asked) as the GL draw target with a viewport
  // of the whole texture. False when no GL context can be made. After drawing, EndDraw() marks
  // the framebuffer as the newer side.
  bool BeginDraw();
  void EndDraw();
  unsigned glTexture() const override;

  Color GetPixel(int x, int y) const;  // coordinates clamped to the texture
  void SetPixel(int x, int y, const Color& color);  // outside: ignored
  void Clear(const Color& color);

  Color Texel(int x, int y) const override;
  Object* CloneObject() const override;

  // The render target that ReadPixels reads from (null: the screen buffer).
  static RenderTexture* active();
  static void SetActive(RenderTexture* texture);

  // A render texture from the pool: a released one of the same description when there is one
  // (its pixels as they were left, filter and wrap modes reset), else a new one.
  static RenderTexture* GetTemporary(int width, int height, int depthBuffer = 0,
                                     RenderTextureFormat format = RenderTextureFormat::Default,
                                     RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default,
                                     int antiAliasing = 1);
  static RenderTexture* GetTemporary(const RenderTextureDescriptor& descriptor);
  // Gives a temporary texture back to the pool. Textures not from GetTemporary, or already
  // released, are ignored with a warning. Released ones unused for kTemporaryLifetimeFrames
  // frames are destroyed at the next GetTemporary.
  static void ReleaseTemporary(RenderTexture* texture);
  static constexpr int kTemporaryLifetimeFrames = 15;
  // Pool counts, for tests and diagnostics.
  static int temporaryInUseCount();

 private:
  void Allocate() const;
  bool CanChange(const char* what) const;
  // Where the newest pixels are.
  enum class Side { Memory, Gpu, Both };
  void SyncToMemory() const;
  bool SyncToGpu() const;
  void ReleaseGpu();

  mutable Side side_ = Side::Memory;
  mutable GlName colour_;
  mutable GlName framebuffer_;
  mutable GlName depthBuffer_;

  RenderTextureDescriptor descriptor_;
  bool floatPixels_ = false;
  mutable bool created_ = false;
  mutable std::vector<uint8_t> bytes_;
  mutable std::vector<float> floats_;
};

}  // namespace engine
