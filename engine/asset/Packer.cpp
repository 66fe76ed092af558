#include "engine/asset/Packer.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "engine/asset/AssetKind.h"
#include "engine/asset/AssetLoading.h"
#include "engine/asset/BundleFormat.h"
#include "engine/asset/ImageCodec.h"
#include "engine/asset/Zip.h"
#include "engine/io/Files.h"
#include "engine/json/Json.h"
#include "engine/scene/SceneFile.h"

namespace engine {
namespace {

constexpr const char* kManifestBundle = "Android";
constexpr const char* kManifestAsset = "AssetBundleManifest";
constexpr const char* kLuaBundle = "lua.ab";
constexpr const char* kVersionFile = "Version.txt";
constexpr const char* kBundleFile = "bundle.json";

// Source problems end the run with their description.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The loader's rule: lower case, ".ab" appended when missing. Names become output paths and
// manifest entries, so they follow the app's rule for file names below a folder.
std::string BundleName(const std::string& raw, const std::string& where) {
  std::string name = AsciiLower(raw);
  if (!EndsWith(name, ".ab")) name += ".ab";
  if (auto problem = fs::RelativeNameProblem(name))
    throw SourceError(where + ": invalid bundle name \"" + raw + "\": it " + *problem);
  if (name == kLuaBundle) throw SourceError(where + ": the bundle name \"" + name + "\" is reserved for the scripts");
  return name;
}

// Whether `path` is `folder` or lies below it (both canonical).
bool Inside(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

std::optional<std::string> RealPath(const std::string& path, int& err) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    err = errno;
    return std::nullopt;
  }
  std::string out = real;
  std::free(real);
  return out;
}

struct SourceFile {
  std::string rel;   // the name inside the folder it was collected from
  std::string real;  // where its bytes are
};

// The source folder as the packer sees it. Symbolic links are followed when they resolve inside
// the source: a target is packed once, under its own path when it lies in the folder being
// collected, else under the link's path. A link that leads outside the source, nowhere, or back
// into a folder it is in is an error naming it.
class SourceTree {
 public:
  explicit SourceTree(const std::string& src) {
    int err = 0;
    auto real = RealPath(src, err);
    if (!real) throw SourceError("source folder '" + src + "': " + std::strerror(err));
    real_ = *real;
  }

  // The canonical path of a file or folder of the source (checked like a link).
  std::string Resolve(const std::string& path, const std::string& shown) const {
    int err = 0;
    auto real = RealPath(path, err);
    if (!real) {
      if (err == ELOOP) throw SourceError("the link '" + shown + "' leads into a loop");
      throw SourceError("the link '" + shown + "' leads nowhere");
    }
    if (!Inside(*real, real_)) throw SourceError("the link '" + shown + "' leads outside the source folder");
    return *real;
  }

  // Whether a path of the source is a symbolic link.
  static bool IsLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  // Reads a file of the source (following a link only inside it).
  std::vector<uint8_t> Read(const std::string& path, const std::string& shown) const {
    std::string real = IsLink(path) ? Resolve(path, shown) : path;
    auto bytes = fs::ReadBytes(real);
    if (!bytes) throw SourceError("cannot read '" + shown + "'");
    return std::move(*bytes);
  }

  // The files below `folder` (a path of the source, shown as `where`), sorted by name; hidden
  // files and folders (".name") are left out.
  std::vector<SourceFile> Collect(const std::string& folder, const std::string& where) const {
    Walk walk{*this, where, Resolve(folder, where), {}, {}, {}};
    walk.Folder(walk.root, "");
    std::vector<SourceFile> out;
    for (auto& [real, rel] : walk.files) out.push_back({rel, real});
    std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.rel < b.rel; });
    return out;
  }

 private:
  struct Walk {
    const SourceTree& tree;
    const std::string& where;
    std::string root;                         // canonical folder being collected
    std::map<std::string, std::string> files;  // real path -> name
    std::vector<std::string> open;            // canonical folders on the way down
    std::set<std::string> walked;             // a folder reached twice is walked once

    // `real` is canonical; `rel` is its name inside the collected folder ("" or ending in "/").
    // Folders are walked in sorted order, so the first name a file is reached by is always the same.
    void Folder(const std::string& real, const std::string& rel) {
      if (!walked.insert(real).second) return;
      open.push_back(real);
      for (const std::string& name : fs::List(real)) {
        if (name.empty() || name[0] == '.') continue;
        std::string path = fs::Join(real, name);
        std::string entryRel = rel + name;
        std::string target = path;
        std::string targetRel = entryRel;
        if (IsLink(path)) {
          target = tree.Resolve(path, where + "/" + entryRel);
          if (Inside(target, root)) targetRel = target == root ? "" : target.substr(root.size() + 1);
        }
        if (fs::IsDirectory(target)) {
          for (const std::string& up : open)
            if (Inside(up, target)) throw SourceError("the link '" + where + "/" + entryRel + "' leads into a loop");
          Folder(target, targetRel.empty() ? "" : targetRel + "/");
        } else if (fs::IsFile(target)) {
          files.emplace(target, targetRel);
        }
      }
      open.pop_back();
    }
  };

  std::string real_;  // the source folder, canonical
};

