/*
 * Finds assets by store path, builds them once, hands out the cached object afterwards and
 * destroys those nothing uses. Load goes through FindFile, which remembers hits of SearchFile, and
 * then LoadFound, which consults the cache before reading and making the asset. LoadAll walks a
 * folder itself but shares LoadFound and so the cache. UnloadUnusedAssets marks from held assets
 * and scene references, follows references between assets and destroys the tracked rest. The
 * cache, the hold counts and the remembered hits are unlocked statics, so calls must not overlap
 * across threads.
 */
#include "engine/asset/Resources.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/asset/AssetKind.h"
#include "engine/asset/AssetLoading.h"
#include "engine/asset/Material.h"
#include "engine/asset/SceneSources.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/Texture.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Any program that uses assets gets the scene asset resolver.
[[maybe_unused]] const bool kSceneHooksResources = detail::InstallSceneHooks();

// File and kind together identify an entry, so one image loaded as a texture and as a sprite has
// two. main turns null when its object is destroyed; such an entry no longer counts as a hit and
// is swept later.
struct CacheEntry {
  std::string file;  // path below the root, with extension
  AssetKind kind;    // as loaded
  Ref<Object> main;
  std::vector<Ref<Object>> parts;
};

// A static inside the function is built on first call, so it is ready even when used during static
// initialization.
std::vector<CacheEntry>& Cache() {
  static std::vector<CacheEntry> cache;
  return cache;
}

// Counts above zero are roots for UnloadUnusedAssets. Release removes an entry that reaches zero.
std::unordered_map<Ref<Object>, int>& Holds() {
  static std::unordered_map<Ref<Object>, int> holds;
  return holds;
}

// Splits a store path into segments; false when it could leave the store or is malformed.
bool Segments(std::string_view path, bool allowEmpty, std::vector<std::string>& out) {
  out.clear();
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are gone by now, so "/" counts as empty too. Load refuses an empty path;
  // LoadAll takes it as the whole store.
  if (path.empty()) return allowEmpty;
  if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(start, slash - start);
    // "a//b" yields an empty segment and is refused, like "." and "..", so the remaining segments
    // each name one level downwards.
    if (segment.empty() || segment == "." || segment == "..") return false;
    out.emplace_back(segment);
    start = slash + 1;
  }
  return true;
}

// The folder below the root that the segments name (exact names first, then ignoring case);
// false when there is none.
bool ResolveFolder(const std::vector<std::string>& segments, size_t count, std::string& relative) {
  // Resolves one level at a time, as each listing depends on the folder chosen before. On a
  // caseless match the name on disk goes into relative, not the requested spelling, so the path
  // can be opened and used as a cache key.
  relative.clear();
  std::string folder = Resources::root();
  for (size_t i = 0; i < count; ++i) {
    std::string next;
    std::string candidate = fs::Join(folder, segments[i]);
    if (fs::IsDirectory(candidate)) {
      next = segments[i];
    } else {
      std::string wanted = AsciiLower(segments[i]);
      // With several caseless matches the first in listing order wins.
      for (const std::string& name : fs::List(folder)) {
        if (AsciiLower(name) == wanted && fs::IsDirectory(fs::Join(folder, name))) {
          next = name;
          break;
        }
      }
      if (next.empty()) return false;
    }
    folder = fs::Join(folder, next);
    relative = relative.empty() ? next : relative + "/" + next;
  }
  return true;
}

// stored is the kind the file's name implies, which can differ from the kind asked for, as with a
// texture file requested as a sprite.
struct Found {
  std::string file;  // below the root
  AssetKind stored;
  std::string name;
};

bool SearchFile(std::string_view path, AssetKind kind, Found& out);

// Hits of earlier searches, so loading a cached asset again costs a look-up and a stat rather
// than folder listings. Keyed by the store root too: tests and restarts change it.
std::unordered_map<std::string, Found>& FoundFiles() {
  static std::unordered_map<std::string, Found> found;
  return found;
}

bool FindFile(std::string_view path, AssetKind kind, Found& out) {
  // The kind is part of the key because the same path can resolve to different files for different
  // kinds.
  std::string key = Resources::root() + '\n' + std::string(path) + '\n' + AssetKindName(kind);
  auto& memo = FoundFiles();
  if (auto it = memo.find(key); it != memo.end()) {
    // A remembered file that has vanished is forgotten and searched for again. Misses are not
    // remembered, so a file added later is found.
    if (fs::IsFile(fs::Join(Resources::root(), it->second.file))) {
      out = it->second;
      return true;
    }
    memo.erase(it);
  }
  if (!SearchFile(path, kind, out)) return false;
  memo.emplace(std::move(key), out);
  return true;
}

