// SPDX-License-Identifier: MIT
#include "data/sqlite/storage_fault.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

#include "core/l10n/app_exception.h"
#include "data/sqlite/exception.h"

namespace tarvex::sqlite {
namespace {

// Sorts errors into storage faults: disk full, database not writable, database damaged. SQLite's
// primary code decides where it is clear enough, and the operating system's errno decides for
// failed opens, I/O and permissions. The exception_ptr overload rethrows the error to learn its
// type and follows wrapped errors inward; whatever fits no fault gives nullopt.
std::optional<RefusalKind> faultOfErrno(int systemErrno) noexcept {
  switch (systemErrno) {
    case ENOSPC:
    case EDQUOT:
      return RefusalKind::diskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return RefusalKind::databaseReadOnly;
    default:
      return std::nullopt;
  }
}

bool isStorageFault(RefusalKind kind) noexcept {
  return kind == RefusalKind::diskFull || kind == RefusalKind::databaseReadOnly ||
         kind == RefusalKind::databaseDamaged;
}

}  // namespace

std::optional<RefusalKind> storageFaultOf(int code, int /*extendedCode*/, int systemErrno) noexcept {
  // Masking lets extended codes in too: 778 becomes 10, SQLITE_IOERR, which with ENOSPC means
  // diskFull and with errno 0 means no known fault.
  switch (code & 0xFF) {
    case SQLITE_FULL: return RefusalKind::diskFull;
    case SQLITE_READONLY: return RefusalKind::databaseReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return RefusalKind::databaseDamaged;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM: return faultOfErrno(systemErrno);
    default: return std::nullopt;
  }
}

std::optional<RefusalKind> storageFaultOf(const Exception& error) noexcept {
  return storageFaultOf(error.code(), error.extendedCode(), error.systemErrno());
}

std::optional<RefusalKind> storageFaultOf(std::exception_ptr error) noexcept {
  // Rethrowing a null exception_ptr is undefined, so it is answered first.
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return storageFaultOf(e);
  } catch (const Refusal& refusal) {
    if (isStorageFault(refusal.kind())) return refusal.kind();
  } catch (const AppException& shown) {
    // An error on its way to the screen, wrapped as it is.
    if (shown.refusal() != nullptr && isStorageFault(shown.refusal()->kind())) return shown.refusal()->kind();
    // Recursion looks through any depth of wrapping to the error inside.
    if (shown.wrappedError()) return storageFaultOf(shown.wrappedError());
  } catch (const std::system_error& e) {
    // Only these two categories are read as errno values; the same number in another category
    // means something else.
    if (e.code().category() == std::generic_category() || e.code().category() == std::system_category()) {
      return faultOfErrno(e.code().value());
    }
  } catch (...) {
  }
  return std::nullopt;
}

// Exceptions built from a connection hold the masked code, so 267 arrives as 11, SQLITE_CORRUPT.
bool isDamage(const Exception& error) noexcept {
  return error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB;
}

}  // namespace tarvex::sqlite
