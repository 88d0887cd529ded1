// SPDX-License-Identifier: MIT
#pragma once
// Saving a backup file and restoring one from the settings' database rows.
// Restoring (and deleting all data) is for an administrator who has just
// typed their password again: a backup holds every user's password hash, so
// a file from elsewhere could bring in accounts that sign in here.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "network/backup/backup_import_mode.h"
#include "network/backup/backup_service.h"

namespace tarvex {

class FileChooser;
class ProviderContainer;

enum class BackupOperationState { idle, exporting, importing };

class BackupOperation : public Notifier<BackupOperationState> {
 public:
  explicit BackupOperation(ProviderContainer& container);

  /// Builds the file, asks where to save it and writes it there (replacing
  /// only a missing or empty file: the dialog has asked about any other),
  /// then audits exportData. False when the save dialog was cancelled.
  /// Failures pass to the caller; the state is idle again either way.
  Task<bool> exportBackup(std::shared_ptr<FileChooser> chooser);

  /// Checks the administrator and their password and that no terminal is
  /// connected to this device's server, asks for the file, then imports it,
  /// reloads the currency list and audits importData — unless the restored
  /// users no longer hold the signed-in one, who is then signed out instead. False when no file was
  /// chosen (the state is not touched).
  /// @throw AppException: settingsAdminOnlyAction for a user who is not an
  ///        administrator, sContrasenaIncorrecta for a wrong password,
  ///        settingsBackupClientsConnected while terminals are connected, and
  ///        the import's own (BackupService::importBackup).
  /// Over a damaged database file, replacing restores into a new file
  /// instead (restoreDamaged's way), since the damaged rows cannot be wiped.
  Task<bool> importBackup(std::shared_ptr<FileChooser> chooser, BackupImportMode mode, std::string adminPassword);

  /// The way back from a damaged database file, offered by its message
  /// while nobody can sign in to it: asks for the backup, builds a new file
  /// from it, checks it and that `administrator` signs in to it as one of
  /// its administrators, keeps the damaged file beside it under a dated name
  /// and swaps the new one in (BackupService::restoreIntoNewFile). The shop
  /// then opens as the backup left it; whoever was signed in is signed out,
  /// since its users are the backup's. False when no file was chosen.
  /// @throw AppException settingsBackupClientsConnected while terminals are
  ///        connected; Refusal invalidCredentials for a wrong or
  ///        non-administrator credential; the restore's own failures (the
  ///        file kept as it was either way).
  Task<bool> restoreDamaged(std::shared_ptr<FileChooser> chooser, BackupAdministrator administrator);

 private:
  Task<std::optional<std::filesystem::path>> chooseBackupFile(FileChooser& chooser);
  Task<void> restoreIntoNewFile(const std::filesystem::path& chosen, std::optional<BackupAdministrator> administrator);

  ProviderContainer& container_;
};

/// The signed-in user is an administrator and `password` is theirs, checked
/// by the users repository (on a client, by the server).
/// @throw AppException settingsAdminOnlyAction or sContrasenaIncorrecta.
Task<void> confirmAdministrator(ProviderContainer& container, std::string password);

/// Kept alive for the life of the app; idle at first.
extern const NotifierProvider<BackupOperation> backupOperationProvider;

/// True while the device is a client; the import dialog warns then.
extern const Provider<bool> backupIsClientModeProvider;

}  // namespace tarvex