template <class T>
T ReadRecordFile(const SourceTree& tree, const std::string& path, const std::string& shown) {
  std::vector<uint8_t> bytes = tree.Read(path, shown);
  std::string error;
  auto record = json::TryRead<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
  if (!record) throw SourceError("'" + shown + "': " + error);
  return std::move(*record);
}

struct VersionSource {
  std::optional<int64_t> resVersion;
  static void DeclareFields(FieldList<VersionSource>& f) { f("resVersion", &VersionSource::resVersion); }
};

struct BundleConfig {
  std::optional<std::string> name;
  std::vector<std::string> dependencies;
  static void DeclareFields(FieldList<BundleConfig>& f) {
    f("name", &BundleConfig::name)("dependencies", &BundleConfig::dependencies);
  }
};

// Content checks that catch a broken source before it ships: files are read by the readers that
// load them.
void CheckAsset(const std::string& where, const AssetFileType& type, const std::string& file,
                const std::vector<uint8_t>& bytes) {
  bool jsonFile = type.scene || type.kind == AssetKind::Prefab || type.kind == AssetKind::Material ||
                  type.kind == AssetKind::SpriteAtlas || type.kind == AssetKind::Manifest ||
                  (type.kind == AssetKind::TextAsset && EndsWith(AsciiLower(file), ".json"));
  std::string error;
  if (jsonFile &&
      !json::TryParse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error))
    throw SourceError(where + ": '" + file + "' is " + error);
  if (!detail::CheckAssetFile(type.kind, type.scene, bytes, where + "/" + file, error))
    throw SourceError(where + ": '" + file + "' does not load: " + error);
  if (type.kind == AssetKind::Texture2D) {
    std::vector<uint8_t> pixels;
    image::DecodedImage decoded;
    auto allocate = [&pixels](int w, int h, image::Layout layout) {
      pixels.resize(size_t(w) * size_t(h) * size_t(image::BytesPerPixel(layout)));
      return pixels.data();
    };
    if (!image::Decode(bytes.data(), bytes.size(), allocate, decoded, error))
      throw SourceError(where + ": '" + file + "' is not a usable picture: " + error);
  }
}

// The component types an object of a scene file names, its children's included, checked by `known`.
void CheckComponentTypes(const json::Value& object, const std::function<bool(std::string_view)>& known,
                         const std::string& shown) {
  auto check = [&](const json::Value* type) {
    if (type && type->isString() && !known(type->AsString()))
      throw SourceError(shown + ": unknown component type '" + type->AsString() + "'");
  };
  if (const json::Value* transform = object.Find("transform")) check(transform->Find("type"));
  if (const json::Value* components = object.Find("components"))
    for (const json::Value& component : components->items()) check(component.Find("type"));
  if (const json::Value* children = object.Find("children"))
    for (const json::Value& child : children->items()) CheckComponentTypes(child, known, shown);
}

void CheckSceneComponents(const std::string& where, const AssetFileType& type, const std::string& file,
                          const std::vector<uint8_t>& bytes, const PackOptions& options) {
  if (!options.knownComponentType || !(type.scene || type.kind == AssetKind::Prefab)) return;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string shown = where + ": '" + file + "'";
  const SceneFile scene = type.scene ? SceneFile::Parse(text, shown) : SceneFile::ParsePrefab(text, shown);
  for (const json::Value& root : scene.roots()) CheckComponentTypes(root, options.knownComponentType, shown);
}

bool StoreUncompressed(const std::string& file) {
  std::string lower = AsciiLower(file);
  return EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg") || EndsWith(lower, ".ogg") ||
         EndsWith(lower, ".mp3");
}

