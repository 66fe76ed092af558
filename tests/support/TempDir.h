/*
 * Makes a uniquely named folder on construction and removes it with its contents on destruction;
 * copying is deleted so that two objects never remove one folder.
 */
#pragma once
// A temporary folder removed when the test ends.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantaro-test-XXXXXX").string();
    // mkdtemp rewrites the X characters in place, so it needs a writable buffer.
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testsupport
