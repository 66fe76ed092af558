// The JSON reader as the app's manifests and records use it. The first byte picks the reader, the
// rest is the text:
//   0 the resource and web-bundle manifest (Version.txt) and the comparison of two manifests
//   1 the channel configuration (ChannelConfig.txt)
//   2 the packaged BuildSettings.json, through every reader of it
//   3 a scene file, loaded through the scene loader with every component type registered
//   4 a prefab, instantiated
//   5 saved puzzle progress
//   6 the satellite assembly records
//   7 any value, parsed and written again
//   8 the server's version answer (the normal and the short check)
// A record that is read must write back to text that reads to the same record (written twice, the
// same text); anything else must fail with JsonError, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzHost.h"
#include "core/BuildSettings.h"
#include "core/Loader.h"
#include "core/UIStart.h"
#include "core/VersionConfig.h"
#include "engine/io/Files.h"
#include "engine/json/Json.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "generated/Modules.h"
#include "imaging/PicDowner.h"
#include "orbit/SatelliteConfig.h"
#include "orbit/SatelliteUnit.h"
#include "platform/PlatformSettings.h"
#include "puzzle/CacheData.h"

namespace {

// Reads `text` as T; when it reads, its text must be a fixed point of read-then-write.
template <class T>
void RoundTrip(std::string_view text) {
  auto first = engine::json::TryRead<T>(text);
  if (!first) return;
  const std::string once = engine::json::Write(*first);
  auto second = engine::json::TryRead<T>(once);
  if (!second) std::abort();  // what the writer wrote, the reader must read
  if (engine::json::Write(*second) != once) std::abort();
}

// The component types the program registers at start-up: every module of the manifest.
void RegisterComponents() { vantaro::InstallAllModules(); }

void Manifests(std::string_view text) {
  RoundTrip<vantaro::VersionConfig>(text);
  std::string error;
  auto config = engine::json::TryRead<vantaro::VersionConfig>(text, &error);
  if (!config) return;
  const auto fixed = vantaro::VersionConfig::Parse(R"({"resVersion":2,"fileList":{"a.ab":"0cc175b9c0f1b6a831c399e269772661"}})");
  (void)config->CompareVersion(fixed);
  (void)fixed.CompareVersion(*config);
  (void)config->CompareVersion(*config);
}

void BuildSettingsFile(std::string_view text) {
  const std::string path = engine::Paths::packaged() + "/BuildSettings.json";
  engine::fs::WriteText(path, std::string(text));
  vantaro::BuildSettings::Reset();
  for (int i = vantaro::kFirstServer; i <= vantaro::kLastServer; ++i)
    (void)vantaro::BuildSettings::ServerHost(static_cast<vantaro::Server>(i));
  vantaro::PlatformSettings::Reset();
  (void)vantaro::PlatformSettings::Get(vantaro::PlatformSettings::kCrashReportAppId);
  (void)vantaro::PlatformSettings::Get(vantaro::PlatformSettings::kAdPermissionSuffix);
  vantaro::PicDowner::ResetTileServer();
  vantaro::PicDowner::Init("");
  (void)vantaro::PicDowner::baseUrl();
}

void SceneFile(std::string_view text) {
  static int serial = 0;
  const std::string name = "fuzz" + std::to_string(++serial);
  try {
    engine::SceneManager::AddSceneSource(name, "Scenes/" + name + ".scene.json", std::string(text));
    const engine::Scene scene = engine::SceneManager::LoadScene(name, engine::LoadSceneMode::Additive);
    fuzzhost::Host::Get().RunFrames(2);  // Awake, Start and a first Update of what it holds
    if (scene.IsValid()) engine::SceneRegistry::Unload(scene);
  } catch (const std::exception&) {
  }
  engine::SceneManager::RemoveSceneSource(name);
  fuzzhost::Host::Get().RunFrames(1);
}

void PrefabFile(std::string_view text) {
  try {
    engine::Prefab* prefab = engine::Prefab::Create(text);
    if (prefab == nullptr) return;
    if (engine::GameObject* go = prefab->Instantiate()) {
      if (engine::GameObject* copy = engine::Object::Instantiate(go)) engine::Object::DestroyImmediate(copy);
      engine::Object::DestroyImmediate(go);
    }
    engine::Object::DestroyImmediate(prefab);
  } catch (const std::exception&) {
  }
}

void VersionAnswer(std::string_view text) {
  for (bool shortPath : {false, true}) {
    try {
      (void)vantaro::UIStart::ReadVersionAnswer(std::string(text), shortPath);
    } catch (const std::runtime_error&) {
      // a missing or mistyped key: the start screen shows it and asks again
    }
  }
}

void AnyValue(std::string_view text) {
  auto value = engine::json::TryParse(text);
  if (!value) return;
  const std::string once = value->Dump();
  auto again = engine::json::TryParse(once);
  if (!again || again->Dump() != once) std::abort();
  (void)value->Dump(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    (void)fuzzhost::Host::Get();
    RegisterComponents();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 9) {
    case 0: Manifests(text); break;
    case 1: RoundTrip<vantaro::Loader::ChannelConfig>(text); break;
    case 2: BuildSettingsFile(text); break;
    case 3: SceneFile(text); break;
    case 4: PrefabFile(text); break;
    case 5: RoundTrip<vantaro::CacheData>(text); break;
    case 6:
      RoundTrip<vantaro::SatelliteConfig>(text);
      RoundTrip<vantaro::SatelliteUnit>(text);
      break;
    case 7: AnyValue(text); break;
    case 8: VersionAnswer(text); break;
  }
  return 0;
}
