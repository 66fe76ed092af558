// HttpDownLoad (one URL into one file, then gone) and BundleLoader (web bundles kept in their own
// folder, fetched on first use) against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ABInfo.h"
#include "core/BundleLoader.h"
#include "core/HttpDownLoad.h"
#include "core/ResourceFiles.h"
#include "engine/asset/AssetBundle.h"
#include "engine/asset/Packer.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "tests/core/HotUpdateFixture.h"
#include "tests/engine/web/WebTestServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"
#include "tests/support/TempDir.h"

namespace vantaro {
namespace {

using engine::LogLevel;
using hottest::FilesBelow;
using hottest::WriteFile;

// ---- HttpDownLoad ----

class HttpDownLoadTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The routes stand for two cases: /file answers at once with five bytes, while /slow stops
  // halfway until a test opens the gate, so a test can look at a transfer that is certainly
  // unfinished.
  void SetUp() override {
    server.http().Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("fresh", "application/octet-stream");
    });
    server.http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // The provider runs after this handler has returned, so the body is held by a shared pointer
      // that the provider captures too.
      auto body = std::make_shared<std::string>(200000, 'x');
      res.set_content_provider(body->size(), "application/octet-stream",
                               [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The server calls the provider again with the offset moved on by
                                 // what was written. The first call sends bytes 0 to 99999 and
                                 // waits at the gate; the next one starts at 100000 and sends the
                                 // rest.
                                 if (offset == 0) {
                                   sink.write(body->data(), body->size() / 2);
                                   gate->Wait();
                                   return true;
                                 }
                                 sink.write(body->data() + offset, body->size() - offset);
                                 return true;
                               });
    });
    server.Start();
  }
  // A failed ASSERT can leave a test while the simulated write failure is still armed, so it is
  // cleared here as well, before the next test writes files.
  void TearDown() override { engine::fs::SetAtomicReplaceFailAfter(std::nullopt); }

  // Counts callbacks instead of noting that one came, so a second callback shows up in the exact
  // checks. done() turns true at the first of either kind.
  struct Result {
    int successes = 0;
    std::vector<std::string> errors;
    bool done() const { return successes + static_cast<int>(errors.size()) > 0; }
  };

  // The callbacks keep a reference to r, which therefore has to outlive the download. The
  // component destroys itself when it finishes, so callers that look at it later wrap the returned
  // pointer in engine::Ref, which tests false once the object is gone.
  HttpDownLoad* Start(const std::string& url, const std::string& path, Result& r) {
    auto* go = engine::GameObject::Create("download");
    auto* download = go->AddComponent<HttpDownLoad>();
    download->DownLoad(url, path, [&r] { ++r.successes; }, [&r](const std::string& e) { r.errors.push_back(e); });
    return download;
  }

  webtest::TestServer server;
  // Built from server, so it has to stay declared after it: members are initialised in declaration
  // order.
  std::shared_ptr<webtest::Gate> gate = server.MakeGate();
};

TEST_F(HttpDownLoadTest, ReplacesTheFileWithExactlyTheBodyAndDestroysItselfAfterOneCallback) {
  const std::string path = persistent() + "/sub/file.bin";
  // The old content is 29 characters and the new body 5, so writing over the file without cutting
  // it short would leave a visible tail.
  WriteFile(path, "a much longer earlier content");
  Result r;
  engine::Ref<HttpDownLoad> download(Start(server.Url("/file"), path, r));
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return r.done(); }));
  // The wait ends at the first callback. Two more frames give a repeated callback the chance to
  // appear and let the component's own destruction take effect before both are checked.
  RunFrames(2);
  EXPECT_EQ(r.successes, 1);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(engine::fs::ReadText(path), "fresh");
  EXPECT_FALSE(download);
  EXPECT_TRUE(log().Has(LogLevel::Info, server.Url("/file") + "  " + path));
  EXPECT_TRUE(log().Has(LogLevel::Info, path + "       downloaded"));
  // Only the file itself: no temporary file is left beside it.
  EXPECT_EQ(engine::fs::List(persistent() + "/sub"), (std::vector<std::string>{"file.bin"}));
}

