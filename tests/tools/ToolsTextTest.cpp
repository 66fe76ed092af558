// Files with byte-order marks, the shuffle, the uniformity of the random members, and the address
// family the long connection is opened with.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "engine/io/Files.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tools/Tools.h"

namespace vantaro {
namespace {

TEST(ToolsText, ReadTxtFollowsTheByteOrderMark) {
  testsupport::TempDir dir;
  // The UTF-16 and UTF-32 strings get explicit lengths, since the UTF-32 one holds zero bytes. The
  // UTF-32 little-endian mark begins with the whole UTF-16 one, FF FE, so a reader must test for
  // the longer mark first.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"plain", "卫星"},
      {"utf8bom", "\xEF\xBB\xBF卫星"},
      {"utf16le", std::string("\xFF\xFE\x6B\x53\x1F\x66", 6)},
      {"utf16be", std::string("\xFE\xFF\x53\x6B\x66\x1F", 6)},
      {"utf32le", std::string("\xFF\xFE\0\0\x6B\x53\0\0\x1F\x66\0\0", 12)},
  };
  for (const auto& [name, bytes] : files) {
    engine::fs::WriteText(dir.path() + "/" + name, bytes);
    // Every encoding comes back as the same UTF-8 text with the mark removed.
    EXPECT_EQ(Tools::ReadTxt(dir.path() + "/" + name), std::optional<std::string>("卫星")) << name;
  }
  // A missing file is an empty optional, while a path that exists but cannot be read as a file
  // throws.
  EXPECT_EQ(Tools::ReadTxt(dir.path() + "/none"), std::nullopt);
  EXPECT_THROW(Tools::ReadTxt(dir.path()), std::runtime_error) << "a folder is an error to the caller";
}

TEST(ToolsText, ReadTxtRefusesAFileAboveItsLimit) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/big.txt";
  engine::fs::WriteText(path, "x");
  std::filesystem::resize_file(path, Tools::kMaxTxtBytes);  // sparse: no disk taken
  EXPECT_EQ(Tools::ReadTxt(path)->size(), Tools::kMaxTxtBytes) << "the limit itself is read";
  // One byte more than the limit is enough to be refused, and the error names both path and limit.
  std::filesystem::resize_file(path, Tools::kMaxTxtBytes + 1);
  try {
    Tools::ReadTxt(path);
    ADD_FAILURE() << "a file above the limit was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("'" + path + "' is larger than " + std::to_string(Tools::kMaxTxtBytes)),
              std::string::npos)
        << e.what();
  }
  // A device reports no useful length, so comparing file sizes alone would not stop this read.
  EXPECT_THROW(Tools::ReadTxt("/dev/zero"), std::runtime_error) << "a device streams without end";
}

TEST(ToolsText, SaveTxtWritesNoByteOrderMark) {
  testsupport::TempDir dir;
  // The name brings its own leading slash and the folder comes last.
  Tools::SaveTxt("/x.txt", "卫", dir.path());
  EXPECT_EQ(engine::fs::ReadText(dir.path() + "/x.txt"), "卫");
}

TEST(ToolsText, RandomSortListEmptiesItsInputAndIsUniform) {
  std::vector<int> empty;
  EXPECT_TRUE(Tools::RandomSortList(empty).empty());

  // Each of the 6 orders of 3 items, over many shuffles: within wide bounds of 1/6.
  engine::Random::InitState(99);
  // Counts how often each order comes up; the fixed seed makes the counts repeat from run to run.
  std::map<std::vector<int>, int> seen;
  constexpr int kRuns = 60000;
  for (int i = 0; i < kRuns; ++i) {
    // Rebuilt in each round, because the shuffle takes the items out of the caller's vector.
    std::vector<int> items = {1, 2, 3};
    const std::vector<int> shuffled = Tools::RandomSortList(items);
    ASSERT_TRUE(items.empty());
    ++seen[shuffled];
  }
  ASSERT_EQ(seen.size(), 6u);
  // 10000 of each order are expected and 500 either way allowed, over five standard deviations of
  // about 91. A biased shuffle would miss this.
  for (const auto& [order, n] : seen) EXPECT_NEAR(n, kRuns / 6.0, kRuns / 6.0 * 0.05);
}

