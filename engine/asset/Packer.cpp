#include "engine/asset/Packer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/asset/BundleFormat.h"
#include "engine/asset/ImageCodec.h"
#include "engine/asset/Zip.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kManifestBundle = "Android";
constexpr const char* kManifestAsset = "AssetBundleManifest";
constexpr const char* kLuaBundle = "lua.ab";
constexpr const char* kVersionFile = "Version.txt";
constexpr const char* kBundleFile = "bundle.json";

// Source problems end the run with their description.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The loader's rule: lower case, ".ab" appended when missing. Names become output paths, so
// they must stay inside OUT.
std::string BundleName(const std::string& raw, const std::string& where) {
  std::string name = Lower(raw);
  if (!EndsWith(name, ".ab")) name += ".ab";
  bool bad = name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos;
  for (size_t start = 0; !bad && start <= name.size();) {
    size_t slash = std::min(name.find('/', start), name.size());
    std::string_view segment(name.data() + start, slash - start);
    bad = segment.empty() || segment == "." || segment == "..";
    start = slash + 1;
  }
  if (bad) throw SourceError(where + ": invalid bundle name \"" + raw + "\"");
  if (name == kLuaBundle) throw SourceError(where + ": the bundle name \"" + name + "\" is reserved for the scripts");
  return name;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  auto bytes = fs::ReadBytes(path);
  if (!bytes) throw SourceError("cannot read '" + path + "'");
  return std::move(*bytes);
}

Json ReadJsonObject(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw SourceError("'" + path + "' is not a JSON object");
  return json;
}

// Relative paths of the files below `folder`, sorted; hidden files and folders are left out.
void CollectFiles(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
  for (const std::string& name : fs::List(folder)) {
    if (name.empty() || name[0] == '.') continue;
    std::string path = fs::Join(folder, name);
    std::string rel = relative.empty() ? name : relative + "/" + name;
    if (fs::IsDirectory(path)) {
      CollectFiles(path, rel, out);
    } else if (fs::IsFile(path)) {
      out.push_back(rel);
    }
  }
}

// Content checks that catch a broken source before it ships.
void CheckAsset(const std::string& where, const AssetFileType& type, const std::string& file,
                const std::vector<uint8_t>& bytes) {
  bool jsonFile = type.scene || type.kind == AssetKind::Prefab || type.kind == AssetKind::Material ||
                  type.kind == AssetKind::SpriteAtlas || type.kind == AssetKind::Manifest ||
                  (type.kind == AssetKind::TextAsset && EndsWith(Lower(file), ".json"));
  if (jsonFile) {
    Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded()) throw SourceError(where + ": '" + file + "' is not valid JSON");
  }
  if (type.kind == AssetKind::Texture2D) {
    std::vector<uint8_t> pixels;
    image::DecodedImage decoded;
    std::string error;
    auto allocate = [&pixels](int w, int h, image::Layout layout) {
      pixels.resize(size_t(w) * size_t(h) * size_t(image::BytesPerPixel(layout)));
      return pixels.data();
    };
    if (!image::Decode(bytes.data(), bytes.size(), allocate, decoded, error))
      throw SourceError(where + ": '" + file + "' is not a usable picture: " + error);
  }
}

bool StoreUncompressed(const std::string& file) {
  std::string lower = Lower(file);
  return EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg");
}

struct BundleSource {
  std::string name;
  std::string folder;  // absolute
  std::string where;   // for messages
  std::vector<std::string> dependencies;
};

struct Built {
  std::string name;
  std::vector<std::string> dependencies;
  std::vector<uint8_t> bytes;
};

Built BuildBundle(const BundleSource& source) {
  std::vector<std::string> files;
  CollectFiles(source.folder, "", files);
  std::sort(files.begin(), files.end());
  bundle::Index index;
  index.name = source.name;
  index.dependencies = source.dependencies;
  zip::Writer writer;
  std::set<std::string> sceneNames;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const std::string& file : files) {
    if (file == kBundleFile) continue;
    auto type = ClassifyAssetFile(file);
    if (!type) throw SourceError(source.where + ": '" + file + "' is of no asset type");
    std::vector<uint8_t> bytes = ReadFile(fs::Join(source.folder, file));
    CheckAsset(source.where, *type, file, bytes);
    std::string entry = "assets/" + file;
    if (type->scene) {
      if (!sceneNames.insert(type->name).second)
        throw SourceError(source.where + ": two scenes are named \"" + type->name + "\"");
      // Bundle names are unique, so scene paths of different bundles never collide.
      std::string folder = source.name.substr(0, source.name.size() - 3);
      index.scenes.push_back({type->name, "Assets/" + folder + "/" + file, entry});
    } else {
      index.assets.push_back({type->name, file, type->kind, entry});
    }
    entries.emplace_back(entry, std::move(bytes));
  }
  std::string indexText = bundle::WriteIndex(index);
  writer.Add(bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
  for (auto& [entry, bytes] : entries) {
    bool store = StoreUncompressed(entry);
    writer.Add(entry, std::move(bytes), !store);
  }
  return {source.name, source.dependencies, writer.Finish()};
}

