#pragma once
// Small helpers for the asset tests: writing source files and making picture bytes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace assettest {

inline void Write(const std::string& path, std::string_view text) {
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteText(path, text);
}

inline void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteBytes(path, bytes.data(), bytes.size());
}

// A PNG of one colour.
inline std::vector<uint8_t> Png(int w, int h, engine::Color32 color) {
  auto* t = engine::New<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
  t->SetPixels32(std::vector<engine::Color32>(size_t(w) * size_t(h), color));
  std::vector<uint8_t> png = t->EncodeToPNG();
  engine::Object::DestroyImmediate(t);
  return png;
}

inline std::vector<uint8_t> Bytes(const std::string& path) {
  auto bytes = engine::fs::ReadBytes(path);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// A component whose configured field references a texture asset.
struct TextureHolder : engine::MonoBehaviour {
  engine::Ref<engine::Texture2D> texture;
  static void DeclareFields(engine::FieldList<TextureHolder>& f) { f("texture", &TextureHolder::texture); }
};

}  // namespace assettest
