// SPDX-License-Identifier: MIT
#include "presentation/settings/backup_operation.h"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "data/providers/audit_service.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "network/backup/backup_file.h"
#include "network/backup/backup_service.h"
#include "network/providers/backup_provider.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "presentation/errors/database_damage.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/users/users_repository.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {
namespace {

// Writes the app's data to a file the user picks, and brings it back in one of two ways. An
// ordinary import goes through the backup service into the current database; a damaged database
// gets a new file through restoreIntoNewFile, which importBackup and restoreDamaged share.
// Restoring keeps one order: the checks, the file dialog, the work itself under a BackupBusy, then
// the currency refresh, the session check and the audit entry. A failure is thrown on to the
// caller and ends the path where it happens, so the later steps run only after the work has
// succeeded.
std::vector<FileTypeFilter> backupFileFilters() {
  return {FileTypeFilter{.name = std::string("Tarvex backup"),
                         .patterns = {std::string("*.") + kBackupFileExtension}}};
}

// The file holds every user's password hash: it is made readable by its owner
// alone from its creation on (a new file renamed over the chosen one, never a
// chmod afterwards), so a replaced file that others could read leaves no copy
// behind either. The save dialog has already asked before replacing one.
void writeBackupFile(const std::filesystem::path& file, const Bytes& bytes) {
  GError* error = nullptr;
  // CONSISTENT makes GLib write a temporary file and rename it, so a failed write leaves the
  // earlier file whole; DURABLE also syncs the data to disk before the call reports success.
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  if (!g_file_set_contents_full(file.c_str(), reinterpret_cast<const gchar*>(bytes.data()),
                                static_cast<gssize>(bytes.size()), flags, 0600, &error)) {
    // Copied first, because g_error_free also frees the message text.
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot write " + file.string() + ": " + message);
  }
}

// Reads the whole file into memory without looking at its content: an empty file gives empty
// bytes, and judging them is left to the backup service. The extra parentheses around the first
// iterator keep the line from being parsed as a function declaration.
Bytes readBackupFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + file.string());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read " + file.string());
  return bytes;
}

/// Sets the state at its start and idle at its end, however it ends.
class BackupBusy {
 public:
  // Calls the member, not the parameter, which is empty once it has been moved from.
  BackupBusy(std::function<void(BackupOperationState)> set, BackupOperationState busy) : set_(std::move(set)) {
    set_(busy);
  }
  // Runs on a normal return, a co_return and an exception alike. A destructor is noexcept by
  // default, so a setter that throws here would end the program.
  ~BackupBusy() { set_(BackupOperationState::idle); }

 private:
  std::function<void(BackupOperationState)> set_;
};

}  // namespace

// Checks the role before the password, so a user who is not an administrator is refused without
// the repository being asked; nobody signed in counts as the same refusal. The password is taken
// by value because the coroutine may outlive the caller's string.
Task<void> confirmAdministrator(ProviderContainer& container, std::string password) {
  const std::optional<UserViewModel> user = container.read(authProvider);
  const auto l10n = currentL10n();
  if (!user || user->role != UserRole::admin) throw AppException::custom(std::string(l10n->settingsAdminOnlyAction()));
  // The local shared pointer keeps the repository alive across the wait, even if its provider
  // drops it meanwhile.
  std::shared_ptr<UsersRepository> users = container.read(usersRepositoryProvider);
  auto verifying = users->verifyPassword(user->id, std::move(password));
  const bool verified = co_await std::move(verifying);
  if (!verified) throw AppException::custom(std::string(l10n->sContrasenaIncorrecta()));
}

BackupOperation::BackupOperation(ProviderContainer& container)
    : Notifier(BackupOperationState::idle), container_(container) {}

// Builds the bytes before asking for a place, so a backup that cannot be built fails without a
// dialog. The state stays exporting while the dialog is open, and a cancelled one returns before
// anything is written or audited.
Task<bool> BackupOperation::exportBackup(std::shared_ptr<FileChooser> chooser) {
  BackupBusy busy([this](BackupOperationState s) { setState(s); }, BackupOperationState::exporting);
  std::shared_ptr<BackupService> service = container_.read(backupServiceProvider);
  auto building = service->exportBackup();
  const Bytes bytes = co_await std::move(building);
  const std::string proposed = BackupService::buildFileName(DateTime::now());
  auto choosing = chooser->saveFile(SaveFileRequest{.title = std::string(currentL10n()->sGuardarArchivoBackup()),
                                                    .suggestedName = proposed,
                                                    .filters = backupFileFilters()});
  const std::optional<std::filesystem::path> target = co_await std::move(choosing);
  if (!target || target->empty()) co_return false;
  writeBackupFile(*target, bytes);
  // A path that ends in a separator has an empty filename(); the proposed name then stands in for
  // it in the audit entry.
  const std::string name = target->filename().empty() ? proposed : target->filename().string();
  auto audit = container_.read(auditServiceProvider)->log(AuditAction::exportData, "backup", name);
  co_await std::move(audit);
  co_return true;
}