struct BundleSource {
  std::string name;
  std::string folder;  // path of the bundle folder in the source
  std::string where;   // for messages
  std::vector<std::string> dependencies;
};

struct Built {
  std::string name;
  std::vector<std::string> dependencies;
  std::vector<uint8_t> bytes;
};

void ClaimName(std::map<std::string, std::string>& seen, const std::string& name, const std::string& file,
               const std::string& where, const char* what) {
  auto [it, fresh] = seen.emplace(name, file);
  if (!fresh)
    throw SourceError(where + ": the " + what + " '" + it->second + "' and '" + file + "' have the same name \"" +
                      name + "\"");
}

Built BuildBundle(const SourceTree& tree, const BundleSource& source, const PackOptions& options) {
  bundle::Index index;
  index.name = source.name;
  index.dependencies = source.dependencies;
  std::map<std::string, std::string> assetNames, sceneNames;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const SourceFile& file : tree.Collect(source.folder, source.where)) {
    if (file.rel == kBundleFile) continue;
    auto type = ClassifyAssetFile(file.rel);
    if (!type) throw SourceError(source.where + ": '" + file.rel + "' is of no asset type");
    auto bytes = fs::ReadBytes(file.real);
    if (!bytes) throw SourceError("cannot read '" + source.where + "/" + file.rel + "'");
    CheckAsset(source.where, *type, file.rel, *bytes);
    CheckSceneComponents(source.where, *type, file.rel, *bytes, options);
    std::string entry = "assets/" + file.rel;
    if (type->scene) {
      ClaimName(sceneNames, type->name, file.rel, source.where, "scenes");
      // Bundle names are unique, so scene paths of different bundles never collide.
      std::string folder = source.name.substr(0, source.name.size() - 3);
      index.scenes.push_back({type->name, "Assets/" + folder + "/" + file.rel, entry});
    } else {
      ClaimName(assetNames, type->name, file.rel, source.where, "assets");
      index.assets.push_back({type->name, file.rel, type->kind, entry});
    }
    entries.emplace_back(entry, std::move(*bytes));
  }
  zip::Writer writer;
  std::string indexText = bundle::WriteIndex(index);
  writer.Add(bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
  for (auto& [entry, bytes] : entries) {
    bool store = StoreUncompressed(entry);
    writer.Add(entry, std::move(bytes), !store);
  }
  return {source.name, source.dependencies, writer.Finish()};
}

Built BuildLuaBundle(const SourceTree& tree, const std::string& folder) {
  bundle::Index index;
  index.name = kLuaBundle;
  std::map<std::string, std::string> seen;  // script name -> file
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const SourceFile& file : tree.Collect(folder, "lua")) {
    if (!EndsWith(AsciiLower(file.rel), ".lua")) continue;
    auto type = ClassifyAssetFile(file.rel);
    ClaimName(seen, type->name, file.rel, "lua", "scripts");
    auto bytes = fs::ReadBytes(file.real);
    if (!bytes) throw SourceError("cannot read 'lua/" + file.rel + "'");
    std::string entry = "assets/" + file.rel;
    index.assets.push_back({type->name, file.rel, AssetKind::TextAsset, entry});
    entries.emplace_back(entry, std::move(*bytes));
  }
  zip::Writer writer;
  std::string indexText = bundle::WriteIndex(index);
  writer.Add(bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
  for (auto& [entry, bytes] : entries) writer.Add(entry, std::move(bytes), true);
  return {kLuaBundle, {}, writer.Finish()};
}

