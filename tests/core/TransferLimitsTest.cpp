// The limits on resource transfers against a server on 127.0.0.1 that streams without end, drips
// bytes or announces too much: the hot update, the web bundles and HttpDownLoad each end with an
// error naming the address, write nothing of the cut body anywhere, and the app goes on (a rerun
// against a sound server completes).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ABInfo.h"
#include "core/BundleLoader.h"
#include "core/HttpDownLoad.h"
#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/web/WebRequest.h"
#include "tests/core/HotUpdateFixture.h"
#include "tests/support/NetWait.h"

namespace vantaro {
namespace {

using engine::LogLevel;
using hottest::Fault;

// 262144 bytes, the number the expected error texts spell out. The server's endless answer comes
// in 64 KiB chunks: four fill the limit exactly and the fifth goes beyond it.
constexpr uint64_t kLimitBytes = 256 * 1024;

class TransferLimitsTest : public hottest::HotUpdateFixture {
 protected:
  // The base goes first because it prepares the folders; the packaged folder is recorded after
  // that, as the state it must still have at the end of a test.
  void SetUp() override {
    HotUpdateFixture::SetUp();
    ResourceFiles::SetMaxFileBytes(kLimitBytes);
    packagedBefore = hottest::FilesBelow(packaged());
  }
  // The limits are static in ResourceFiles, so they are put back here or they would reach the
  // tests that follow.
  void TearDown() override {
    ResourceFiles::SetMaxFileBytes(savedBytes);
    ResourceFiles::SetMaxTransferSeconds(savedSeconds);
    HotUpdateFixture::TearDown();
  }

  // Nothing but `expected` (name → content) below the persistent folder, no temporary file of a
  // replace among them, and the packaged folder as it was.
  void ExpectOnlyInPersistent(const std::map<std::string, std::string>& expected) {
    // The maps are compared whole: an extra name, such as a leftover partial file, counts as a
    // difference just like changed content.
    const auto files = hottest::FilesBelow(persistent());
    EXPECT_TRUE(files == expected) << "differs in:" << hottest::Differences(files, expected);
    EXPECT_TRUE(hottest::FilesBelow(packaged()) == packagedBefore) << "the packaged folder changed";
  }

