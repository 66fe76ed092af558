// A 200-file hot update against a server that answers 500, drops the connection in the middle of
// a body or stops sending, at random points: rerun until it completes, the persistent folder and
// manifest end exactly as the server's, and after every failed run each recorded file is in place
// with the recorded digest.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>
#include <string>

#include "core/ResourceFiles.h"
#include "engine/web/WebRequest.h"
#include "tests/core/HotUpdateFixture.h"

namespace vantaro {
namespace {

using hottest::Fault;

class HotUpdateFaultTest : public hottest::HotUpdateFixture {
 protected:
  void SetUp() override {
    HotUpdateFixture::SetUp();
    oldStallLimit = engine::WebRequests::stallLimit();
    engine::WebRequests::SetStallLimit(1.0);  // manual-clock seconds: 60 frames without a byte
  }
  void TearDown() override {
    engine::WebRequests::SetStallLimit(oldStallLimit);
    HotUpdateFixture::TearDown();
  }

  // Every file the persistent manifest records is in place with that digest.
  void ExpectRecordedFilesInPlace() {
    const VersionConfig recorded = VersionConfig::Parse(PersistentManifestText());
    const auto files = PersistentFiles();
    for (const auto& [name, digest] : recorded.fileList) {
      auto it = files.find(name);
      ASSERT_NE(it, files.end()) << name << " is recorded but not in place";
      EXPECT_EQ(ResourceFiles::Md5Hex(it->second), digest) << name;
    }
  }

  double oldStallLimit = 0;
};

TEST_F(HotUpdateFaultTest, RerunsCompleteTheUpdateThroughDropsErrorsAndStalls) {
  // Local: 160 files. Server: 120 of them changed, 40 gone, 80 new — 200 downloads, 40 deletes.
  std::vector<std::pair<std::string, std::string>> local;
  for (int i = 0; i < 160; ++i) local.emplace_back("f" + std::to_string(i / 40) + "/file" + std::to_string(i) + ".ab",
                                                  "v1 of " + std::to_string(i) + std::string(1000 + i * 37, 'a'));
  SeedPersistent(1, local);
  for (int i = 0; i < 120; ++i) server.Put(local[i].first, "v2 of " + std::to_string(i) + std::string(3000 + i * 53, 'b'));
  for (int i = 0; i < 80; ++i) server.Put("new/n" + std::to_string(i) + ".ab", "new " + std::string(2000 + i * 71, 'c'));
  server.SetVersion(2);

  std::mutex mutex;
  std::mt19937 random(20240917);
  std::map<Fault, int> faults;
  server.SetFaults([&](const std::string&, int) {
    std::lock_guard lock(mutex);
    const int roll = static_cast<int>(random() % 100);
    const Fault fault = roll < 5 ? Fault::Status500 : roll < 10 ? Fault::Drop : roll < 13 ? Fault::Stall : Fault::None;
    ++faults[fault];
    return fault;
  });

  int runs = 0;
  for (bool complete = false; !complete; ++runs) {
    ASSERT_LT(runs, 400) << "the update never completed";
    hottest::Outcome o = HotUpdate();
    complete = o.ok();
    if (!complete) {
      ASSERT_EQ(o.errors.size(), 1u);
      ASSERT_EQ(o.completes, 0);
      ExpectRecordedFilesInPlace();
      ASSERT_EQ(VersionConfig::Parse(PersistentManifestText()).resVersion, 1) << "the version moved early";
    }
  }
  EXPECT_GE(faults[Fault::Status500], 1);
  EXPECT_GE(faults[Fault::Drop], 1);
  EXPECT_GE(faults[Fault::Stall], 1);
  EXPECT_GT(runs, 3);

  EXPECT_TRUE(PersistentFiles() == server.Files()) << "the folder differs from the server's";
  // New files are recorded in the order they arrive (the stack's), so entries compare as a set.
  const VersionConfig saved = VersionConfig::Parse(PersistentManifestText());
  EXPECT_EQ(saved.resVersion, 2);
  EXPECT_TRUE(hottest::Entries(saved) == hottest::Entries(server.Manifest())) << "the manifest differs";
  EXPECT_TRUE(hottest::Entries(*loader->versionConfig_P) == hottest::Entries(saved));
}

}  // namespace
}  // namespace vantaro
