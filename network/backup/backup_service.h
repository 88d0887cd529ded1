// SPDX-License-Identifier: MIT
#pragma once
// Writes this device's business data into one backup file and reads such a
// file back, replacing the data or merging into it. Works on the device's own
// database only (a client's replica on a client); nothing is sent anywhere.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "core/async/worker.h"
#include "data/types/bytes.h"
#include "core/values/value_type.h"
#include "data/types/date_time.h"
#include "network/backup/backup_import_mode.h"
#include "network/server/transport/sign_in_throttle.h"

namespace tarvex {

class AppDatabase;

struct BackupServiceOptions {
  /// The per-user application-support folder: its "avatars" are read and
  /// written, its "image_cache" deleted after an import. None: no pictures.
  std::optional<std::filesystem::path> applicationSupport{};
  /// The program's version for "appVersion"; empty or throwing: "unknown".
  std::function<std::string()> appVersion{};
  /// "exportedAt" and the apply time of an import.
  std::shared_ptr<Clock> clock = systemClock();
};

/// Who restores a damaged file when nobody is signed in to it: the name and
/// password an administrator of the backup signs in with.
struct BackupAdministrator {
  std::string name;
  std::string password;
};

class BackupService {
 public:
  BackupService(std::shared_ptr<AppDatabase> database, BackupServiceOptions options);
  ~BackupService();

  /// "tarvex_backup_YYYYMMDD_HHMM.tarvexbackup" for the local time of `at`.
  static std::string buildFileName(const DateTime& at);

  /// The bytes of a complete backup file: the database snapshot (read in one
  /// transaction) without the device-local settings, and the users' pictures.
  /// Writes nothing. Encoded off the main thread.
  Task<Bytes> exportBackup();

  /// Decodes and checks the whole file off the main thread, then applies its
  /// tables in one transaction, then restores the pictures and clears the
  /// image cache (their failures are logged, never undo the import).
  /// @throw BackupFileRefused for a refused file (nothing written), Refusal
  ///        backupMergeConflict for a database error while merging (rolled
  ///        back); any other failure passes unchanged (rolled back).
  Task<void> importBackup(Bytes bytes, BackupImportMode mode);

  /// The way back for a damaged file, whose own rows can be neither wiped
  /// nor replaced: the backup's tables go into a new file beside it, which
  /// is checked whole; the present file is then kept beside it as
  /// "<name>.damaged-YYYYMMDD-HHMMSS<extension>" and the new one takes its
  /// place (AppDatabase::replaceFile), then the pictures are restored.
  /// With `administrator`, the new file must sign them in as one of its
  /// administrators before it replaces anything (failed attempts slowed down
  /// as at a sign-in); without, the caller has checked who restores.
  /// Returns the kept file's path.
  /// @throw BackupFileRefused for a refused file, Refusal invalidCredentials
  ///        for a wrong or non-administrator credential; any failure before
  ///        the swap leaves the database and its file as they were and the
  ///        new file removed.
  Task<std::filesystem::path> restoreIntoNewFile(Bytes bytes,
                                                 std::optional<BackupAdministrator> administrator = std::nullopt);

 private:
  std::string appVersion() const;
  Task<Json> decode(Bytes bytes);
  /// After the tables are committed: the pictures and the image cache, whose
  /// failures are logged only.
  Task<void> restorePictures(const Json& backup);
  /// user id → restored picture file name.
  Task<void> rewriteAvatarPaths(std::map<std::string, std::string> pairs);
  void clearImageCache() const;
  /// @throw Refusal invalidCredentials unless `administrator` signs in to
  ///        `restored` as an administrator.
  Task<void> checkAdministrator(AppDatabase& restored, BackupAdministrator administrator);

  std::shared_ptr<AppDatabase> database_;
  BackupServiceOptions options_;
  Worker codec_{"backup"};
  SignInThrottle signInThrottle_;
};

}  // namespace tarvex