TEST_F(HttpDownLoadTest, KeepsProgressAndIsDoneCurrent) {
  Result r;
  engine::Ref<HttpDownLoad> download(Start(server.Url("/slow"), persistent() + "/slow.bin", r));
  EXPECT_EQ(download->progress, 0.0f);
  // The gate is still closed, so at most 100000 of the 200000 bytes have been sent. That is why
  // progress has to be above 0 yet below 1 here, whatever the timing.
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return download->progress > 0.0f; }));
  EXPECT_LT(download->progress, 1.0f);
  EXPECT_FALSE(download->isDone);
  // Read at the callback, just before the component goes.
  float progressAtEnd = -1;
  bool doneAtEnd = false;
  download->StopAllCoroutines();  // replaced by a download that reports what it sees
  engine::Object::DestroyImmediate(download->gameObject());
  // Releases the handler of the abandoned request. The gate is not opened again, so the second
  // request depends on it staying open to run straight through.
  gate->Open();

  auto* go = engine::GameObject::Create("download");
  engine::Ref<HttpDownLoad> second(go->AddComponent<HttpDownLoad>());
  HttpDownLoad* raw = second.get();
  // The values are copied inside the callback because the component still exists there; by the
  // time the wait below returns it may have destroyed itself, and raw must not be used any more.
  raw->DownLoad(server.Url("/slow"), persistent() + "/slow.bin", [&] {
    progressAtEnd = raw->progress;
    doneAtEnd = raw->isDone;
    ++r.successes;
  }, [&r](const std::string& e) { r.errors.push_back(e); });
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return r.done(); }));
  EXPECT_EQ(r.successes, 1);
  EXPECT_EQ(progressAtEnd, 1.0f);
  EXPECT_TRUE(doneAtEnd);
  EXPECT_EQ(engine::fs::FileSize(persistent() + "/slow.bin"), 200000u);
}

TEST_F(HttpDownLoadTest, AFailureLeavesTheFileAndDestroysTheComponent) {
  server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nothing here", "text/plain");
  });
  // Both kinds of failure must end alike: one error, no success, the old file untouched and the
  // component gone. They differ in where they strike, one in the server's answer and the other
  // after a good answer, while the body is being stored.
  for (bool writeFails : {false, true}) {
    SCOPED_TRACE(writeFails ? "the write fails" : "the server answers 404");
    const std::string path = persistent() + "/kept.bin";
    WriteFile(path, "good old content");
    // Armed only once the old content is in place, so that it is the download's write that meets
    // the failure.
    if (writeFails) engine::fs::SetAtomicReplaceFailAfter(2);
    Result r;
    engine::Ref<HttpDownLoad> download(Start(server.Url(writeFails ? "/file" : "/missing"), path, r));
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return r.done(); }));
    RunFrames(2);
    engine::fs::SetAtomicReplaceFailAfter(std::nullopt);
    // Has to be an ASSERT, since errors[0] is read below and would be out of range if no error had
    // come.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.successes, 0);
    if (writeFails) {
      EXPECT_NE(r.errors[0].find("No space left on device"), std::string::npos) << r.errors[0];
    } else {
      // The caller gets the status line, while the body of the error answer goes to the log only.
      EXPECT_EQ(r.errors[0], "HTTP/1.1 404 Not Found");
      EXPECT_TRUE(log().Has(LogLevel::Info, "dowloadError!nothing here"));
    }
    EXPECT_EQ(engine::fs::ReadText(path), "good old content");
    EXPECT_FALSE(download);
  }
}

TEST_F(HttpDownLoadTest, DestroyThisStopsTheDownloadWithoutCallbacks) {
  Result r;
  engine::Ref<HttpDownLoad> download(Start(server.Url("/slow"), persistent() + "/never.bin", r));
  RunFrames(2);
  // The reference is tested with no frame in between, so DestroyThis has to take effect at once
  // and not at the end of the frame.
  download->DestroyThis();
  EXPECT_FALSE(download);
  // Opened after the destruction so that the server can send the rest. The 20 frames then leave
  // time for a late callback or file to turn up, which is what the last two checks rule out.
  gate->Open();
  RunFrames(20);
  EXPECT_FALSE(r.done());
  EXPECT_FALSE(engine::fs::Exists(persistent() + "/never.bin"));
}