// An exact name wins over a caseless one whatever the listing order: asking for "Hero" where
// "hero" is listed first keeps "hero" as a fallback and returns "Hero" when it turns up.
bool SearchFile(std::string_view path, AssetKind kind, Found& out) {
  std::vector<std::string> segments;
  if (!Segments(path, false, segments)) return false;
  std::string folder;
  if (!ResolveFolder(segments, segments.size() - 1, folder)) return false;
  const std::string& stem = segments.back();
  std::string lowerStem = AsciiLower(stem);
  std::string absolute = folder.empty() ? Resources::root() : fs::Join(Resources::root(), folder);
  std::optional<Found> caseless;
  for (const std::string& name : fs::List(absolute)) {
    auto type = ClassifyAssetFile(name);
    if (!type || type->scene || !KindLoadsAs(type->kind, kind)) continue;
    bool exact = type->name == stem;
    // Once a fallback exists, further inexact names are skipped without another comparison.
    if (!exact && (caseless || AsciiLower(type->name) != lowerStem)) continue;
    // Tested after the name checks, so the disk is asked only about candidates; it rules out a
    // folder named like an asset.
    if (!fs::IsFile(fs::Join(absolute, name))) continue;
    Found found{folder.empty() ? name : folder + "/" + name, type->kind, type->name};
    if (exact) {
      out = std::move(found);
      return true;
    }
    caseless = std::move(found);
  }
  if (!caseless) return false;
  out = std::move(*caseless);
  return true;
}

// The pointer is into the cache vector, so it holds only until an entry is added or erased.
CacheEntry* Cached(const std::string& file, AssetKind kind) {
  for (CacheEntry& e : Cache())
    if (e.file == file && e.kind == kind && e.main) return &e;
  return nullptr;
}

Object* LoadFound(const Found& found, AssetKind kind) {
  // Any becomes the stored kind before the look-up, so a load as Any and one by that kind share an
  // entry.
  if (kind == AssetKind::Any) kind = found.stored;
  if (CacheEntry* hit = Cached(found.file, kind)) return hit->main.get();
  auto& cache = Cache();
  // Entries of destroyed objects are dropped before a new one is added, so reloads don't pile up
  // dead ones.
  std::erase_if(cache, [](const CacheEntry& e) { return !e.main; });

  if (kind == AssetKind::Sprite && found.stored == AssetKind::Texture2D) {
    // The texture goes through the cache under its own kind, so the sprite shares it with direct
    // texture loads. The recursion ends there, since the kind is then Texture2D.
    auto* texture = dynamic_cast<Texture2D*>(LoadFound(found, AssetKind::Texture2D));
    if (texture == nullptr) return nullptr;
    Sprite* sprite = detail::WholeTextureSprite(texture);
    detail::TrackLoadedAsset(sprite);
    Cache().push_back({found.file, kind, Ref<Object>(sprite), {}});
    return sprite;
  }

  auto bytes = fs::ReadBytes(fs::Join(Resources::root(), found.file));
  if (!bytes) {
    Log::Error("Resources: cannot read '" + found.file + "'");
    return nullptr;
  }
  // Names inside materials and atlases: next to the file first, then from the store's root.
  std::string folder = found.file.find('/') == std::string::npos ? "" : fs::Parent(found.file);
  // For a material "ui/menu" that names "bg", "ui/bg" is tried before "bg". Once the near file is
  // found its result stands, even when loading it fails and gives null.
  detail::AssetLookup lookup = [folder](AssetKind k, std::string_view n) -> Object* {
    if (!folder.empty()) {
      Found near;
      if (FindFile(folder + "/" + std::string(n), k, near)) return LoadFound(near, k);
    }
    return Resources::Load(n, k);
  };
  detail::MadeAsset made;
  std::string error;
  if (!detail::MakeAsset(found.stored, found.name, *bytes, lookup, made, error)) {
    Log::Error("Resources: cannot load '" + found.file + "': " + error);
    return nullptr;
  }
  // Added after MakeAsset returns, because the lookup may load other assets and grow the cache
  // meanwhile; no pointer into the cache is kept across that call.
  CacheEntry entry{found.file, kind, Ref<Object>(made.main), {}};
  detail::TrackLoadedAsset(made.main);
  // Parts are tracked one by one, so UnloadUnusedAssets judges each by its own references.
  for (Object* part : made.parts) {
    entry.parts.emplace_back(part);
    detail::TrackLoadedAsset(part);
  }
  Cache().push_back(std::move(entry));
  return made.main;
}

// Paths are joined with "/" relative to the root, the form Found::file has, so LoadAll and Load
// meet in the same cache entries.
void CollectFiles(const std::string& absolute, const std::string& relative, std::vector<std::string>& out) {
  for (const std::string& name : fs::List(absolute)) {
    std::string path = fs::Join(absolute, name);
    std::string rel = relative.empty() ? name : relative + "/" + name;
    if (fs::IsDirectory(path)) {
      CollectFiles(path, rel, out);
    } else if (fs::IsFile(path)) {
      out.push_back(rel);
    }
  }
}