std::vector<BundleSource> ReadBundleSources(const SourceTree& tree, const std::string& src) {
  std::vector<BundleSource> sources;
  std::string root = fs::Join(src, "bundles");
  if (SourceTree::IsLink(root)) tree.Resolve(root, "bundles");
  std::set<std::string> names;
  for (const std::string& folder : fs::List(root)) {
    std::string path = fs::Join(root, folder);
    if (folder.empty() || folder[0] == '.' || !fs::IsDirectory(path)) continue;
    BundleSource source;
    source.folder = path;
    source.where = "bundles/" + folder;
    if (SourceTree::IsLink(path)) tree.Resolve(path, source.where);
    std::string rawName = folder;
    std::vector<std::string> rawDependencies;
    std::string config = fs::Join(path, kBundleFile);
    if (fs::IsFile(config)) {
      const std::string shown = source.where + "/" + kBundleFile;
      auto file = ReadRecordFile<BundleConfig>(tree, config, shown);
      if (file.name) {
        if (file.name->empty()) throw SourceError(shown + ": \"name\" must be a text");
        rawName = *file.name;
      }
      for (const std::string& d : file.dependencies)
        if (d.empty()) throw SourceError(shown + ": \"dependencies\" must be a list of texts");
      rawDependencies = std::move(file.dependencies);
    }
    source.name = BundleName(rawName, source.where);
    if (!names.insert(source.name).second)
      throw SourceError(source.where + ": another folder already makes the bundle \"" + source.name + "\"");
    for (const std::string& raw : rawDependencies) {
      std::string dependency = BundleName(raw, source.where);
      if (dependency == source.name) throw SourceError(source.where + ": the bundle depends on itself");
      if (std::find(source.dependencies.begin(), source.dependencies.end(), dependency) == source.dependencies.end())
        source.dependencies.push_back(dependency);
    }
    sources.push_back(std::move(source));
  }
  // Every dependency must exist, and following them must never come back (the loader follows
  // them recursively).
  std::map<std::string, const BundleSource*> byName;
  for (const BundleSource& s : sources) byName[s.name] = &s;
  for (const BundleSource& s : sources)
    for (const std::string& d : s.dependencies)
      if (!byName.count(d)) throw SourceError(s.where + ": unknown dependency \"" + d + "\"");
  std::map<std::string, int> state;  // 1 visiting, 2 done
  std::function<void(const BundleSource&, std::vector<std::string>&)> visit = [&](const BundleSource& s,
                                                                                  std::vector<std::string>& path) {
    int& st = state[s.name];
    if (st == 2) return;
    path.push_back(s.name);
    if (st == 1) {
      std::string cycle;
      for (const std::string& p : path) cycle += (cycle.empty() ? "" : " -> ") + p;
      throw SourceError("dependency cycle: " + cycle);
    }
    st = 1;
    for (const std::string& d : s.dependencies) visit(*byName[d], path);
    state[s.name] = 2;
    path.pop_back();
  };
  for (const BundleSource& s : sources) {
    std::vector<std::string> path;
    visit(s, path);
  }
  return sources;
}

int64_t ReadVersion(const SourceTree& tree, const std::string& src) {
  std::string path = fs::Join(src, "version.json");
  if (!fs::IsFile(path) && !SourceTree::IsLink(path)) return 0;
  std::optional<VersionSource> file;
  try {
    file = ReadRecordFile<VersionSource>(tree, path, "version.json");
  } catch (const SourceError& e) {
    throw SourceError(std::string("version.json needs an integer \"resVersion\": ") + e.what());
  }
  if (!file->resVersion) throw SourceError("version.json needs an integer \"resVersion\"");
  return *file->resVersion;
}

// The output is written to a fresh folder beside OUT and put in its place when complete, so a
// pack that fails half-way leaves OUT as it was.
class OutputFolder {
 public:
  explicit OutputFolder(std::string out) : out_(std::move(out)) {
    while (out_.size() > 1 && out_.back() == '/') out_.pop_back();
    struct stat st;
    exists_ = ::stat(out_.c_str(), &st) == 0;
    if (exists_ && !S_ISDIR(st.st_mode)) throw SourceError("output '" + out_ + "' is not a folder");
    // A folder holding other things than an earlier pack's output is never replaced: they would
    // be lost with it.
    if (exists_ && !fs::List(out_).empty() && !fs::IsFile(fs::Join(out_, kVersionFile)))
      throw SourceError("output folder '" + out_ + "' is not empty and holds no " + kVersionFile +
                        " of an earlier pack; name a new or empty folder");
    std::string parent = fs::Parent(out_);
    if (!parent.empty()) fs::CreateDirectories(parent);
    static std::atomic<unsigned> counter{0};
    std::string base = out_.substr(out_.find_last_of('/') == std::string::npos ? 0 : out_.find_last_of('/') + 1);
    std::string prefix = (parent.empty() ? "" : (parent == "/" ? "/" : parent + "/")) + "." + base + ".pack-" +
                         std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
      std::string candidate = prefix + std::to_string(counter.fetch_add(1));
      if (::mkdir(candidate.c_str(), 0777) == 0) temp_ = candidate;
      else if (errno != EEXIST) throw IoError("cannot create a folder beside " + out_ + ": " + std::strerror(errno));
    }
    if (temp_.empty()) throw IoError("cannot create a folder beside " + out_);
    if (exists_) ::chmod(temp_.c_str(), st.st_mode & 07777);
  }
  ~OutputFolder() {
    if (temp_.empty()) return;
    try {
      fs::DeleteTree(temp_);
    } catch (const std::exception&) {
      // Leftovers of a failed pack are hidden and harmless; the error that ended it matters more.
    }
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& path() const { return temp_; }

  // Puts the new folder in OUT's place (swapping the two atomically when OUT exists) and removes
  // the old output.
  void Commit() {
    if (!exists_) {
      fs::Rename(temp_, out_);
      temp_.clear();
      return;
    }
    if (!fs::Exchange(temp_, out_)) {
      // A file system without the atomic swap: move the old output aside, then the new one in.
      const std::string aside = temp_ + "-old";
      fs::Rename(out_, aside);
      try {
        fs::Rename(temp_, out_);
      } catch (const IoError&) {
        fs::Rename(aside, out_);
        throw;
      }
      temp_ = aside;
    }
    // temp_ now names the old output; the destructor removes it.
  }

 private:
  std::string out_;
  std::string temp_;
  bool exists_ = false;
};

}  // namespace