TEST_F(HttpDownLoadTest, StoppingItsTasksFromAScriptLeavesTheComponentUsable) {
  Result r;
  engine::Ref<HttpDownLoad> download(Start(server.Url("/slow"), persistent() + "/stopped.bin", r));
  // Waiting for some progress makes sure the tasks are stopped in the middle of a transfer and not
  // before it began.
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return download->progress > 0.0f; }));
  download->StopAllCoroutines();  // scripts can: the progress watch must not outlive the transfer
  gate->Open();
  RunFrames(10);
  EXPECT_FALSE(r.done());
  // Unlike a finished or failed download, a stopped one calls nothing back and does not remove its
  // component, so the owner has to call DestroyThis.
  ASSERT_TRUE(download);
  EXPECT_FALSE(download->isDone);
  download->DestroyThis();
  EXPECT_FALSE(download);
}

TEST_F(HttpDownLoadTest, ServesOneDownloadOnly) {
  Result r;
  HttpDownLoad* download = Start(server.Url("/file"), persistent() + "/one.bin", r);
  // No frame has run since Start, so the refusal cannot depend on the first transfer having got
  // anywhere. It comes as an exception from the call itself, not through the error callback.
  EXPECT_THROW(download->DownLoad(server.Url("/file"), persistent() + "/two.bin", {}, {}), std::logic_error);
}

// ---- BundleLoader ----

class BundleLoaderTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    // Two real bundles, packed once, served as web bundles.
    testsupport::TempDir src, out;
    WriteFile(src.path() + "/bundles/hello/greeting.txt", "hello from the web");
    WriteFile(src.path() + "/bundles/other/note.txt", "another one");
    engine::PackReport report = engine::PackBundles(src.path(), out.path());
    // Stops the setup before the results of ReadText are dereferenced, which would be undefined if
    // packing had produced no files.
    ASSERT_TRUE(report.ok) << report.error;
    // The bundles are kept as bytes in memory, so nothing after the setup needs the two temporary
    // folders. The tests also use these bytes to compute digests and to serve one bundle under the
    // other's name.
    hello = *engine::fs::ReadText(out.path() + "/hello.ab");
    other = *engine::fs::ReadText(out.path() + "/other.ab");
    server.Put("hello.ab", hello);
    server.Put("other.ab", other);
    server.SetVersion(2);
    bundles = BundleLoader::Instance();
    // File names are appended to this directly, as in "missing/" followed by "Version.txt", so it
    // has to end with a slash.
    bundles->serverResPath = server.Base();
  }
  // The MD5 switch is static and would carry over into later tests if the one that turns it off
  // did not have it restored here.
  void TearDown() override { ResourceFiles::SetVerifyMD5(true); }

  // FixBundles to the end; the error text, if any.
  std::optional<std::string> Fix() {
    // Checks in this helper are EXPECT because the ASSERT macros return without a value and so
    // work only in void functions. The outcome is captured by reference, hence the wait before
    // returning.
    hottest::Outcome o;
    bundles->FixBundles([&o] { ++o.completes; }, [&o](const std::string& e) { o.errors.push_back(e); });
    EXPECT_TRUE(testsupport::RunFramesUntil(*this, [&] { return o.done(); }));
    RunFrames(2);
    EXPECT_EQ(o.completes + o.errors.size(), 1u);
    if (!o.errors.empty()) return o.errors.front();
    return std::nullopt;
  }

  // Collects the calls in a vector because a null record is a valid answer: it means the load
  // failed, not that no answer came. If none arrives, the result is null too, but the test has
  // already been marked as failed.
  std::shared_ptr<ABInfo> Load(const std::string& name, bool forceLoad = false) {
    std::vector<std::shared_ptr<ABInfo>> got;
    bundles->LoadBundle(name, [&got](std::shared_ptr<ABInfo> info) { got.push_back(std::move(info)); }, forceLoad);
    EXPECT_TRUE(testsupport::RunFramesUntil(*this, [&] { return !got.empty(); }));
    RunFrames(2);
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? nullptr : got.front();
  }

  std::string Folder() const { return persistent() + "/ABS/Android"; }

  hottest::ResourceServer server;
  std::string hello, other;
  BundleLoader* bundles = nullptr;
};

