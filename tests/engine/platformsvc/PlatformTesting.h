#pragma once
// Shared by the platform-service tests: a harness whose services are fresh desktop stand-ins, and
// readers for the JSON-lines files they write.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/json/Value.h"
#include "engine/platformsvc/Desktop.h"
#include "engine/platformsvc/MainThread.h"
#include "engine/platformsvc/Services.h"
#include "tests/support/Harness.h"

namespace testsupport {

class PlatformFixture : public ::testing::Test, protected Harness {
 protected:
  PlatformFixture() {
    engine::platformsvc::Services::ResetToDesktop();
    engine::platformsvc::MainThread::BindToCurrentThread();
  }
  ~PlatformFixture() override { engine::platformsvc::Services::ResetToDesktop(); }

  void WriteConfig(const std::string& json) {
    engine::fs::WriteText(engine::fs::Join(packaged(), engine::platformsvc::kDesktopConfigFile), json);
    engine::platformsvc::ReloadDesktopConfig();
  }

  // Every line of a JSON-lines file below the persistent folder, parsed.
  std::vector<engine::json::Value> JsonLines(std::string_view relativePath) {
    std::vector<engine::json::Value> records;
    auto text = engine::fs::ReadText(engine::fs::Join(persistent(), relativePath));
    if (!text) return records;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) records.push_back(engine::json::Parse(line));
    return records;
  }
};

}  // namespace testsupport
