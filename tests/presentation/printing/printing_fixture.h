// SPDX-License-Identifier: MIT
#pragma once
// A signed-in device on its own database file whose desktop is the test's:
// a save dialog that answers as scripted, a file sharer that records, a
// manual clock for the file names and the printing plug-in answered by the
// test (through the real plug-in channel).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/file_sharer.h"
#include "core/printing/plugin_print_service.h"
#include "core/printing/print_service.h"
#include "core/printing/printing_provider.h"
#include "core/providers/provider_container.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "support/fake_plugin_host.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

// Lets export and printing code run without a desktop by replacing its services in the provider
// container. The dialog and the sharer answer with tasks that are already complete, so no test
// waits for a person. Tests hold the same objects as the container: they set an answer or a
// failure before the call and read the recorded requests and files after it.
class ScriptedSaveDialog : public FileChooser {
 public:
  std::optional<std::filesystem::path> answer;  // none: the user cancels
  std::vector<SaveFileRequest> requests;
  // Answers as a cancelled dialog and records nothing; only saving is scripted.
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) override {
    // Recorded before the answer, so a cancelled save still shows what was asked.
    requests.push_back(std::move(request));
    return readyTask(answer);
  }
};

class RecordingFileSharer : public FileSharer {
 public:
  std::vector<std::filesystem::path> shared;
  bool fails = false;
  Task<void> shareFile(std::filesystem::path file) override {
    // The path is noted even when the call then fails, so a test can tell a failed attempt from
    // none.
    shared.push_back(file);
    if (fails) return failedTask<void>(std::make_exception_ptr(std::runtime_error("no file manager")));
    return readyTask();
  }
};

// Member order matters: the database path needs the folder, and the constructor body builds the
// container from members that are already initialised.
class PrintingFixture {
 public:
  PrintingFixture() {
    setDefaultLocaleName("es");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(dialog)),
        fileSharerProvider.overrideWithValue(std::shared_ptr<FileSharer>(sharer)),
        exportClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        printServiceProvider.overrideWithValue(pluginPrintService(printingPlugin.host()))});
    // The user is stored as well as signed in, both under "u1", the id by which auditEntries()
    // later looks up the log.
    runUntilComplete(database->usersDao().createUser(
        UsersCompanion{.id = "u1", .name = "Ana", .password = std::string("secret"), .role = UserRole::admin}, {}));
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u1", .name = "Ana", .role = UserRole::admin});
  }
  // The container goes first because its providers use the database, which is then closed while
  // its folder still exists; the folder, declared first, is destroyed last.
  ~PrintingFixture() {
    container.reset();
    runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  std::vector<AuditLog> auditEntries() { return runUntilComplete(database->auditLogsDao().getLogsByUser("u1", 10)); }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::shared_ptr<ScriptedSaveDialog> dialog = std::make_shared<ScriptedSaveDialog>();
  std::shared_ptr<RecordingFileSharer> sharer = std::make_shared<RecordingFileSharer>();
  // 2023-11-14 22:13:20.123 UTC.
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(Clock::TimePoint(std::chrono::milliseconds(1700000000123)));
  /// What the printing plug-in answers; by default it can do nothing.
  std::function<FakePluginHost::Reply(const FakePluginHost::Call&)> printing = [](const FakePluginHost::Call&) {
    return FakePluginHost::Reply::error("unavailable");
  };
  // The lambda looks up `printing` at each call, so a test can replace the answers at any time,
  // even between two jobs. It captures `this`, so the fixture must stay where it was built.
  FakePluginHost printingPlugin{[this](const FakePluginHost::Call& call) { return printing(call); }};
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace tarvex::testing
