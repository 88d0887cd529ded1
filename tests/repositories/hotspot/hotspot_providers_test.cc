// SPDX-License-Identifier: MIT
#include "repositories/hotspot/hotspot_providers.h"

#include <gtest/gtest.h>

#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/fake_nmcli.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Checks the hotspot's stored configuration and its service over a RepositoryFixture. One test
// writes the setting and watches the provider follow it; the other makes the service's command
// fail through a fake nmcli and reads the error that comes out.
class HotspotProvidersTest : public ::testing::Test {
 protected:
  std::shared_ptr<AppSettingRepository> settings() { return fixture.read(appSettingRepositoryProvider); }

  RepositoryFixture fixture;
};

TEST_F(HotspotProvidersTest, TheStoredConfigurationFollowsTheSettingAndAnUnusableValueIsNone) {
  std::vector<std::optional<HotspotConfig>> seen;
  Subscription subscription = fixture.container->listen(
      persistedHotspotConfigProvider,
      [&](const AsyncValue<std::optional<HotspotConfig>>& value) {
        // Loading and error states are skipped, so seen holds only settled readings.
        if (value.hasValue()) seen.push_back(value.value());
      },
      {}, /*fireImmediately=*/true);
  // Waits for the first reading before anything is stored; seen.back() would be undefined on an
  // empty list.
  runUntil([&] { return seen.size() == 1; }, kDefaultTimeout, "the first reading");
  EXPECT_EQ(seen.back(), std::nullopt);

  // The spaces around the name must survive storing and reading, as the JSON below shows.
  const HotspotConfig config(" Tienda ", "abc12345");
  runUntilComplete(storeHotspotConfig(settings(), config));
  EXPECT_EQ(runUntilComplete(settings()->get("hotspotConfig")), R"({"ssid":" Tienda ","password":"abc12345"})");
  runUntil([&] { return seen.back() == config; }, kDefaultTimeout, "the stored configuration");

  // Written past storeHotspotConfig(). The JSON is well formed but its password has five
  // characters, and it must read as no configuration.
  runUntilComplete(settings()->set("hotspotConfig", R"({"ssid":"Tienda","password":"corta"})"));
  runUntil([&] { return seen.back() == std::nullopt; }, kDefaultTimeout, "none for a broken rule");
  EXPECT_TRUE(fixture.interceptor->calls.empty());  // local to the device
}

TEST_F(HotspotProvidersTest, TheServiceIsMadeOnceAndAFailedSwitchOnIsTheAppsOwnMessage) {
  setDefaultLocaleName("es");
  const std::shared_ptr<HotspotService> service = fixture.read(hotspotServiceProvider);
  EXPECT_EQ(fixture.read(hotspotServiceProvider), service);

  FakeNmcli nmcli;
  // The answer carries nmcli's own error text, which must not reach the user.
  nmcli.answer("connection up", 4, "", "Error: no Wi-Fi device found.");
  try {
    runUntilComplete(service->enable(HotspotConfig("Tienda", "abc12345")));
    // Without this, a switch-on that succeeds would let the test pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const StateError& e) {  // shown with its own text
    EXPECT_STREQ(e.what(), "No se pudo activar el punto de acceso. Revisa que el Wi-Fi esté disponible.");
    EXPECT_EQ(e.what(), hotspotEnableErrorMessage());
  }
}

}  // namespace
}  // namespace tarvex::testing
