// SPDX-License-Identifier: MIT
#include "data/sqlite/taken_code.h"

#include <sqlite3.h>

#include "core/l10n/refusal.h"
#include "data/sqlite/exception.h"

namespace tarvex {

void rethrowTakenCode(std::exception_ptr error, std::string_view table, const std::optional<std::string>& code) {
  try {
    std::rethrow_exception(error);
  } catch (const sqlite::Exception& failure) {
    // SQLite names the rule it broke: "UNIQUE constraint failed: products.code".
    const std::string column = std::string(table) + ".code";
    if (failure.extendedCode() != SQLITE_CONSTRAINT_UNIQUE || !code ||
        failure.message().find(column) == std::string::npos)
      throw;
    throw Refusal(RefusalKind::codeTaken, {*code});
  }
}

}  // namespace tarvex
