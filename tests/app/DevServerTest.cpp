// The development server against real clients: a port that is taken, a folder that lacks parts,
// and a stop while this process still keeps a connection to it open.
#include "app/Serve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/io/Files.h"
#include "engine/web/WebRequest.h"
#include "tests/support/Harness.h"

namespace devservertest {

using vantaro::app::DevServer;

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(DevServer, APortThatIsTakenIsAnErrorNamingIt) {
  testsupport::Harness h;
  DevServer first(h.packaged());
  first.Start(0);
  DevServer second(h.packaged());
  try {
    second.Start(first.port());
    FAIL() << "a second server started on the taken port " << first.port();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("port " + std::to_string(first.port())), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
  // All servers or none: the failed one left no message server or relay behind.
  EXPECT_EQ(second.messagePort(), 0);
  EXPECT_EQ(second.relayPort(), 0);
}

TEST(DevServer, DescribesWhatItServesAndWarnsForEachMissingPart) {
  testsupport::Harness h;
  const std::string dir = h.packaged();
  {
    const DevServer::Contents empty = DevServer(dir).Describe();
    for (const char* part : {"/res/", "/abs/", "/mappic/", "/version.json"})
      EXPECT_TRUE(Mentions(empty.warnings, dir + part)) << part;
    EXPECT_TRUE(Mentions(empty.warnings, "every client counts as up to date"));
  }
  engine::fs::CreateDirectories(dir + "/res");
  engine::fs::CreateDirectories(dir + "/abs");
  engine::fs::CreateDirectories(dir + "/mappic");
  engine::fs::WriteText(dir + "/res/Version.txt", R"({"resVersion":3,"fileList":{}})");
  engine::fs::WriteText(dir + "/abs/Version.txt", R"({"resVersion":2,"fileList":{}})");
  engine::fs::WriteText(dir + "/version.json", "{}");
  const DevServer::Contents full = DevServer(dir).Describe();
  EXPECT_TRUE(full.warnings.empty()) << full.warnings.front();
  EXPECT_TRUE(Mentions(full.served, dir + "/res, version 3"));
  EXPECT_TRUE(Mentions(full.served, dir + "/abs, version 2"));
  engine::fs::WriteText(dir + "/version.json", "[1]");
  EXPECT_TRUE(Mentions(DevServer(dir).Describe().warnings, "is not a JSON object"));
}

// The app's requests leave a kept-alive connection in this process; a worker waiting on it would
// hold the stop for the whole keep-alive time.
TEST(DevServer, StopDoesNotWaitForThisProcesssIdleConnections) {
  testsupport::Harness h;
  engine::fs::WriteText(h.packaged() + "/version.json", "{}");
  DevServer server(h.packaged());
  server.SetKeepAliveSeconds(60);
  server.Start(0);
  auto request = engine::WebRequest::Post(server.Base() + "getversioninfo", std::string_view("{}"));
  request->SendWebRequest();
  ASSERT_TRUE(engine::WebRequests::PumpUntilDone(*request, 30));
  ASSERT_EQ(request->responseCode(), 200);
  // Until the server's worker waits on the connection for the next request (a stop that comes
  // sooner finds it still on its way there and it ends at once: the test would pass unfixed).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  server.Stop();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30.0) << "the stop waited out the connection's keep-alive";
}

}  // namespace devservertest
