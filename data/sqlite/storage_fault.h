// SPDX-License-Identifier: MIT
#pragma once
// What a failed file operation of the database means to the user: the disk
// is full, the file (its folder, its disk) cannot be written, or the file is
// damaged. SQLite says so in several ways: SQLITE_FULL, SQLITE_READONLY, and
// SQLITE_CANTOPEN or SQLITE_IOERR whose errno is ENOSPC or EROFS; the
// opening's own file calls fail with the errno alone.
#include <exception>
#include <optional>

#include "core/l10n/refusal.h"

namespace tarvex::sqlite {

class Exception;

/// diskFull, databaseReadOnly or databaseDamaged; none for any other failure.
std::optional<RefusalKind> storageFaultOf(int code, int extendedCode, int systemErrno) noexcept;
std::optional<RefusalKind> storageFaultOf(const Exception& error) noexcept;
/// The same for any error: an sqlite::Exception, a std::system_error (a
/// std::filesystem error included), a Refusal of one of the three kinds, or
/// an AppException made of one of these.
std::optional<RefusalKind> storageFaultOf(std::exception_ptr error) noexcept;

/// SQLITE_CORRUPT or SQLITE_NOTADB: the file's content cannot be trusted.
bool isDamage(const Exception& error) noexcept;

}  // namespace tarvex::sqlite
