#include "core/VersionConfig.h"

#include <stdexcept>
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

std::string VersionConfig::ToFileText() const { return engine::json::Write(*this) + "\n"; }

VersionConfig VersionConfig::Parse(std::string_view text) { return engine::json::Read<VersionConfig>(text); }

}  // namespace vantaro