TEST_F(BundleLoaderTest, CreationMakesTheFolderAndReadsTheLocalManifest) {
  EXPECT_EQ(bundles->BundlePath(), Folder() + "/");
  EXPECT_TRUE(engine::fs::IsDirectory(Folder()));
  EXPECT_TRUE(log().Has(LogLevel::Info, Folder() + "/"));
  EXPECT_EQ(bundles->absVersionConfig_P->resVersion, 0);
  EXPECT_EQ(bundles->platform, "/Android");
}

TEST_F(BundleLoaderTest, FixBundlesWithANewerServerDeletesChangedVanishedAndNewCopiesOnly) {
  // The server is at version 2, so local version 1 makes it the newer side, the case in which
  // cached files are deleted.
  VersionConfig local;
  local.resVersion = 1;
  local.fileList.insert_or_assign("hello.ab", ResourceFiles::Md5Hex(hello));  // unchanged
  local.fileList.insert_or_assign("other.ab", "an older digest");            // changed
  local.fileList.insert_or_assign("gone.ab", "00");                          // vanished
  *bundles->absVersionConfig_P = local;
  // The files all hold the same dummy text. hello.ab survives although its content does not match
  // its digest, because the two manifests are compared with each other and not with the files.
  // new.ab goes because only the server lists it; unlisted.ab stays because neither manifest does.
  for (const char* name : {"hello.ab", "other.ab", "gone.ab", "new.ab", "unlisted.ab"})
    WriteFile(Folder() + "/" + name, "cached");
  server.Put("new.ab", "n");

  ASSERT_EQ(Fix(), std::nullopt);
  EXPECT_EQ(engine::fs::List(Folder()), (std::vector<std::string>{"Version.txt", "hello.ab", "unlisted.ab"}));
  EXPECT_EQ(engine::fs::ReadText(Folder() + "/Version.txt"), server.Manifest().ToFileText());
  EXPECT_EQ(bundles->absVersionConfig_P->ToFileText(), server.Manifest().ToFileText());
}

TEST_F(BundleLoaderTest, FixBundlesAdoptsAnOlderServerManifestDeletingNothing) {
  // Local version 9 against the server's 2. The digest of other.ab differs, which would delete the
  // copy if the server were newer; here the file stays, yet the server's manifest replaces the
  // local one in memory and on disk.
  bundles->absVersionConfig_P->resVersion = 9;
  bundles->absVersionConfig_P->fileList.insert_or_assign("other.ab", "an older digest");
  WriteFile(Folder() + "/other.ab", "cached");
  ASSERT_EQ(Fix(), std::nullopt);
  EXPECT_TRUE(engine::fs::IsFile(Folder() + "/other.ab"));
  EXPECT_EQ(bundles->absVersionConfig_P->resVersion, 2);
  EXPECT_EQ(engine::fs::ReadText(Folder() + "/Version.txt"), server.Manifest().ToFileText());
}

TEST_F(BundleLoaderTest, FixBundlesReportsAnUnreadableOrUnsafeManifestAndChangesNothing) {
  bundles->serverResPath = server.Base() + "missing/";
  EXPECT_EQ(Fix(), "HTTP/1.1 404 Not Found");
  EXPECT_TRUE(log().Has(LogLevel::Info, "DoLoadVersion:" + server.Base() + "missing/Version.txt"));
  EXPECT_TRUE(log().Has(LogLevel::Error, "DoLoadVersionHTTP/1.1 404 Not Found"));

  bundles->serverResPath = server.Base();
  // Version 5 is above the local 0, so it is the entry leading out of the folder that gets this
  // manifest refused, not its version. The refusal covers the whole manifest: nothing is written
  // and the version in memory stays 0.
  server.SetManifestText(R"({"resVersion":5,"fileList":{"../../x.ab":"00"}})" "\n");
  const std::optional<std::string> error = Fix();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("../../x.ab"), std::string::npos) << *error;
  EXPECT_FALSE(engine::fs::Exists(Folder() + "/Version.txt"));
  EXPECT_EQ(bundles->absVersionConfig_P->resVersion, 0);
}

