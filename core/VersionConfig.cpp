#include "core/VersionConfig.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace vantaro {

void VersionConfig::AddFile(const std::string& fileName, const std::string& fileMD5) {
  if (!fileList.try_emplace(fileName, fileMD5).second)
    throw std::invalid_argument("VersionConfig.AddFile: '" + fileName + "' is listed already");
}

void VersionConfig::DelFile(const std::string& fileName) { fileList.erase(fileName); }

void VersionConfig::UpdateFile(const std::string& fileName, const std::string& fileMD5) {
  auto it = fileList.find(fileName);
  if (it != fileList.end()) it->second = fileMD5;
}

std::stack<DownLoadFileInfo> VersionConfig::CompareVersion(const VersionConfig& ohter) const {
  std::vector<DownLoadFileInfo> onlyNew, onlyLocal, changed;
  for (const auto& [name, digest] : ohter.fileList)
    if (!fileList.contains(name)) onlyNew.emplace_back(name, digest, DownLoadFileInfo::kAdd);
  for (const auto& [name, digest] : fileList) {
    auto other = ohter.fileList.find(name);
    if (other == ohter.fileList.end())
      onlyLocal.emplace_back(name, digest, DownLoadFileInfo::kDelete);
    else if (other->second != digest)
      changed.emplace_back(name, other->second, DownLoadFileInfo::kUpdate);
  }
  std::stack<DownLoadFileInfo> stack;
  for (auto* group : {&onlyNew, &onlyLocal, &changed})
    for (auto& entry : *group) stack.push(std::move(entry));
  return stack;
}

namespace {

// Text that the JSON writer copies unchanged between its quotes.
bool IsPlain(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::string VersionConfig::ToFileText() const {
  // The manifest is saved after every file of an update, so this runs often on a long list: plain
  // names and digests (all that real manifests hold) are written directly, in the writer's exact
  // form; anything that needs escaping goes through the writer itself.
  size_t size = 40;
  for (const auto& [name, digest] : fileList) {
    if (!IsPlain(name) || !IsPlain(digest)) return engine::json::Write(*this) + "\n";
    size += name.size() + digest.size() + 6;
  }
  std::string out;
  out.reserve(size);
  out += "{\"resVersion\":";
  out += std::to_string(resVersion);
  out += ",\"fileList\":{";
  bool first = true;
  for (const auto& [name, digest] : fileList) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":\"";
    out += digest;
    out += '"';
  }
  out += "}}\n";
  return out;
}

VersionConfig VersionConfig::Parse(std::string_view text) { return engine::json::Read<VersionConfig>(text); }

}  // namespace vantaro
