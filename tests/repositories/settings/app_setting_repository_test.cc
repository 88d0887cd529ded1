// SPDX-License-Identifier: MIT
#include "repositories/settings/local_app_setting_repository.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "network/sync/app_setting_keys.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Exercises the settings repository that the provider gives, and the audit text that goes with a
// write. The fixture's tests write through settings and then look at two sides: what is stored,
// and which calls the interceptor recorded as handed over. Members are initialised in the order
// they are declared, so fixture has to stay above settings, which is read from it. The audit text
// is tested apart, by calling settingAuditDetails directly with no repository.
class AppSettingRepositoryTest : public ::testing::Test {
 protected:
  RepositoryFixture fixture;
  std::shared_ptr<AppSettingRepository> settings = fixture.read(appSettingRepositoryProvider);
};

TEST_F(AppSettingRepositoryTest, SetTwiceKeepsOneRowWithTheLaterValueAndTheStreamFollows) {
  // The callback holds the list by shared pointer, so it stays valid for as long as the
  // subscription may call it.
  auto recorded = std::make_shared<std::vector<SettingsMap>>();
  Subscription subscription = settings->watchAll().listen([recorded](const SettingsMap& m) { recorded->push_back(m); });
  // Waiting for the first map before writing fixes the count: one map at the start and one for
  // each of the two writes makes 3.
  runUntil([&] { return recorded->size() == 1; }, kDefaultTimeout, "first map");

  runUntilComplete(settings->set("businessName", "Uno"));
  runUntilComplete(settings->set("businessName", "Dos"));
  runUntil([&] { return recorded->size() == 3; }, kDefaultTimeout, "a map per write");
  EXPECT_EQ(recorded->back().at("businessName"), "Dos");
  // Two writes add a single entry, so the second replaced the first. The size is measured against
  // the first map because the table may already hold settings.
  EXPECT_EQ(recorded->back().size(), recorded->front().size() + 1);
  EXPECT_EQ(runUntilComplete(settings->get("businessName")), "Dos");
  EXPECT_EQ(runUntilComplete(settings->get("missing")), std::nullopt);

  // Has to stop the test on a mismatch, since the next line indexes the second call.
  ASSERT_EQ(fixture.interceptor->methods(), (std::vector<std::string>{"update appSetting", "update appSetting"}));
  EXPECT_EQ(fixture.interceptor->calls[1].args["row"], (Json{{"key", "businessName"}, {"value", "Dos"}}));
}

TEST_F(AppSettingRepositoryTest, ALongValueIsStoredAndHandedOverWhole) {
  const std::string logo(5000, 'x');
  runUntilComplete(settings->set("businessLogo", logo));
  EXPECT_EQ(runUntilComplete(settings->get("businessLogo")), logo);
  ASSERT_EQ(fixture.interceptor->calls.size(), 1u);
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"]["value"], logo);
  // The row carries all 5000 characters, while the audit details beside it must be shorter.
  EXPECT_LT(fixture.interceptor->calls[0].args["audit"]["details"].get<std::string>().size(), logo.size());
}

TEST_F(AppSettingRepositoryTest, DeviceLocalKeysAreStoredButNeverHandedOver) {
  for (std::string_view key : kDeviceLocalSettingKeys) {
    runUntilComplete(settings->set(std::string(key), "value"));
    EXPECT_EQ(runUntilComplete(settings->get(std::string(key))), "value") << key;
  }
  EXPECT_TRUE(fixture.interceptor->calls.empty());
  EXPECT_FALSE(isDeviceLocalSettingKey("businessName"));
  EXPECT_FALSE(isDeviceLocalSettingKey("Locale"));  // keys match exactly
}

TEST_F(AppSettingRepositoryTest, RemoveHandsNothingOverAndAMissingKeyIsNoError) {
  runUntilComplete(settings->set("businessLogo", "abc"));
  // Drops the call recorded for the set above, so the empty list at the end speaks for the two
  // removals alone.
  fixture.interceptor->clear();
  runUntilComplete(settings->remove("businessLogo"));
  runUntilComplete(settings->remove("businessLogo"));
  EXPECT_EQ(runUntilComplete(settings->get("businessLogo")), std::nullopt);
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(AppSettingRepositoryTest, AFailedHandOverKeepsTheValueStoredBefore) {
  runUntilComplete(settings->set("businessName", "Uno"));
  // Makes the next hand-over fail: set must then raise and leave "Uno" in the table, so storing
  // and handing over succeed or fail together.
  fixture.interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(settings->set("businessName", "Dos")), std::exception);
  EXPECT_EQ(runUntilComplete(settings->get("businessName")), "Uno");
}

TEST(SettingAuditDetailsTest, SecretsAndLongValuesNeverReachTheAuditText) {
  // The texts expected for the logo are the Spanish ones, so the locale must be set before the
  // cases run.
  setDefaultLocaleName("es");
  // In UTF-8 this is 201 characters but 202 bytes; the expected "(201 chars)" shows that
  // characters are counted.
  const std::string long201 = std::string(200, 'a') + "ñ";
  struct Case {
    std::string key;
    std::string value;
    std::string details;
  };
  // Exactly 200 characters pass whole, and the 201st brings the cut and the count. For
  // hotspotConfig only the password's value is masked when the text is a JSON object; text that
  // does not parse, or parses to an array, has no such field to find and is masked entirely.
  const std::vector<Case> cases = {
      {"businessName", "Mi tienda", "Mi tienda"},
      {"businessName", std::string(200, 'a'), std::string(200, 'a')},
      {"businessName", long201, std::string(200, 'a') + "... (201 chars)"},
      // Characters, not bytes: a multi-byte character is kept whole.
      {"businessName", std::string(199, 'a') + "ññ", std::string(199, 'a') + "ñ... (201 chars)"},
      {"businessLogo", "iVBORw0KGgo", "Logo actualizado"},
      {"businessLogo", "", "Sin logo"},
      {"hotspotConfig", R"({"ssid":"Caja","password":"secreto123"})", R"({"ssid":"Caja","password":"********"})"},
      {"hotspotConfig", R"({"ssid":"Caja"})", R"({"ssid":"Caja"})"},
      {"hotspotConfig", "not json secreto123", "********"},
      {"hotspotConfig", R"(["secreto123"])", "********"},
  };
  for (const Case& c : cases) EXPECT_EQ(settingAuditDetails(c.key, c.value), c.details) << c.key << " " << c.value;
}

}  // namespace
}  // namespace tarvex::testing