// What an asset in use keeps in use.
void VisitAssetReferences(Object* asset, const std::function<void(Object*)>& visit) {
  // Goes one level deep; the caller's work list does the rest. A held atlas marks its sprites, and
  // visiting those marks their textures. Other asset types keep nothing in use.
  if (auto* material = dynamic_cast<Material*>(asset)) {
    for (const std::string& property : material->GetTexturePropertyNames())
      if (Texture* texture = material->GetTexture(property)) visit(texture);
  } else if (auto* sprite = dynamic_cast<Sprite*>(asset)) {
    if (Texture2D* texture = sprite->texture()) visit(texture);
  } else if (auto* atlas = dynamic_cast<SpriteAtlas*>(asset)) {
    for (Sprite* s : atlas->GetSprites()) visit(s);
  }
}

}  // namespace

std::string Resources::root() { return fs::Join(Paths::packaged(), "Resources"); }

// A path that matches nothing gives null without a log entry, while a file that is found but can't
// be read or made logs an error.
Object* Resources::Load(std::string_view path, AssetKind kind) {
  Found found;
  if (!FindFile(path, kind, found)) return nullptr;
  return LoadFound(found, kind);
}

std::vector<Object*> Resources::LoadAll(std::string_view folder, AssetKind kind) {
  std::vector<Object*> out;
  std::vector<std::string> segments;
  if (!Segments(folder, true, segments)) return out;
  std::string relative;
  if (!ResolveFolder(segments, segments.size(), relative)) return out;
  std::vector<std::string> files;
  CollectFiles(relative.empty() ? root() : fs::Join(root(), relative), relative, files);
  // Sorting makes the result order independent of how the file system lists folders.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    auto type = ClassifyAssetFile(file);
    if (!type || type->scene || !KindLoadsAs(type->kind, kind)) continue;
    // Assets that fail to load are left out, so the result holds no nulls.
    if (Object* asset = LoadFound(Found{file, type->kind, type->name}, kind)) out.push_back(asset);
  }
  return out;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, AssetKind kind) {
  auto request = std::make_shared<ResourceRequest>();
  ResourceRequest* raw = request.get();
  // Load runs when the callback does, not here, so the path is copied: the caller's string_view
  // may be dangling by then.
  detail::CompleteLater(request, [raw, path = std::string(path), kind] { raw->asset_ = Ref<Object>(Load(path, kind)); });
  return request;
}

// A mark and sweep that finishes before returning; the operation handed back is already complete.
std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  std::vector<Object*> candidates = detail::TrackedAssets();
  std::unordered_set<const Object*> inUse;
  std::vector<Object*> work;
  auto mark = [&](Object* o) {
    // An object enters the work list on its first insertion alone, so shared or circular
    // references end the walk instead of looping.
    if (o && inUse.insert(o).second) work.push_back(o);
  };
  for (auto it = Holds().begin(); it != Holds().end();) {
    // Holds on objects destroyed elsewhere are dropped here, as they can't keep anything in use.
    if (!it->first) {
      it = Holds().erase(it);
      continue;
    }
    if (it->second > 0) mark(it->first.get());
    ++it;
  }
  detail::VisitSceneReferences(mark);
  while (!work.empty()) {
    Object* o = work.back();
    work.pop_back();
    VisitAssetReferences(o, mark);
  }
  // Candidates may reference each other; taking handles first keeps the walk safe while some are
  // destroyed.
  std::vector<Ref<Object>> doomed;
  for (Object* o : candidates)
    if (!inUse.count(o)) doomed.emplace_back(o);
  for (Ref<Object>& r : doomed) Object::DestroyImmediate(r.get());
  // Drops the cache entries of destroyed assets, so a later Load makes them anew. Remembered file
  // hits stay valid.
  std::erase_if(Cache(), [](const CacheEntry& e) { return !e.main; });
  auto done = std::make_shared<AsyncOperation>();
  done->Complete();
  return done;
}

// Holds are counted: two Holds need two Releases before the asset can be unloaded.
void Resources::Hold(Object* asset) {
  if (asset) ++Holds()[Ref<Object>(asset)];
}

void Resources::Release(Object* asset) {
  if (asset == nullptr) return;
  auto it = Holds().find(Ref<Object>(asset));
  // A Release without a matching Hold is ignored, so a count can't go negative.
  if (it == Holds().end()) return;
  if (--it->second <= 0) Holds().erase(it);
}

int Resources::holdCount(const Object* asset) {
  // The cast is there to build the look-up key; the asset is not modified.
  auto it = Holds().find(Ref<Object>(const_cast<Object*>(asset)));
  return it == Holds().end() ? 0 : it->second;
}

}  // namespace engine