Built BuildLuaBundle(const std::string& folder) {
  std::vector<std::string> files;
  CollectFiles(folder, "", files);
  std::sort(files.begin(), files.end());
  bundle::Index index;
  index.name = kLuaBundle;
  std::map<std::string, std::string> seen;  // script name -> file
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const std::string& file : files) {
    if (!EndsWith(Lower(file), ".lua")) continue;
    auto type = ClassifyAssetFile(file);
    auto [it, fresh] = seen.emplace(type->name, file);
    if (!fresh)
      throw SourceError("lua: the scripts '" + it->second + "' and '" + file + "' have the same name \"" +
                        type->name + "\"");
    std::string entry = "assets/" + file;
    index.assets.push_back({type->name, file, AssetKind::TextAsset, entry});
    entries.emplace_back(entry, ReadFile(fs::Join(folder, file)));
  }
  zip::Writer writer;
  std::string indexText = bundle::WriteIndex(index);
  writer.Add(bundle::kIndexEntry, std::vector<uint8_t>(indexText.begin(), indexText.end()), true);
  for (auto& [entry, bytes] : entries) writer.Add(entry, std::move(bytes), true);
  return {kLuaBundle, {}, writer.Finish()};
}

std::vector<BundleSource> ReadBundleSources(const std::string& src) {
  std::vector<BundleSource> sources;
  std::string root = fs::Join(src, "bundles");
  std::set<std::string> names;
  for (const std::string& folder : fs::List(root)) {
    std::string path = fs::Join(root, folder);
    if (folder.empty() || folder[0] == '.' || !fs::IsDirectory(path)) continue;
    BundleSource source;
    source.folder = path;
    source.where = "bundles/" + folder;
    std::string rawName = folder;
    std::vector<std::string> rawDependencies;
    std::string config = fs::Join(path, kBundleFile);
    if (fs::IsFile(config)) {
      Json json = ReadJsonObject(config);
      if (auto n = json.find("name"); n != json.end()) {
        if (!n->is_string() || n->get<std::string>().empty())
          throw SourceError(source.where + "/" + kBundleFile + ": \"name\" must be a text");
        rawName = n->get<std::string>();
      }
      if (auto d = json.find("dependencies"); d != json.end()) {
        if (!d->is_array()) throw SourceError(source.where + "/" + kBundleFile + ": \"dependencies\" must be a list");
        for (const Json& item : *d) {
          if (!item.is_string() || item.get<std::string>().empty())
            throw SourceError(source.where + "/" + kBundleFile + ": \"dependencies\" must be a list of texts");
          rawDependencies.push_back(item.get<std::string>());
        }
      }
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

int64_t ReadVersion(const std::string& src) {
  std::string path = fs::Join(src, "version.json");
  if (!fs::IsFile(path)) return 0;
  Json json = ReadJsonObject(path);
  auto v = json.find("resVersion");
  if (v == json.end() || !v->is_number_integer()) throw SourceError("version.json needs an integer \"resVersion\"");
  return v->get<int64_t>();
}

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

PackReport PackBundles(const std::string& srcDir, const std::string& outDir) {
  PackReport report;
  try {
    if (!fs::IsDirectory(srcDir)) throw SourceError("source folder '" + srcDir + "' does not exist");
    report.resVersion = ReadVersion(srcDir);
    std::vector<Built> built;
    for (const BundleSource& source : ReadBundleSources(srcDir)) built.push_back(BuildBundle(source));
    std::string lua = fs::Join(srcDir, "lua");
    if (fs::IsDirectory(lua)) built.push_back(BuildLuaBundle(lua));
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

    Json version = Json::object();
    version["resVersion"] = report.resVersion;
    Json fileList = Json::object();
    for (const auto& [name, md5] : digests) fileList[name] = md5;
    version["fileList"] = std::move(fileList);
    std::string versionText = version.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";

    for (const auto& entry : digests) {
      const std::string& name = entry.first;
      auto it = std::find_if(built.begin(), built.end(), [&](const Built& b) { return b.name == name; });
      fs::AtomicReplace(fs::Join(outDir, name), it->bytes.data(), it->bytes.size());
      report.files.push_back(name);
    }
    fs::AtomicReplace(fs::Join(outDir, kVersionFile), versionText);
    report.files.push_back(kVersionFile);
    report.ok = true;
  } catch (const std::exception& e) {
    report.ok = false;
    report.error = e.what();
  }
  return report;
}

}  // namespace engine
