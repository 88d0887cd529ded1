// SPDX-License-Identifier: MIT
#include "network/backup/backup_service.h"

#include <ctime>
#include <exception>
#include <map>
#include <system_error>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/refusal.h"
#include "core/l10n/best_effort.h"
#include "core/platform/package_info.h"
#include "core/utils/app_logger.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/database/maintenance/quick_check.h"
#include "data/sqlite/exception.h"
#include "network/backup/backup_avatars.h"
#include "network/backup/backup_file.h"
#include "network/client/remote_image_service.h"
#include "network/client/replica_engine.h"
#include "network/server/commands/database_operations.h"

namespace tarvex {
namespace {

// Exports the shop's database and pictures into backup bytes and brings such bytes back, either
// into the open database or into a new file that replaces a damaged one. Encoding, decoding and
// the integrity check run on the codec_ worker, while the coroutines here await them in sequence.
// Both ways back share decode(), apply the tables first and finish with restorePictures(), because
// picture paths are written onto user rows that must already exist. Failures before the tables are
// in place reach the caller; later picture and cache problems are mostly just logged.
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// "YYYYMMDD-HHMMSS" of the local time.
std::string fileStamp(std::int64_t microseconds) {
  // Whole seconds are enough for the stamp: 1700000000000000 microseconds become 1700000000
  // seconds, which reads "20231114-221320" where local time is UTC.
  const std::time_t seconds = static_cast<std::time_t>(microseconds / 1'000'000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return std::to_string(local.tm_year + 1900) + twoDigits(local.tm_mon + 1) + twoDigits(local.tm_mday) + "-" +
         twoDigits(local.tm_hour) + twoDigits(local.tm_min) + twoDigits(local.tm_sec);
}

}  // namespace

BackupService::BackupService(std::shared_ptr<AppDatabase> database, BackupServiceOptions options)
    : database_(std::move(database)), options_(std::move(options)) {
  // The option's default already is the system clock; this covers a caller that passes an explicit
  // null, as the clock is used unchecked everywhere below.
  if (!options_.clock) options_.clock = systemClock();
}

BackupService::~BackupService() = default;

// The name goes down to the minute only, so two calls within the same minute give the same name.
// The fields of tm need shifting: years count from 1900 and months from 0.
std::string BackupService::buildFileName(const DateTime& at) {
  const std::time_t seconds = static_cast<std::time_t>(at.secondsSinceEpoch());
  std::tm local{};
  localtime_r(&seconds, &local);
  return "tarvex_backup_" + std::to_string(local.tm_year + 1900) + twoDigits(local.tm_mon + 1) +
         twoDigits(local.tm_mday) + "_" + twoDigits(local.tm_hour) + twoDigits(local.tm_min) + "." +
         kBackupFileExtension;
}

std::string BackupService::appVersion() const {
  try {
    // An unset function falls back to the package's version. An export never fails for want of a
    // version, since both an exception and an empty text end as "unknown".
    std::string version = options_.appVersion ? options_.appVersion() : packageInfo().version;
    return version.empty() ? "unknown" : version;
  } catch (const std::exception&) {
    return "unknown";
  }
}

Task<Bytes> BackupService::exportBackup() {
  auto reading = database_->runInTransaction(
      {}, [](DatabaseSession& session) { return database_operations::getBackupSnapshot(session); });
  Json tables = co_await std::move(reading);
  const std::string version = appVersion();
  const std::string exportedAt = DateTime::fromMicroseconds(options_.clock->nowMicroseconds()).toIso8601();
  // With create off, an export does not bring an avatars folder into being.
  Json avatars = backup_avatars::collect(backup_avatars::folder(options_.applicationSupport, /*create=*/false));
  // The snapshot and pictures are moved into the job instead of copied, and the lambda is mutable
  // so that it can move the tables on into encode().
  auto encoding = codec_.run([tables = std::move(tables), avatars = std::move(avatars), version, exportedAt]() mutable {
    return backup_file::encode(std::move(tables), avatars, version, exportedAt);
  });
  co_return co_await std::move(encoding);
}

Task<Json> BackupService::decode(Bytes bytes) {
  auto decoding = codec_.run([bytes = std::move(bytes)]() mutable {
    Json backup = backup_file::read(bytes);
    // Swapping with an empty value frees the file's memory as soon as it is parsed; clear() could
    // keep the capacity allocated.
    Bytes().swap(bytes);
    return backup;
  });
  // Logs a refused file and passes the same exception on, so callers can still tell it apart.
  // Other failures are not logged here.
  try {
    co_return co_await std::move(decoding);
  } catch (const BackupFileRefused& e) {
    AppLogger::warning(std::string("Backup: archivo rechazado: ") + e.what());
    throw;
  }
}

Task<void> BackupService::importBackup(Bytes bytes, BackupImportMode mode) {
  auto decoding = decode(std::move(bytes));
  Json backup = co_await std::move(decoding);

  // Only the tables leave the object; the avatars stay in it for restorePictures() at the end.
  Json tables = std::move(backup["tables"]);
  ClientDatabaseOperations operations(database_, options_.clock);
  if (mode == BackupImportMode::merge) {
    // Just database errors become the merge refusal, and it is thrown once the handler has ended.
    // Anything else leaves the merge unchanged, and the replace branch translates nothing.
    bool conflict = false;
    try {
      auto merging = operations.mergeBackup(std::move(tables));
      co_await std::move(merging);
    } catch (const sqlite::Exception& e) {
      AppLogger::warning(std::string("Backup: merge abortado por conflicto con datos locales: ") + e.what());
      conflict = true;
    }
    if (conflict) throw Refusal(RefusalKind::backupMergeConflict);
  } else {
    auto replacing = operations.applyBackup(std::move(tables));
    co_await std::move(replacing);
  }
  // Reached only after the tables were applied, since each failure above leaves by exception.
  auto pictures = restorePictures(backup);
  co_await std::move(pictures);
}

Task<void> BackupService::checkAdministrator(AppDatabase& restored, BackupAdministrator administrator) {
  // Guessing at this window is slowed down as at the server's sign-in: the
  // wait comes before the check, so a guess is never answered sooner.
  static const std::string kThisWindow = "this device";
  // Attempts are counted under the name as typed, and the throttle is a member, so failures carry
  // over from one restore to the next on the same service.
  const Clock::Duration wait = signInThrottle_.delayFor(0, kThisWindow, administrator.name, options_.clock->now());
  if (wait > Clock::Duration::zero()) {
    auto waiting = options_.clock->delay(wait);
    co_await std::move(waiting);
  }
  // The password is moved away, but the name is kept because the throttle needs it again
  // afterwards.
  auto signingIn = restored.usersDao().login(administrator.name, std::move(administrator.password));
  const std::optional<User> user = co_await std::move(signingIn);
  if (!user) {
    signInThrottle_.recordFailure(kThisWindow, administrator.name, options_.clock->now());
    throw Refusal(RefusalKind::invalidCredentials);
  }
  signInThrottle_.recordSuccess(kThisWindow, administrator.name);
  // A valid user who is no administrator gets the same refusal as a wrong password.
  if (user->role != UserRole::admin) throw Refusal(RefusalKind::invalidCredentials);
}

// Builds and checks the new shop completely before database_ is asked to swap files. Until then
// database_ serves only for its path, which is why a failure can be undone by deleting the new
// file alone.
Task<std::filesystem::path> BackupService::restoreIntoNewFile(Bytes bytes,
                                                              std::optional<BackupAdministrator> administrator) {
  namespace fs = std::filesystem;
  auto decoding = decode(std::move(bytes));
  Json backup = co_await std::move(decoding);

  const fs::path present(database_->path());
  const fs::path fresh = present.string() + ".restoring";
  // SQLite may keep "-wal" and "-shm" files beside the database, so all three names go. The
  // error_code form keeps the removal from throwing and hiding the failure that led to it.
  auto removeFresh = [fresh] {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fresh.string() + suffix, ignored);
  };
  removeFresh();  // what a restore cut short left
  std::exception_ptr failure;
  try {
    // A new shop (created and kept up by the usual opening) with the backup's rows.
    auto restored = std::make_shared<AppDatabase>(
        AppDatabase::Options{.path = fresh.string(), .hooks = nullptr, .setTemporaryDirectory = false});
    // Held instead of handled at once: the new database must be closed on failure as well, and C++
    // does not allow co_await inside a catch handler.
    std::exception_ptr applying;
    try {
      ClientDatabaseOperations operations(restored, options_.clock);
      auto replacing = operations.applyBackup(std::move(backup["tables"]));
      co_await std::move(replacing);
      // The backup's users are the ones the shop opens with; the damaged file's cannot be trusted.
      if (administrator) {
        auto checking = checkAdministrator(*restored, std::move(*administrator));
        co_await std::move(checking);
      }
    } catch (...) {
      applying = std::current_exception();
    }
    // Closing comes before the integrity check, the removal and the swap, which all work on the
    // file by its path.
    auto closing = restored->close();
    co_await std::move(closing);
    if (applying) std::rethrow_exception(applying);
    // Whole, every page and index, before it replaces anything.
    auto checking = codec_.run([fresh] { return integrityProblem(fresh.string()); });
    const std::optional<std::string> problem = co_await std::move(checking);
    if (problem) throw std::runtime_error("the restored file does not check: " + *problem);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    removeFresh();
    std::rethrow_exception(failure);
  }

