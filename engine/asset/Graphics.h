#pragma once
// Graphics: blits (full-target quads drawn on GL with a shader pass) and copies between textures,
// and the screen buffer.
//
// The screen buffer is a render texture of the screen's size, which lives in Screen
// (engine/render): Screen hands it over as the provider below (1920 x 1080 without one). It is
// cleared to opaque black when made or resized. The renderer draws the frame into it; blits to a
// null target write it; Texture2D::ReadPixels reads it when no render texture is active. It is
// owned here: remade on use after an engine shutdown destroyed it.
#include <cstddef>

#include "engine/math/Vector2.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;

class Graphics {
 public:
  // Draws `source` over `target` (null: the screen buffer), scaled to the target's size and
  // sampled with the source's filter and wrap modes. Makes `target` the active render texture,
  // as a draw into it would. Without a GL context it logs why and leaves the target unchanged.
  static void Blit(const Texture* source, RenderTexture* target);
  static void Blit(const Texture* source, std::nullptr_t) { Blit(source, static_cast<RenderTexture*>(nullptr)); }
  // The same with the source coordinates scaled and offset: uv' = uv * scale + offset.
  static void Blit(const Texture* source, RenderTexture* target, const Vector2& scale,
                   const Vector2& offset);
  // Draws pass `pass` of the material's shader (-1: every pass in order) over the target with
  // "_MainTex" set to `source`. An unknown shader or pass, or one that does not compile, logs an
  // error and leaves the target unchanged.
  static void Blit(const Texture* source, RenderTexture* target, Material* material, int pass = -1);
  static void Blit(const Texture* source, Material* material, int pass = -1) {
    Blit(source, nullptr, material, pass);
  }
  // Copies pixels between textures of the same size (Texture2D or RenderTexture, any formats).
  // False with an error when the sizes differ.
  static bool CopyTexture(const Texture* source, Texture* target);

  static RenderTexture* screenBuffer();
  // Who draws the screen when it is read and has not been drawn this frame (a renderer that draws
  // only frames somebody looks at sets it; null: the screen is what was drawn last).
  static void SetScreenDrawer(void (*drawer)());
  // Reading the screen calls this first.
  static void DrawScreenIfStale();

  struct ScreenSize {
    int width;
    int height;
  };
  // Where the screen buffer reads the screen's size (Screen sets it; null: 1920 x 1080).
  static void SetScreenSizeProvider(ScreenSize (*provider)());
};

}  // namespace engine
