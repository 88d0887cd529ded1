// SPDX-License-Identifier: MIT
// Which failures are a full disk, a read-only database or a damaged file:
// SQLite's own codes, and the I/O and opening errors that only their errno
// tells apart from any other failure.
#include "data/sqlite/storage_fault.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/l10n/app_exception.h"
#include "data/sqlite/exception.h"

namespace tarvex::sqlite {
namespace {

// The table pairs each exception with the fault storageFaultOf must name, and the loop checks them
// in turn. The last six rows expect nullopt, so they hold the limit from the other side: a
// classifier that took every SQLITE_CANTOPEN or every I/O error for a storage fault would pass the
// first rows and fail there.
TEST(StorageFault, EachFailureOfTheFileIsNamedAndNoOtherIs) {
  using K = RefusalKind;
  struct Case {
    const char* what;
    // An exception_ptr lets one table hold SQLite, system, filesystem and app exceptions alike. It
    // may also be null, which the last row uses: no exception gives no fault.
    std::exception_ptr error;
    std::optional<RefusalKind> fault;
  };
  // SQLite keeps the primary code in the low byte of an extended one: SQLITE_IOERR_WRITE is 778,
  // and 778 & 0xFF is 10, SQLITE_IOERR. Both codes go into the exception, and errno stays 0 for
  // failures that need none.
  auto sqliteError = [](int code, int errnoValue = 0) {
    return std::make_exception_ptr(Exception("failed", code & 0xFF, code, {}, errnoValue));
  };
  // The same code appears with different errno values on purpose: SQLITE_CANTOPEN is read-only
  // with EACCES or EROFS but no fault with ENOENT.
  const std::vector<Case> cases{
      {"SQLITE_FULL", sqliteError(SQLITE_FULL, ENOSPC), K::diskFull},
      {"a write without room", sqliteError(SQLITE_IOERR_WRITE, ENOSPC), K::diskFull},
      {"over quota", sqliteError(SQLITE_IOERR_WRITE, EDQUOT), K::diskFull},
      {"SQLITE_READONLY", sqliteError(SQLITE_READONLY), K::databaseReadOnly},
      {"a read-only log's folder", sqliteError(SQLITE_READONLY_CANTINIT), K::databaseReadOnly},
      {"cannot open: no right", sqliteError(SQLITE_CANTOPEN, EACCES), K::databaseReadOnly},
      {"cannot open: read-only disk", sqliteError(SQLITE_CANTOPEN, EROFS), K::databaseReadOnly},
      {"an I/O error of a read-only disk", sqliteError(SQLITE_IOERR_WRITE, EROFS), K::databaseReadOnly},
      {"SQLITE_CORRUPT", sqliteError(SQLITE_CORRUPT), K::databaseDamaged},
      {"a damaged index", sqliteError(SQLITE_CORRUPT_INDEX), K::databaseDamaged},
      {"SQLITE_NOTADB", sqliteError(SQLITE_NOTADB), K::databaseDamaged},
      {"the opening's own file call", std::make_exception_ptr(std::system_error(EROFS, std::generic_category())),
       K::databaseReadOnly},
      {"the folder's creation",
       std::make_exception_ptr(std::filesystem::filesystem_error("mkdir", std::make_error_code(std::errc::no_space_on_device))),
       K::diskFull},
      {"on its way to the screen", std::make_exception_ptr(AppException::unknown(sqliteError(SQLITE_FULL))), K::diskFull},
      // Not the file's fault: named as they always were.
      {"a constraint", sqliteError(SQLITE_CONSTRAINT_UNIQUE), std::nullopt},
      {"busy", sqliteError(SQLITE_BUSY), std::nullopt},
      {"cannot open: no such folder", sqliteError(SQLITE_CANTOPEN, ENOENT), std::nullopt},
      {"an I/O error of a failing disk", sqliteError(SQLITE_IOERR_READ, EIO), std::nullopt},
      {"a plain error", std::make_exception_ptr(std::runtime_error("x")), std::nullopt},
      {"nothing", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storageFaultOf(c.error), c.fault) << c.what;
  }
}

}  // namespace
}  // namespace tarvex::sqlite