  std::map<std::string, std::string> packagedBefore;
  // Read while the fixture is constructed, before SetUp lowers the limit, so these two hold the
  // values that were in force before the test.
  uint64_t savedBytes = ResourceFiles::maxFileBytes();
  double savedSeconds = ResourceFiles::maxTransferSeconds();
};

TEST_F(TransferLimitsTest, DefaultsAreGenerous) {
  // 512 shifted by 20 bits is 536870912 bytes, or 512 MiB; the time below is half an hour.
  EXPECT_EQ(savedBytes, uint64_t(512) << 20);
  EXPECT_EQ(savedSeconds, 1800.0);
  // This request is never sent; it is only there to read back what Limit puts on it. The size is
  // the lowered one from SetUp, the time is still the default.
  auto request = engine::WebRequest::Get("http://127.0.0.1:1/x");
  ResourceFiles::Limit(*request);
  EXPECT_EQ(request->maxBodyBytes(), kLimitBytes);
  EXPECT_EQ(request->transferLimit(), 1800.0);
}

TEST_F(TransferLimitsTest, AHotUpdateFileBeyondTheLimitFailsNamingItsAddressAndARerunCompletes) {
  // The persistent folder has version 1 and the server version 2 with another body, so the update
  // has exactly this file to fetch.
  SeedPersistent(1, {{"big.ab", "old big"}});
  server.Put("big.ab", "new big");
  server.SetVersion(2);
  const auto before = hottest::FilesBelow(persistent());

  // Streamed without end, then honestly announced as larger than the limit.
  for (const Fault fault : {Fault::Endless, Fault::None}) {
    SCOPED_TRACE(fault == Fault::Endless ? "endless" : "announced");
    // One byte too many, 262145 in all. Put also changes the digest in the generated Version.txt,
    // so the size is the only thing wrong with this answer.
    if (fault == Fault::None) server.Put("big.ab", std::string(kLimitBytes + 1, 'n'));
    // The server asks this function about listed files, not about Version.txt, so the manifest
    // still arrives and the update gets as far as big.ab.
    server.SetFaults([fault](const std::string&, int) { return fault; });
    // Without this the log check in the second round could be satisfied by the line from the
    // first.
    log().Clear();
    hottest::Outcome o = HotUpdate();
    const std::string expected = "the answer from " + server.Base() + "big.ab exceeds the limit of 262144 bytes";
    // Exactly one error, with the same text whether the size was announced or found out while
    // streaming.
    ASSERT_EQ(o.errors, std::vector<std::string>{expected});
    EXPECT_EQ(o.completes, 0);
    EXPECT_TRUE(log().Has(LogLevel::Error, "DoOperationBundles:" + expected));
    ExpectOnlyInPersistent(before);
  }

  // The loader is still there and a sound answer completes the update.
  server.Put("big.ab", "new big");
  // An empty function arms nothing, so the file is served normally again.
  server.SetFaults({});
  ASSERT_TRUE(HotUpdate().ok());
  EXPECT_EQ(PersistentFiles().at("big.ab"), "new big");
}

TEST_F(TransferLimitsTest, AManifestBeyondTheLimitFailsNamingItsAddress) {
  SeedPersistent(1, {});
  // JSON allows leading blanks, so this text would parse as an empty object. Its 262156 bytes are
  // what makes it fail.
  server.SetManifestText(std::string(kLimitBytes + 10, ' ') + "{}");
  const auto before = hottest::FilesBelow(persistent());
  hottest::Outcome o = HotUpdate();
  EXPECT_EQ(o.errors, std::vector<std::string>{"the answer from " + server.Base() +
                                               "Version.txt exceeds the limit of 262144 bytes"});
  ExpectOnlyInPersistent(before);
}

TEST_F(TransferLimitsTest, AHotUpdateFileThatDripsEndsAtTheTransferLimit) {
  ResourceFiles::SetMaxTransferSeconds(2);  // manual-clock seconds: 120 frames
  SeedPersistent(1, {{"slow.ab", "old slow"}});
  server.Put("slow.ab", "new slow");
  server.SetVersion(2);
  // Only the first request for the file drips. The rerun below is the second one, sees previous ==
  // 1 and gets the whole body.
  server.SetFaults([](const std::string&, int previous) { return previous == 0 ? Fault::Drip : Fault::None; });
  const auto before = hottest::FilesBelow(persistent());

  // Bytes keep arriving all the time, so the transfer is ended by its total duration and not by
  // silence; the check on the clock shows that it was not ended early either.
  const double start = clock().Now();
  hottest::Outcome o = HotUpdate();
  ASSERT_EQ(o.errors, std::vector<std::string>{"the transfer of " + server.Base() + "slow.ab took longer than 2 s"});
  EXPECT_GE(clock().Now() - start, 2.0);
  ExpectOnlyInPersistent(before);
  ASSERT_TRUE(HotUpdate().ok());
  EXPECT_EQ(PersistentFiles().at("slow.ab"), "new slow");
}

TEST_F(TransferLimitsTest, ADownloadBeyondTheLimitCallsItsErrorCallbackAndLeavesTheFile) {
  // The file has to be known to the server, which answers 404 before it looks at the faults. The
  // "x" itself is never sent.
  server.Put("picture.bin", "x");
  server.SetFaults([](const std::string&, int) { return Fault::Endless; });
  const std::string target = persistent() + "/downloads/picture.bin";
  // A file from an earlier download, which has to keep its content when the new transfer is cut
  // off.
  hottest::WriteFile(target, "earlier");
  const auto before = hottest::FilesBelow(persistent());

  std::vector<std::string> errors;
  int successes = 0;
  auto* go = engine::GameObject::Create("download");
  // The reference tests as false once its object is destroyed, which is how the check below sees
  // that the downloader has removed itself.
  engine::Ref<engine::GameObject> holder(go);
  go->AddComponent<HttpDownLoad>()->DownLoad(server.Base() + "picture.bin", target, [&successes] { ++successes; },
                                             [&errors](const std::string& e) { errors.push_back(e); });
  // Either callback ends the wait; the frames after it leave room for a second callback and for
  // the object's destruction.
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return successes + errors.size() > 0; }));
  RunFrames(2);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(errors, std::vector<std::string>{"the answer from " + server.Base() +
                                             "picture.bin exceeds the limit of 262144 bytes"});
  EXPECT_FALSE(holder) << "the downloader is gone";
  ExpectOnlyInPersistent(before);
}

TEST_F(TransferLimitsTest, AWebBundleBeyondTheLimitGivesNoneAndTheNextRequestTriesAgain) {
  server.Put("huge.ab", "a web bundle");
  server.SetVersion(2);
  BundleLoader* bundles = BundleLoader::Instance();
  bundles->serverResPath = server.Base();
  hottest::Outcome fixed;
  // The fix-up has to succeed before the endless answers are armed, and the snapshot is taken
  // after it, so whatever it stores belongs to the expected state.
  bundles->FixBundles([&fixed] { ++fixed.completes; }, [&fixed](const std::string& e) { fixed.errors.push_back(e); });
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return fixed.done(); }));
  ASSERT_TRUE(fixed.ok());
  server.SetFaults([](const std::string&, int) { return Fault::Endless; });
  const auto before = hottest::FilesBelow(persistent());

  for (int attempt = 1; attempt <= 2; ++attempt) {
    std::vector<std::shared_ptr<ABInfo>> got;
    bundles->LoadBundle("huge", [&got](std::shared_ptr<ABInfo> info) { got.push_back(std::move(info)); }, false);
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return !got.empty(); }));
    // One callback with a null bundle: the caller is told about the failure instead of being left
    // waiting.
    EXPECT_EQ(got, std::vector<std::shared_ptr<ABInfo>>{nullptr});
    // The count rises with each attempt, 1 and then 2, so a failed load is not remembered as the
    // answer for the next one.
    EXPECT_EQ(server.Hits("huge.ab"), attempt);
  }
  EXPECT_TRUE(log().Has(LogLevel::Error, "the answer from " + server.Base() +
                                             "huge.ab exceeds the limit of 262144 bytes"));
  ExpectOnlyInPersistent(before);
}

}  // namespace
}  // namespace vantaro
