#include "core/VersionConfig.h"

#include <stdexcept>
#include <vector>

#include "engine/json/Value.h"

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

std::string VersionConfig::ToFileText() const {
  engine::json::Value root = engine::json::Value::EmptyObject();
  root.Set("resVersion", resVersion);
  // The names are unique already, so members are appended without Set's look-up.
  auto& files = root.Set("fileList", engine::json::Value::EmptyObject()).MutableMembers();
  files.reserve(fileList.size());
  for (const auto& [name, digest] : fileList) files.push_back({name, digest});
  return root.Dump() + "\n";
}

VersionConfig VersionConfig::Parse(std::string_view text) {
  engine::json::Value root = engine::json::Parse(text);
  if (!root.isObject()) throw engine::json::JsonError("a manifest must be a JSON object");
  VersionConfig config;
  if (const auto& version = root["resVersion"]; !version.isNull()) config.resVersion = version.AsInt64();
  if (const auto& files = root["fileList"]; !files.isNull()) {
    if (!files.isObject()) throw engine::json::JsonError("fileList must be a JSON object");
    for (const auto& member : files.members()) config.fileList.insert_or_assign(member.key, member.value.AsString());
  }
  return config;
}

}  // namespace vantaro
