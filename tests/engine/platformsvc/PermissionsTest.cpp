// Desktop run-time permissions: granted by configuration, requests kept in order.
#include "tests/engine/platformsvc/PlatformTesting.h"

namespace engine::platformsvc {
namespace {

// Checks which permissions the desktop service grants, and that it keeps and logs the requests.
// WriteConfig rewrites the configuration file and reloads it, so a single service reference gives
// new answers midway through a test. With no readable configuration VIBRATE is granted; with a
// `granted` list the names on it decide, and "*" stands for any name.
class PermissionsTest : public testsupport::PlatformFixture {};

TEST_F(PermissionsTest, EverythingIsGrantedWithoutConfiguration) {
  EXPECT_TRUE(Services::permissions().HasUserAuthorizedPermission("android.permission.VIBRATE"));
  Services::permissions().RequestUserPermission("android.permission.VIBRATE");
  EXPECT_TRUE(log().Has(LogLevel::Info, "Permission request android.permission.VIBRATE: granted"));
}

TEST_F(PermissionsTest, TheConfigurationDecidesWhatIsGranted) {
  WriteConfig(R"({"permissions": {"granted": ["android.permission.VIBRATE", "android.permission.WAKE_LOCK"]}})");
  auto& permissions = Services::permissions();
  for (const char* name : {"android.permission.WAKE_LOCK", "android.permission.READ_LOGS", "android.permission.VIBRATE"})
    permissions.RequestUserPermission(name);
  // The list follows the order of the calls, not that of the configuration, and keeps READ_LOGS
  // although it was denied.
  EXPECT_EQ(Services::desktopPermissions()->requests(),
            (std::vector<std::string>{"android.permission.WAKE_LOCK", "android.permission.READ_LOGS",
                                      "android.permission.VIBRATE"}));
  EXPECT_TRUE(permissions.HasUserAuthorizedPermission("android.permission.VIBRATE"));
  EXPECT_FALSE(permissions.HasUserAuthorizedPermission("android.permission.READ_LOGS"));
  EXPECT_TRUE(log().Has(LogLevel::Info, "Permission request android.permission.READ_LOGS: denied"));

  WriteConfig(R"({"permissions": {"granted": ["*"]}})");
  EXPECT_TRUE(permissions.HasUserAuthorizedPermission("android.permission.READ_LOGS"));
  // An empty list is not the same as a missing one: it denies VIBRATE, which is granted when
  // nothing is configured.
  WriteConfig(R"({"permissions": {"granted": []}})");
  EXPECT_FALSE(permissions.HasUserAuthorizedPermission("android.permission.VIBRATE"));
}

TEST_F(PermissionsTest, ABrokenConfigurationIsReportedAndReadsAsNone) {
  WriteConfig("{not json");
  // The unparsable file counts as no configuration, so the answer is the one from the first test.
  EXPECT_TRUE(Services::permissions().HasUserAuthorizedPermission("android.permission.VIBRATE"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "DesktopPlatform.json is not a JSON object"));
}

}  // namespace
}  // namespace engine::platformsvc
