// SPDX-License-Identifier: MIT
#include "network/providers/sync_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/l10n/app_localizations.h"
#include "core/security/password_hasher.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/users.h"
#include "network/sync/sync_operation_mode.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Each launch is a container of its own over the same preferences folder and
// database file, as a restart of the program is.
class SyncSettingsTest : public ::testing::Test {
 protected:
  // Audit details are compared as Spanish text further down, so the locale is fixed for the life
  // of the fixture. It is process-wide state: the destructor clears it so that tests running later
  // do not inherit it.
  SyncSettingsTest() { setDefaultLocaleName("es"); }
  ~SyncSettingsTest() override {
    // The container goes before the database is closed, since its providers hold that database and
    // could still be using it while it shuts down.
    container.reset();
    runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  ProviderContainer& launch() {
    // The previous container is destroyed before the next one is built. Otherwise both would exist
    // for a moment over the same preferences folder, which no restart does. A reference returned
    // by an earlier launch is dead from here on.
    container.reset();
    // A local copy lets the override below capture the path by value instead of reaching through
    // the fixture.
    const std::filesystem::path prefs = preferencesFolder;
    // Only the preferences are opened anew in each container. The database is handed over as one
    // object, so it stays open across launches.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        databaseProvider.overrideWithValue(database)});
    return *container;
  }
  // The notifier is looked up on each call because it belongs to the current container. One kept
  // from before a launch would show the state of the previous run.
  std::shared_ptr<SyncSettingsNotifier> settings() { return container->read(syncSettingsProvider.notifier()); }
  SyncSettings loaded() { return runUntilComplete(settings()->loaded()); }
  /// The preferences as the file holds them, read by a store of its own.
  std::shared_ptr<PreferencesStore> onDisk() { return runUntilComplete(PreferencesStore::open(preferencesFolder)); }
  std::vector<AuditLog> auditEntries() { return runUntilComplete(database->auditLogsDao().getAllLogs()); }

  testing::TemporaryFolder folder;
  // Members are initialised in the order of declaration, so the folder has to stand above the two
  // members that derive their paths from it.
  std::filesystem::path preferencesFolder = folder.path() / "prefs";
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

const ChosenSyncServer kServer{"ws://192.168.1.20:8080/ws", "Caja principal", "3F:A0:11"};

TEST_F(SyncSettingsTest, AFreshInstallationHasNothingAndItsDeviceIdSurvivesARestart) {
  launch();
  EXPECT_EQ(loaded(), SyncSettings{});

  const std::string id = runUntilComplete(settings()->getOrCreateDeviceId());
  // The shape of a random UUID, version 4: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(runUntilComplete(settings()->getOrCreateDeviceId()), id);
  EXPECT_EQ(settings()->state().value().deviceId, id);

  // The second container has nothing in memory, so an equal identifier can only have come from the
  // preferences file.
  launch();
  EXPECT_EQ(loaded().deviceId, id);
  EXPECT_EQ(runUntilComplete(settings()->getOrCreateDeviceId()), id);
}

TEST_F(SyncSettingsTest, AStoredEmptyDeviceIdIsReplaced) {
  // Written before the launch, so that the container's own store finds the empty string when it
  // opens the file.
  runUntilComplete(onDisk()->setString("sync_device_id", ""));
  launch();
  EXPECT_EQ(loaded().deviceId, "");  // stored, so present
  const std::string id = runUntilComplete(settings()->getOrCreateDeviceId());
  // 32 hexadecimal digits and 4 hyphens make 36 characters.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(onDisk()->getString("sync_device_id"), id);
}

TEST_F(SyncSettingsTest, TheModeRecordIsWrittenAndClearedButNeverReadBack) {
  launch();
  // An empty name is a value of its own, not the absence of one: it has to come back as "" after
  // the restart and outlive clearSettings.
  runUntilComplete(settings()->setLocalServerName(""));
  runUntilComplete(settings()->setClientName("Caja 2"));
  const std::string id = runUntilComplete(settings()->getOrCreateDeviceId());
  runUntilComplete(settings()->setClientMode(kServer));
  {
    auto disk = onDisk();
    // The mode is stored twice, as a name and as a number. Client is 2 here, and the server mode
    // further down is 1.
    EXPECT_EQ(disk->getString("sync_mode_name"), "client");
    EXPECT_EQ(disk->getInt("sync_mode"), 2);
    EXPECT_EQ(disk->getString("sync_server_url"), kServer.url);
    EXPECT_EQ(disk->getString("sync_server_fingerprint"), kServer.certificateFingerprint);
    EXPECT_EQ(disk->getString("sync_server_name"), kServer.name);
  }

  // A restart: names and identifier are read, the mode is local again.
  launch();
  // The whole struct is compared, so a mode or server value leaking back into the settings under
  // one of these names would fail as well.
  EXPECT_EQ(loaded(), (SyncSettings{.localServerName = "", .clientName = "Caja 2", .deviceId = id}));
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::local);

  runUntilComplete(settings()->setServerMode());
  EXPECT_EQ(onDisk()->getString("sync_mode_name"), "server");
  EXPECT_EQ(onDisk()->getInt("sync_mode"), 1);

  // Clearing removes the five keys of the mode record and keeps the three that describe the
  // device: its two names and its identifier.
  runUntilComplete(settings()->clearSettings());
  auto disk = onDisk();
  for (const char* key :
       {"sync_mode_name", "sync_mode", "sync_server_url", "sync_server_fingerprint", "sync_server_name"}) {
    EXPECT_FALSE(disk->contains(key)) << key;
  }
  EXPECT_EQ(disk->getString("sync_local_server_name"), "");
  EXPECT_EQ(disk->getString("sync_client_name"), "Caja 2");
  EXPECT_EQ(disk->getString("sync_device_id"), id);
  // The state in memory must agree with the file after clearing, without another launch.
  EXPECT_EQ(settings()->state().value(), (SyncSettings{.localServerName = "", .clientName = "Caja 2", .deviceId = id}));
}

TEST_F(SyncSettingsTest, AWriteCalledWhileLoadingWaitsForTheLoadingAndIsKept) {
  launch();
  auto holder = settings();
  // Nothing has run the main loop since the launch, so the loading is still pending. The ASSERT
  // guards the premise: with the loading finished, the rest would prove nothing about a write made
  // during it.
  ASSERT_TRUE(holder->state().isLoading());
  runUntilComplete(holder->setClientName("Caja 3"));
  // A write that did not wait would be overwritten by the loaded values, which hold no client
  // name.
  EXPECT_EQ(holder->state().value().clientName, "Caja 3");
  EXPECT_EQ(onDisk()->getString("sync_client_name"), "Caja 3");
}

TEST_F(SyncSettingsTest, TheFactoryResetStartsFromNothing) {
  launch();
  runUntilComplete(settings()->setClientName("Caja 2"));
  const std::string before = runUntilComplete(settings()->getOrCreateDeviceId());

  // The container's own store is cleared, not a second one from onDisk(), so that the running
  // program sees the emptied preferences too.
  auto store = runUntilComplete(firstResult(*container, preferencesStoreProvider));
  runUntilComplete(store->clear());
  // The notifier has already loaded the old values, and clearing the store does not go through it.
  // Invalidating makes it load again from the empty store.
  container->invalidate(syncSettingsProvider);

  EXPECT_EQ(loaded(), SyncSettings{});
  const std::string after = runUntilComplete(settings()->getOrCreateDeviceId());
  EXPECT_NE(after, before);
}

TEST_F(SyncSettingsTest, AStoreThatCannotOpenIsTheValueAndEveryOperationsError) {
  // An output stream does not create missing folders, so without this line the broken file would
  // never be written and the store would open normally.
  std::filesystem::create_directories(preferencesFolder);
  std::ofstream(preferencesFolder / PreferencesStore::kFileName) << "not json";
  launch();
  // The wait watches the state because loaded() throws in this case.
  testing::runUntil([&] { return !settings()->state().isLoading(); }, testing::kDefaultTimeout, "loading did not end");
  EXPECT_TRUE(settings()->state().hasError());
  EXPECT_THROW(runUntilComplete(settings()->loaded()), std::runtime_error);
  EXPECT_THROW(runUntilComplete(settings()->setClientName("x")), std::runtime_error);
  EXPECT_THROW(runUntilComplete(settings()->getOrCreateDeviceId()), std::runtime_error);
}

TEST_F(SyncSettingsTest, ModeChangesAreAuditedForTheSignedInUserOnly) {
  launch();
  // Nobody is signed in yet, so these two changes must leave the audit log empty. The three
  // entries counted at the end therefore all come from the changes made after the sign-in.
  runUntilComplete(settings()->setServerMode());
  runUntilComplete(settings()->setClientMode(kServer));
  EXPECT_TRUE(auditEntries().empty());

  runUntilComplete(database->users().insert(
      UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  runUntilComplete(settings()->setServerMode());
  runUntilComplete(settings()->setClientMode(kServer));
  runUntilComplete(settings()->clearSettings());

  std::vector<std::string> details;
  for (const AuditLog& entry : auditEntries()) {
    EXPECT_EQ(entry.action, AuditAction::settingsChange);
    EXPECT_EQ(entry.entityType, "sync_mode");
    EXPECT_EQ(entry.userId, "u-ana");
    // A missing detail becomes "?" and shows up in the comparison below instead of throwing here.
    details.push_back(entry.details.value_or("?"));
  }
  // The entries may share a timestamp, so the check does not depend on the order in which the log
  // returns them. The expected texts are listed in sorted order.
  std::sort(details.begin(), details.end());
  EXPECT_EQ(details, (std::vector<std::string>{"Configuración de sincronización limpiada",
                                               "Modo cliente: Caja principal (ws://192.168.1.20:8080/ws)",
                                               "Modo servidor"}));
}

TEST(SyncOperationModeTest, TheTruthProvidersFollowTheModeAndARepeatedModeNotifiesNobody) {
  ProviderContainer container;
  std::vector<SyncOperationMode> seen;
  // The subscription is kept in a variable so that it lasts until the end of the test. Listening
  // does not deliver the current value: otherwise the list would begin with local.
  Subscription listening = container.listen(syncModeProvider, [&](SyncOperationMode m) { seen.push_back(m); });
  auto mode = container.read(syncModeProvider.notifier());
  EXPECT_FALSE(container.read(isServerModeProvider));
  EXPECT_FALSE(container.read(isClientModeProvider));

  // Four calls lead to two notifications: local is already the mode at the start, and the second
  // server call changes nothing.
  mode->setLocalMode();
  mode->setServerMode();
  mode->setServerMode();
  EXPECT_TRUE(container.read(isServerModeProvider));
  EXPECT_FALSE(container.read(isClientModeProvider));
  mode->setClientMode();
  EXPECT_FALSE(container.read(isServerModeProvider));
  EXPECT_TRUE(container.read(isClientModeProvider));
  EXPECT_EQ(seen, (std::vector<SyncOperationMode>{SyncOperationMode::server, SyncOperationMode::client}));
}

}  // namespace
}  // namespace tarvex