  // A file "shop.db" is kept as "shop.damaged-20231114-221320.db" in the same folder.
  const fs::path kept = present.parent_path() /
                        (present.stem().string() + ".damaged-" + fileStamp(options_.clock->nowMicroseconds()) +
                         present.extension().string());
  auto swapping = database_->replaceFile(fresh.string(), kept.string());
  co_await std::move(swapping);
  AppLogger::warning("Backup: restored into a new file; the damaged one is kept as " + kept.string());
  // Follows the swap because the avatar paths are written through database_.
  auto pictures = restorePictures(backup);
  co_await std::move(pictures);
  co_return kept;
}

// The backup is taken by reference across suspensions, so the caller must keep it alive until the
// task has finished; both callers await it with a local.
Task<void> BackupService::restorePictures(const Json& backup) {
  // The data is committed: what follows only logs its failures.
  const auto avatars = backup.find("avatars");
  // Without pictures in the backup, or without a folder for them, the rewriting is skipped but the
  // image cache is still cleared.
  if (avatars != backup.end() && avatars->is_object() && !avatars->empty()) {
    if (const auto folder = backup_avatars::folder(options_.applicationSupport, /*create=*/true)) {
      auto rewriting = rewriteAvatarPaths(backup_avatars::restore(*folder, *avatars));
      co_await std::move(rewriting);
    }
  }
  clearImageCache();
}

Task<void> BackupService::rewriteAvatarPaths(std::map<std::string, std::string> pairs) {
  if (pairs.empty()) co_return;
  // A user row names its picture by bare file name inside the avatars folder;
  // a user without a picture keeps none.
  auto job = database_->runInTransaction({"users"}, [pairs = std::move(pairs)](DatabaseSession& session) {
    for (const UserWithModules& entry : UsersDao::getUsersWithModulesOn(session)) {
      const User& user = entry.user;
      if (!user.avatarPath || user.avatarPath->empty()) continue;
      const auto restored = pairs.find(user.id);
      // Users whose picture was not restored, or whose row already holds the restored name, are
      // left alone, which saves needless updates.
      if (restored == pairs.end() || restored->second == *user.avatarPath) continue;
      UsersDao::updateAvatarPathOn(session, user.id, restored->second);
    }
  });
  try {
    // Cancellation is the one failure passed on by name; its handler stands first so that the
    // general one cannot swallow it.
    co_await std::move(job);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    logBestEffortFailure("Backup: avatar_path no reescrito (fail-open)", LogLevel::warning);
  }
}

void BackupService::clearImageCache() const {
  if (!options_.applicationSupport) return;
  const std::filesystem::path cache = *options_.applicationSupport / RemoteImageService::kCacheFolderName;
  std::error_code error;
  // A missing folder, or one whose existence cannot be determined, ends quietly; only a failed
  // removal is logged.
  if (!std::filesystem::exists(cache, error)) return;
  std::filesystem::remove_all(cache, error);
  if (error) AppLogger::warning("Backup: image_cache no limpiado (fail-open): " + error.message());
}

}  // namespace tarvex
