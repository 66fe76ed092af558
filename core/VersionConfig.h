#pragma once
// VersionConfig: a version manifest ("Version.txt"): a resource version and the files it lists
// with their MD5 digests, in file order. DownLoadFileInfo: one entry of the difference between two
// manifests.
#include <cstdint>
#include <stack>
#include <string>

#include "engine/json/Fields.h"
#include "engine/json/OrderedMap.h"

namespace vantaro {

struct DownLoadFileInfo {
  static constexpr int32_t kDelete = 0;  // only in the local manifest
  static constexpr int32_t kUpdate = 1;  // the digests differ
  static constexpr int32_t kAdd = 2;     // only in the newer manifest

  DownLoadFileInfo() = default;
  DownLoadFileInfo(std::string _fileName, std::string _fileMD5, int32_t _fileOperation)
      : fileName(std::move(_fileName)), fileMD5(std::move(_fileMD5)), fileOperation(_fileOperation) {}
  DownLoadFileInfo(std::string _fileName, std::string _fileMD5)
      : DownLoadFileInfo(std::move(_fileName), std::move(_fileMD5), kDelete) {}

  std::string fileName;
  std::string fileMD5;
  int32_t fileOperation = kDelete;

  bool operator==(const DownLoadFileInfo&) const = default;
};

class VersionConfig {
 public:
  int64_t resVersion = 0;
  engine::OrderedMap<std::string, std::string> fileList;

  static void DeclareFields(engine::FieldList<VersionConfig>& f) {
    f("resVersion", &VersionConfig::resVersion)("fileList", &VersionConfig::fileList);
  }

  // Throws std::invalid_argument when the name is present already.
  void AddFile(const std::string& fileName, const std::string& fileMD5);
  void DelFile(const std::string& fileName);
  // Replaces the digest of a present name; an absent name is left absent.
  void UpdateFile(const std::string& fileName, const std::string& fileMD5);

  // The difference from this (local) manifest to `ohter` (the newer one), as a stack: popping it
  // gives the changed files first (last first), then the files to delete (last first), then the
  // new ones (last first). Neither manifest changes; the versions are not looked at.
  std::stack<DownLoadFileInfo> CompareVersion(const VersionConfig& ohter) const;

  // The manifest as it is stored: compact JSON of both members in order, then one "\n".
  std::string ToFileText() const;
  // Reads a manifest; missing members keep their defaults. Throws engine::json::JsonError when the
  // text is empty or not a JSON object.
  static VersionConfig Parse(std::string_view text);
};

}  // namespace vantaro
