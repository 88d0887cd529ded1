// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// What the write of a row whose code another row of its table already has
/// raises. A user's own write is refused as a taken code; rows copied in from
/// elsewhere (a server's changes, a backup) keep SQLite's UNIQUE failure,
/// which their caller reads as a conflict of its own.
enum class CodeClash { refuse, keepSqliteError };

/// @brief The write of a row with `code` into `table` failed with `error`:
/// rethrows it as the refusal of a taken code (RefusalKind::codeTaken) when
/// it is that table's UNIQUE rule on its code column, else as it came.
[[noreturn]] void rethrowTakenCode(std::exception_ptr error, std::string_view table,
                                   const std::optional<std::string>& code);

}  // namespace tarvex
