/*
 * Exposes version manifests and their differences to scripts. A script builds or receives a
 * VersionConfig, calls CompareVersion to get a DownLoadFileInfoStack, and pops DownLoadFileInfo
 * entries off it until Count is 0. The stack and the entries are handed over in shared pointers
 * that own their own data, so they stay valid when the manifests change.
 */
#include <map>
#include <memory>
#include <stack>
#include <stdexcept>

#include "core/VersionConfig.h"
#include "script/Registrar.h"

namespace vantaro {

namespace {
using FileStack = std::stack<DownLoadFileInfo>;

// Calling top() on an empty std::stack is undefined, so Pop and Peek both come through here and
// throw instead; `what` puts the script method's name in the message.
DownLoadFileInfo& Top(FileStack& stack, const char* what) {
  if (stack.empty()) throw std::out_of_range(std::string("DownLoadFileInfoStack.") + what + ": the stack is empty");
  return stack.top();
}
}  // namespace

void RegisterVersionConfigLua(script::State& state) {
  script::Class<DownLoadFileInfo>(state, "DownLoadFileInfo")
      .Constructor(script::SharedCtor<DownLoadFileInfo, std::string, std::string, int32_t>(),
                   script::SharedCtor<DownLoadFileInfo, std::string, std::string>())
      .Field("fileName", &DownLoadFileInfo::fileName)
      .Field("fileMD5", &DownLoadFileInfo::fileMD5)
      .Field("fileOperation", &DownLoadFileInfo::fileOperation);

  // The difference between two manifests, taken last in, first out.
  script::Class<FileStack>(state, "DownLoadFileInfoStack")
      .Property("Count", [](const FileStack& self) { return static_cast<int64_t>(self.size()); })
      .Method("Pop",
              [](FileStack& self) {
                // The entry is moved out before pop() destroys its emptied slot; Peek copies
                // instead, so a script editing a peeked entry leaves the stack as it was.
                auto top = std::make_shared<DownLoadFileInfo>(std::move(Top(self, "Pop")));
                self.pop();
                return top;
              })
      .Method("Peek", [](FileStack& self) { return std::make_shared<DownLoadFileInfo>(Top(self, "Peek")); })
      .Method("Push", [](FileStack& self, const DownLoadFileInfo& info) { self.push(info); });

  script::Class<VersionConfig>(state, "VersionConfig")
      .Constructor(script::SharedCtor<VersionConfig>())
      .Field("resVersion", &VersionConfig::resVersion)
      // Scripts see the list as a table of name → digest (Lua tables keep no order).
      .Property("fileList",
                [](const VersionConfig& self) {
                  // The table is built anew on each read, so script edits to it do not reach the
                  // manifest; AddFile, DelFile and UpdateFile do.
                  std::map<std::string, std::string> files;
                  for (const auto& [name, digest] : self.fileList) files.emplace(name, digest);
                  return files;
                })
      .Method("AddFile", &VersionConfig::AddFile)
      .Method("DelFile", &VersionConfig::DelFile)
      .Method("UpdateFile", &VersionConfig::UpdateFile)
      .Method("CompareVersion", [](const VersionConfig& self, const VersionConfig& ohter) {
        // With local {a:1, b:2} and newer {b:3, c:4}, Count is 3 and Pop yields b (digest 3,
        // update), a (delete), then c (add).
        return std::make_shared<FileStack>(self.CompareVersion(ohter));
      });
}

}  // namespace vantaro