std::string Md5Hex(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 failed");
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

PackReport PackBundles(const std::string& srcDir, const std::string& outDir, const PackOptions& options) {
  PackReport report;
  try {
    if (!fs::Exists(srcDir)) throw SourceError("source folder '" + srcDir + "' does not exist");
    if (!fs::IsDirectory(srcDir)) throw SourceError("source '" + srcDir + "' is not a folder");
    SourceTree tree(srcDir);
    report.resVersion = ReadVersion(tree, srcDir);
    std::vector<Built> built;
    for (const BundleSource& source : ReadBundleSources(tree, srcDir)) built.push_back(BuildBundle(tree, source, options));
    std::string lua = fs::Join(srcDir, "lua");
    if (fs::IsDirectory(lua)) built.push_back(BuildLuaBundle(tree, lua));
    if (built.empty())
      throw SourceError("source folder '" + srcDir +
                        "' has nothing to pack: no bundle folders in bundles/ and no lua/");
    std::sort(built.begin(), built.end(), [](const Built& a, const Built& b) { return a.name < b.name; });

    std::map<std::string, std::string> digests;  // output file -> MD5, sorted by name
    std::vector<bundle::ManifestBundle> manifest;
    for (const Built& b : built) {
      std::string md5 = Md5Hex(b.bytes.data(), b.bytes.size());
      digests[b.name] = md5;
      manifest.push_back({b.name, b.dependencies, md5});
    }
    bundle::Index manifestIndex;
    manifestIndex.name = kManifestBundle;
    std::string manifestEntry = std::string("assets/") + kManifestAsset + ".manifest.json";
    manifestIndex.assets.push_back({kManifestAsset, std::string(kManifestAsset) + ".manifest.json",
                                    AssetKind::Manifest, manifestEntry});
    zip::Writer writer;
    std::string indexText = bundle::WriteIndex(manifestIndex);
    std::string manifestText = bundle::WriteManifest(manifest);
    writer.Add(bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
    writer.Add(manifestEntry, std::vector<uint8_t>(manifestText.begin(), manifestText.end()), true);
    built.push_back({kManifestBundle, {}, writer.Finish()});
    digests[kManifestBundle] = Md5Hex(built.back().bytes.data(), built.back().bytes.size());

    json::Value version = json::Value::EmptyObject();
    version.Set("resVersion", report.resVersion);
    json::Value& fileList = version.Set("fileList", json::Value::EmptyObject());
    for (const auto& [name, md5] : digests) fileList.Set(name, md5);
    std::string versionText = version.Dump() + "\n";

    OutputFolder out(outDir);
    for (const auto& entry : digests) {
      const std::string& name = entry.first;
      auto it = std::find_if(built.begin(), built.end(), [&](const Built& b) { return b.name == name; });
      fs::AtomicReplace(fs::Join(out.path(), name), it->bytes.data(), it->bytes.size());
      report.files.push_back(name);
    }
    fs::AtomicReplace(fs::Join(out.path(), kVersionFile), versionText);
    report.files.push_back(kVersionFile);
    out.Commit();
    report.ok = true;
  } catch (const std::exception& e) {
    report.ok = false;
    report.files.clear();
    report.error = e.what();
  }
  return report;
}

}  // namespace engine