// Refuses before the dialog opens, so nobody picks a file in vain. The chooser is only borrowed:
// both callers hold its shared pointer in their own frames while they await this.
Task<std::optional<std::filesystem::path>> BackupOperation::chooseBackupFile(FileChooser& chooser) {
  // Terminals connected meanwhile would keep serving what the import replaces.
  if (!container_.read(syncServerProvider.notifier())->currentClients().empty()) {
    throw AppException::custom(std::string(currentL10n()->settingsBackupClientsConnected()));
  }
  auto choosing = chooser.openFile(OpenFileRequest{.title = std::string(currentL10n()->sSeleccionarArchivoBackup()),
                                                   .filters = backupFileFilters()});
  std::optional<std::filesystem::path> chosen = co_await std::move(choosing);
  // An empty path becomes no path, so callers have a single case to test for a cancelled dialog.
  if (chosen && chosen->empty()) chosen.reset();
  co_return chosen;
}

// Confirms the administrator first, so a wrong password throws before the connected terminals are
// looked at or a dialog appears.
Task<bool> BackupOperation::importBackup(std::shared_ptr<FileChooser> chooser, BackupImportMode mode,
                                         std::string adminPassword) {
  auto confirming = confirmAdministrator(container_, std::move(adminPassword));
  co_await std::move(confirming);
  auto choosing = chooseBackupFile(*chooser);
  const std::optional<std::filesystem::path> chosen = co_await std::move(choosing);
  if (!chosen) co_return false;
  // Taken only for a replace over a damaged file; any other mode goes on to the ordinary import.
  // No credentials are passed on, since the signed-in administrator was confirmed above. It comes
  // before the BackupBusy below because restoreIntoNewFile sets the state itself.
  if (mode == BackupImportMode::replace && container_.read(databaseProvider)->isDamaged()) {
    auto restoring = restoreIntoNewFile(*chosen, std::nullopt);
    co_await std::move(restoring);
    co_return true;
  }

  // Built only once a file is chosen, so the state stays idle during the password check and the
  // dialog. The file is read under it, so an unreadable one also brings the state back to idle.
  BackupBusy busy([this](BackupOperationState s) { setState(s); }, BackupOperationState::importing);
  std::shared_ptr<BackupService> service = container_.read(backupServiceProvider);
  auto importing = service->importBackup(readBackupFile(*chosen), mode);
  co_await std::move(importing);
  container_.invalidate(currenciesStreamProvider);
  // A replaced user table may no longer hold whoever restored it.
  const std::optional<UserViewModel> restorer = container_.read(authProvider);
  // Looks the user up again by id in the imported data. If the id is gone, the session ends and
  // the import still counts as done, but without an audit entry; if nobody is signed in any more,
  // the lookup is skipped and the entry is written.
  if (restorer) {
    auto finding = container_.read(usersRepositoryProvider)->getById(restorer->id);
    const std::optional<User> stillThere = co_await std::move(finding);
    if (!stillThere) {
      auto signingOut = container_.read(signInProvider.notifier())->logout();
      co_await std::move(signingOut);
      co_return true;
    }
  }
  auto audit = container_.read(auditServiceProvider)
                   ->log(AuditAction::importData, "backup", chosen->filename().string());
  co_await std::move(audit);
  co_return true;
}

// Does not call confirmAdministrator: the given credentials travel with the restore instead. The
// state stays idle until restoreIntoNewFile starts.
Task<bool> BackupOperation::restoreDamaged(std::shared_ptr<FileChooser> chooser, BackupAdministrator administrator) {
  auto choosing = chooseBackupFile(*chooser);
  const std::optional<std::filesystem::path> chosen = co_await std::move(choosing);
  if (!chosen) co_return false;
  auto restoring = restoreIntoNewFile(*chosen, std::move(administrator));
  co_await std::move(restoring);
  co_return true;
}

// The path is a reference into the calling coroutine's frame, so the caller must await this task
// to its end, as both callers do.
Task<void> BackupOperation::restoreIntoNewFile(const std::filesystem::path& chosen,
                                               std::optional<BackupAdministrator> administrator) {
  BackupBusy busy([this](BackupOperationState s) { setState(s); }, BackupOperationState::importing);
  std::shared_ptr<BackupService> service = container_.read(backupServiceProvider);
  auto restoring = service->restoreIntoNewFile(readBackupFile(chosen), std::move(administrator));
  co_await std::move(restoring);
  // Reached only when the restore did not throw; after a failure the damage notice, the currency
  // list and the session are left untouched.
  container_.read(databaseDamageProvider.notifier())->refresh();
  container_.invalidate(currenciesStreamProvider);
  // The users are the backup's now: whoever signs in is checked against them.
  if (container_.read(authProvider)) {
    auto signingOut = container_.read(signInProvider.notifier())->logout();
    co_await std::move(signingOut);
  }
  auto audit = container_.read(auditServiceProvider)->log(AuditAction::importData, "backup", chosen.filename().string());
  co_await std::move(audit);
}

const NotifierProvider<BackupOperation> backupOperationProvider(
    [](Ref& ref) { return std::make_shared<BackupOperation>(ref.container()); }, {.name = "backupOperationProvider"});

// Watched, not read once, so a change of mode reaches whoever listens to this provider.
const Provider<bool> backupIsClientModeProvider([](Ref& ref) { return ref.watch(isClientModeProvider); },
                                               {.autoDispose = true, .name = "backupIsClientModeProvider"});

}  // namespace tarvex