TEST_F(BundleLoaderTest, SimultaneousRequestsShareOneDownloadAndOneBundle) {
  ASSERT_EQ(Fix(), std::nullopt);
  std::vector<std::pair<int, std::shared_ptr<ABInfo>>> got;
  // Both requests are made before any frame runs, so the second finds the first still under way.
  // It joins that download, and the callbacks come in the order of the calls.
  bundles->LoadBundle("hello", [&](std::shared_ptr<ABInfo> info) { got.emplace_back(1, info); }, false);
  bundles->LoadBundle("hello", [&](std::shared_ptr<ABInfo> info) { got.emplace_back(2, info); }, false);
  ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return got.size() == 2; }));
  RunFrames(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, 1);
  EXPECT_EQ(got[1].first, 2);
  ASSERT_NE(got[0].second, nullptr);
  EXPECT_EQ(got[0].second, got[1].second);
  // Sharing does not count as a second reference: two callers hold the same record and the count
  // is still 1, so a single UnLoad below ends it for both.
  EXPECT_EQ(got[0].second->referenceCount, 1);
  EXPECT_EQ(got[0].second->GetAssetTxt("greeting"), "hello from the web");
  EXPECT_EQ(server.Hits("hello.ab"), 1);
  EXPECT_TRUE(log().Has(LogLevel::Info, "callBack lo"));
  // Needed before the next step: while the bundle is loaded, a request is answered with the loaded
  // record and the local copy would not be read at all.
  got[0].second->UnLoad(true);

  // Cached now: loaded from the local copy without a request.
  std::shared_ptr<ABInfo> cached = Load("hello");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->GetAssetTxt("greeting"), "hello from the web");
  EXPECT_EQ(server.Hits("hello.ab"), 1);
  cached->UnLoad(true);

  // forceLoad downloads it again.
  std::shared_ptr<ABInfo> forced = Load("hello", true);
  ASSERT_NE(forced, nullptr);
  EXPECT_EQ(server.Hits("hello.ab"), 2);
  forced->UnLoad(true);
}

TEST_F(BundleLoaderTest, AFailedOrUnverifiedDownloadGivesNoneAndTheNextRequestTriesAgain) {
  ASSERT_EQ(Fix(), std::nullopt);
  // The loader keeps the manifest it took over in Fix, so it still expects the file. The hits
  // going from 1 to 2 show that a failure is not remembered.
  server.Remove("other.ab");  // listed in the manifest, gone from the server
  EXPECT_EQ(Load("other"), nullptr);
  EXPECT_EQ(server.Hits("other.ab"), 1);
  EXPECT_EQ(Load("other"), nullptr);
  EXPECT_EQ(server.Hits("other.ab"), 2);

  // A body that does not match the manifest's digest is not kept.
  server.Put("other.ab", hello);
  EXPECT_EQ(Load("other"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "MD5 mismatch"));
  EXPECT_FALSE(engine::fs::Exists(Folder() + "/other.ab"));

  // One the server does not have either.
  EXPECT_EQ(Load("unknown"), nullptr);
  EXPECT_EQ(server.Hits("unknown.ab"), 1);

  // With the check off, the digests are not looked at.
  ResourceFiles::SetVerifyMD5(false);
  std::shared_ptr<ABInfo> unchecked = Load("other");
  // The greeting belongs to the hello bundle, which proves that the body refused above is now
  // accepted under the name other.
  ASSERT_NE(unchecked, nullptr);
  EXPECT_EQ(unchecked->GetAssetTxt("greeting"), "hello from the web");
  unchecked->UnLoad(true);
}

