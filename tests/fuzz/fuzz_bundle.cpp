// Asset bundles from arbitrary bytes. The first byte picks the mode:
//   even: the bytes (after it) are the bundle file itself (ZIP parsing, index, entries);
//   odd:  the bytes are the index text of a bundle that holds a few valid entries, so the index
//         parser and everything it names (kinds, entries, scenes, prefabs, materials, atlases)
//         get exercised without the fuzzer having to build ZIP archives.
// Loading, loading every asset and scene and unloading must never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/AssetBundle.h"
#include "engine/asset/BundleFormat.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/Zip.h"
#include "engine/log/Log.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> SmallPng() {
  auto* t = engine::New<engine::Texture2D>(4, 4);
  std::vector<uint8_t> png = t->EncodeToPNG();
  engine::Object::DestroyImmediate(t);
  return png;
}

std::vector<uint8_t> WithIndex(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> png = SmallPng();
  engine::zip::Writer writer;
  writer.Add(engine::bundle::kIndexEntry, std::vector<uint8_t>(data, data + size), true);
  writer.Add("a.txt", Text("text"), true);
  writer.Add("a.png", png, false);
  writer.Add("a.mat.json", Text(R"({"shader":"S","textures":{"_MainTex":"a"},"floats":{"_X":1}})"), true);
  writer.Add("a.atlas.json", Text(R"({"texture":"a","sprites":[{"name":"s","rect":[0,0,2,2]}]})"), true);
  writer.Add("a.prefab.json", Text(R"({"name":"P","children":[{"name":"C"}]})"), true);
  writer.Add("a.scene.json", Text(R"({"objects":[{"name":"S"}]})"), true);
  writer.Add("a.manifest.json", Text(R"({"bundles":[{"name":"x.ab","dependencies":["y.ab"]}]})"), true);
  return writer.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::Log::SetTerminal(false);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  bool indexMode = data[0] & 1;
  ++data;
  --size;

  engine::bundle::Index index;
  std::string error;
  (void)engine::bundle::ParseIndex(std::vector<uint8_t>(data, data + size), index, error);

  std::vector<uint8_t> archive = indexMode ? WithIndex(data, size) : std::vector<uint8_t>(data, data + size);
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(std::move(archive));
  if (bundle == nullptr) return 0;
  (void)bundle->GetAllAssetNames();
  // Scene entries are read when a scene loads, not with the bundle.
  for (const std::string& path : bundle->GetAllScenePaths()) {
    engine::Scene scene = engine::SceneManager::LoadScene(path, engine::LoadSceneMode::Additive);
    if (scene.IsValid()) engine::SceneRegistry::Unload(scene);
  }
  for (engine::Object* asset : bundle->LoadAllAssets()) (void)asset->name();
  (void)bundle->LoadAllAssets(engine::AssetKind::Sprite);
  bundle->Unload(true);
  return 0;
}
