// SPDX-License-Identifier: MIT
// The access-point holder over a service double (the machine's network
// manager is not touched), the device's real settings and the real server.
#include "presentation/sync/hotspot_notifier.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "network/providers/sync_settings.h"
#include "repositories/hotspot/hotspot_providers.h"
#include "repositories/frame/flush_repository_layer.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "presentation/sync/recording_hotspot_service.h"
#include "presentation/sync/sync_screens_fixture.h"

namespace tarvex {
namespace {

using testing::RecordingHotspotService;
using testing::runUntilComplete;

// Made before the devices: the server device's access point.
struct AccessPointDouble {
  std::shared_ptr<RecordingHotspotService> service = std::make_shared<RecordingHotspotService>();
};

// Bases are constructed in the order listed, so service exists by the time the constructor passes
// it to the fixture. With SyncScreensFixture listed first, it would be read before it was built.
class HotspotNotifierTest : public ::testing::Test, public AccessPointDouble, public testing::SyncScreensFixture {
 protected:
  // The cast gives the provider the interface type. The container and the notifiers made by holder
  // share this one service, so its records cover both.
  HotspotNotifierTest()
      : SyncScreensFixture({hotspotServiceProvider.overrideWithValue(std::static_pointer_cast<HotspotService>(service))}) {}

  // Without a stored configuration the notifier generates one; with one, it starts from that.
  std::shared_ptr<HotspotNotifier> holder(std::optional<HotspotConfig> stored = std::nullopt) {
    return std::make_shared<HotspotNotifier>(*server.container, service, std::move(stored));
  }
  // Reads the raw JSON text through the repository, so a test sees what was really stored; nullopt
  // means nothing was.
  std::optional<std::string> storedSetting() {
    return runUntilComplete(server.container->read(appSettingRepositoryProvider)->get("hotspotConfig"));
  }
  void nameServer(std::string name) {
    auto settings = server.container->read(syncSettingsProvider.notifier());
    runUntilComplete(settings->setLocalServerName(std::move(name)));
  }
};

TEST_F(HotspotNotifierTest, AGeneratedConfigurationTakesTheTrimmedServerNameAndANewPasswordEachTime) {
  nameServer("  Tienda Centro ");
  auto first = holder();
  ASSERT_TRUE(first->state().config);
  EXPECT_EQ(first->state().config->ssid(), "Tienda Centro");
  EXPECT_EQ(first->state().config->password().size(), 10u);
  EXPECT_EQ(first->state().state, HotspotState::unknown);
  // A second holder on the same container generates its own password, although the server name is
  // the same.
  EXPECT_NE(holder()->state().config->password(), first->state().config->password());

  EXPECT_EQ(generatedHotspotSsid(std::nullopt), "Tarvex POS");
  EXPECT_EQ(generatedHotspotSsid("   "), "Tarvex POS");
  // A Wi-Fi network name holds at most 32 bytes, so 33 is the first length that falls back to the
  // default name.
  EXPECT_EQ(generatedHotspotSsid(std::string(33, 'x')), "Tarvex POS") << "too long for a network name";
}

TEST_F(HotspotNotifierTest, SwitchingOnStoresTheConfigurationAndStartsTheServerInServerMode) {
  auto hotspot = holder();
  // Copied before switching on, so that the checks compare against what the user saw and not
  // against a later state.
  const HotspotConfig shown = *hotspot->state().config;
  runUntilComplete(hotspot->enable());

  // Comparing the whole list also proves that the service was switched on exactly once.
  EXPECT_EQ(service->enabled, std::vector<HotspotConfig>{shown});
  EXPECT_EQ(HotspotConfig::fromJsonText(storedSetting()), shown);
  EXPECT_TRUE(server.container->read(syncServerProvider).isRunning);
  EXPECT_EQ(server.mode(), SyncOperationMode::server);
  EXPECT_EQ(hotspot->state().state, HotspotState::on);
  EXPECT_FALSE(hotspot->state().busy);
  // The server was started by enable, so the test stops it before the devices are torn down.
  runUntilComplete(server.container->read(syncServerProvider.notifier())->stop());
}

TEST_F(HotspotNotifierTest, AFailedSwitchOnStoresNothingAndStartsNoServer) {
  // The double now throws before it records anything or changes its state, so a failure leaves no
  // trace in it.
  service->failEnable = true;
  auto hotspot = holder();
  EXPECT_ANY_THROW(runUntilComplete(hotspot->enable()));
  EXPECT_FALSE(hotspot->state().busy);
  // The state stays as it was before the attempt: the holder has not asked the service yet.
  EXPECT_EQ(hotspot->state().state, HotspotState::unknown);
  EXPECT_EQ(storedSetting(), std::nullopt);
  EXPECT_FALSE(server.container->read(syncServerProvider).isRunning);
  EXPECT_EQ(server.mode(), SyncOperationMode::local);
}

TEST_F(HotspotNotifierTest, ANewPasswordSwitchesOnAgainOnlyWhileOn) {
  // The holder has not read the service's state, so it does not count as on and the first update
  // is just stored.
  auto hotspot = holder(HotspotConfig("Tienda", "12345678"));
  runUntilComplete(hotspot->updateConfig("Tienda", "abcdefgh"));
  EXPECT_TRUE(service->enabled.empty()) << "off: only stored";
  EXPECT_EQ(HotspotConfig::fromJsonText(storedSetting()), HotspotConfig("Tienda", "abcdefgh"));

  runUntilComplete(hotspot->refresh());
  // Changed directly on the double, as if the access point had been switched on elsewhere. The
  // holder learns of it at the next refresh.
  service->current = HotspotState::on;
  runUntilComplete(hotspot->refresh());
  runUntilComplete(hotspot->updateConfig("Tienda", "new-pass-1"));
  // One entry in total: the update made while off added none, and the one made while on added its
  // new password.
  ASSERT_EQ(service->enabled.size(), 1u);
  EXPECT_EQ(service->enabled[0], HotspotConfig("Tienda", "new-pass-1"));
  // Five characters are too few, since a WPA2 passphrase needs at least eight.
  EXPECT_ANY_THROW(runUntilComplete(hotspot->updateConfig("Tienda", "short")));
  runUntilComplete(server.container->read(syncServerProvider.notifier())->stop());
}

TEST_F(HotspotNotifierTest, ThePasswordShownStaysWhenTheHolderIsBuiltAgainBeforeAnyIsStored) {
  ProviderContainer& container = *server.container;
  // Keeps a listener on the provider for the whole test, across the rebuild below.
  Subscription held = container.listen(hotspotProvider, [](const HotspotUiState&) {});
  const HotspotConfig shown = *container.read(hotspotProvider).config;
  // Waits until the stored configuration has been read, because the danger is that its arrival
  // replaces the password on screen.
  testing::runUntil([&] { return container.read(persistedHotspotConfigProvider).hasValue(); }, std::chrono::seconds(5),
                    "the stored configuration was never read");
  EXPECT_EQ(container.read(hotspotProvider).config, shown) << "the settings' first reading changes nothing";

  // A change of mode rebuilds the settings repository, so the holder too.
  container.read(syncModeProvider.notifier())->setServerMode();
  flushRepositoryLayer(container);
  // Forces the next read to build the holder again. Generated passwords differ each time, so an
  // equal configuration shows that the earlier one was kept.
  container.invalidate(hotspotProvider);
  EXPECT_EQ(container.read(hotspotProvider).config, shown);
  EXPECT_EQ(container.read(hotspotProvider).state, HotspotState::unknown);
}

}  // namespace
}  // namespace tarvex