TEST_F(BundleLoaderTest, ABundleTheLocalManifestDoesNotListIsDownloaded) {
  // A first launch: the server's web bundles are at version 0, so no fix-up ran and the local
  // manifest lists nothing.
  server.SetVersion(0);
  std::shared_ptr<ABInfo> info = Load("hello");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetAssetTxt("greeting"), "hello from the web");
  EXPECT_EQ(server.Hits("hello.ab"), 1);
  EXPECT_TRUE(engine::fs::IsFile(Folder() + "/hello.ab"));
  info->UnLoad(true);
  // A listed digest is still checked: listed wrong, the body is refused.
  bundles->absVersionConfig_P->fileList.insert_or_assign("other.ab", ResourceFiles::Md5Hex(hello));
  EXPECT_EQ(Load("other"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "MD5 mismatch"));
}

TEST_F(BundleLoaderTest, AskingAgainWhileLoadedGivesTheLoadedBundle) {
  ASSERT_EQ(Fix(), std::nullopt);
  std::shared_ptr<ABInfo> first = Load("hello");
  ASSERT_NE(first, nullptr);
  // Being loaded takes precedence even over forceLoad: the same record comes back, no request is
  // made, and the cached file must not be deleted in preparation for a download.
  for (bool forceLoad : {false, true}) {
    SCOPED_TRACE(forceLoad ? "forceLoad" : "cached");
    std::shared_ptr<ABInfo> again = Load("hello", forceLoad);
    EXPECT_EQ(again, first);
    EXPECT_EQ(server.Hits("hello.ab"), 1);
    EXPECT_TRUE(engine::fs::IsFile(Folder() + "/hello.ab")) << "the good copy is kept";
  }
  // A record dropped without unloading: the bundle it held is still the one loaded.
  engine::AssetBundle* bundle = first->ab.get();
  first.reset();
  std::shared_ptr<ABInfo> wrapped = Load("hello");
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->ab.get(), bundle);
  EXPECT_EQ(wrapped->GetAssetTxt("greeting"), "hello from the web");
  // Once unloaded, the next request loads the cached copy afresh.
  wrapped->UnLoad(true);
  std::shared_ptr<ABInfo> fresh = Load("hello");
  ASSERT_NE(fresh, nullptr);
  // wrapped is still held here, so its address cannot have been reused and the inequality really
  // means a new record.
  EXPECT_NE(fresh, wrapped);
  EXPECT_EQ(fresh->GetAssetTxt("greeting"), "hello from the web");
  EXPECT_EQ(server.Hits("hello.ab"), 1);
  fresh->UnLoad(true);
}

TEST_F(BundleLoaderTest, ALocalCopyThatDoesNotLoadIsDownloadedAgain) {
  ASSERT_EQ(Fix(), std::nullopt);
  // Fix fetches the manifest but no bundles, so the single hit below is the download that replaces
  // this unusable file.
  WriteFile(Folder() + "/hello.ab", "not a bundle");
  std::shared_ptr<ABInfo> info = Load("hello");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetAssetTxt("greeting"), "hello from the web");
  EXPECT_EQ(server.Hits("hello.ab"), 1);
  info->UnLoad(true);
}

TEST_F(BundleLoaderTest, UnsafeBundleNamesAreRefused) {
  ASSERT_EQ(Fix(), std::nullopt);
  // One name climbs out of the folder, one is absolute and one contains a backslash. Each is
  // answered with null, like a failed download.
  for (const char* name : {"../escape", "/etc/passwd", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Load(name), nullptr);
  }
  // The only request is the manifest read by Fix, so the names were turned down before anything
  // was asked of the server. Had "../escape" been followed, its file would have landed one level
  // above the Android folder, which is where the next check looks.
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"Version.txt"}));
  EXPECT_FALSE(engine::fs::Exists(persistent() + "/ABS/escape.ab"));
  // Dots inside a segment are an ordinary name, as the packer writes it.
  server.Put("skin..v2.ab", hello);
  ASSERT_EQ(Fix(), std::nullopt);
  std::shared_ptr<ABInfo> skin = Load("skin..v2");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetAssetTxt("greeting"), "hello from the web");
  EXPECT_TRUE(engine::fs::IsFile(Folder() + "/skin..v2.ab"));
  skin->UnLoad(true);
}

}  // namespace
}  // namespace vantaro