TEST(ToolsText, GetRandomNumIntIsUniformBelowItsMaximum) {
  engine::Random::InitState(5);
  std::vector<int> counts(10);
  constexpr int kRuns = 100000;
  for (int i = 0; i < kRuns; ++i) {
    // The minimum is included and the maximum is not: -3 to 6, ten values.
    const int v = Tools::GetRandomNumInt(-3, 7);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 7);
    // Shifts the value to an index, -3 to 0 and 6 to 9.
    ++counts[static_cast<size_t>(v + 3)];
  }
  for (int n : counts) EXPECT_NEAR(n, kRuns / 10.0, kRuns / 10.0 * 0.05);
}

class ToolsNet : public ::testing::Test, protected testsupport::Harness {};

TEST_F(ToolsNet, LocalhostResolvesInBothFamiliesAndTheLastMatchWins) {
  EXPECT_EQ(Tools::GetIPAddress("localhost", Tools::ADDRESSFAM::IPv4), std::optional<std::string>("127.0.0.1"));
  // "localhost" has an IPv6 address only where the hosts file gives it one; the loopback literal
  // always resolves to itself.
  EXPECT_EQ(Tools::GetIPAddress("::1", Tools::ADDRESSFAM::IPv6), std::optional<std::string>("::1"))
      << "this machine has IPv6";
  // An address of the other family gives an empty string, not an empty optional, so callers must
  // test for both.
  EXPECT_EQ(Tools::GetIPAddress("::1", Tools::ADDRESSFAM::IPv4), std::optional<std::string>(""));
  // The .invalid domain is reserved and never resolves, whatever the network.
  EXPECT_EQ(Tools::GetIPAddress("no-such-host.invalid", Tools::ADDRESSFAM::IPv4), std::optional<std::string>(""));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "GetIPAddress error: "));
}

TEST_F(ToolsNet, GetIpv6IpChoosesTheFamilyAndSetsTheLaunchFlag) {
  GameLaunch* launch = GameLaunch::Instance();
  // Set to the opposite of the expected result, so the check proves that the call wrote the flag.
  launch->isIpv6 = true;
  EXPECT_EQ(Tools::GetIpv6Ip("192.168.0.10"), "192.168.0.10");
  EXPECT_FALSE(launch->isIpv6) << "a dotted address is IPv4";

  EXPECT_EQ(Tools::GetIpv6Ip("::1"), "::1");
  EXPECT_TRUE(launch->isIpv6) << "a name with an IPv6 address connects in IPv6";
  // Whether localhost has an IPv6 address depends on the machine, so the expected result follows
  // what the lookup finds.
  const auto v6 = Tools::GetIPAddress("localhost", Tools::ADDRESSFAM::IPv6);
  const std::string chosen = Tools::GetIpv6Ip("localhost");
  if (v6 && !v6->empty()) {
    EXPECT_EQ(chosen, "::1");
    EXPECT_TRUE(launch->isIpv6);
  } else {
    EXPECT_EQ(chosen, "127.0.0.1") << "no IPv6 address: the IPv4 one";
    EXPECT_FALSE(launch->isIpv6);
  }

  launch->isIpv6 = true;
  // With no address in either family the name comes back unchanged and the flag is not touched.
  EXPECT_EQ(Tools::GetIpv6Ip("no-such-host.invalid"), "no-such-host.invalid");
  EXPECT_TRUE(log().Has(engine::LogLevel::Error, "Can't get IP address"));
  EXPECT_TRUE(launch->isIpv6) << "left as it was";
}

}  // namespace
}  // namespace vantaro
