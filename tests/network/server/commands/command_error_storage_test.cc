// SPDX-License-Identifier: MIT
// The server's own storage failing under a terminal's command: the terminal
// is answered with the refusal the fault is, so that its cashier reads what
// happened in their own language, not the server's SQLite text.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/l10n/refusal.h"
#include "data/sqlite/exception.h"
#include "network/server/commands/command_error.h"

namespace tarvex {
namespace {

TEST(CommandErrorOfStorage, TheServersFullReadOnlyOrDamagedFileReachesTheTerminalAsItsRefusal) {
  struct Case {
    int code;
    int systemErrno;
    RefusalKind refusal;
  };
  const Case cases[] = {{SQLITE_FULL, ENOSPC, RefusalKind::diskFull},
                        {SQLITE_IOERR_WRITE, EROFS, RefusalKind::databaseReadOnly},
                        {SQLITE_CORRUPT, 0, RefusalKind::databaseDamaged}};
  for (const Case& c : cases) {
    const auto error =
        std::make_exception_ptr(sqlite::Exception("disk I/O error", c.code & 0xFF, c.code, "INSERT ...", c.systemErrno));
    const std::optional<Json> data = commandErrorData(error);
    ASSERT_TRUE(data.has_value()) << c.code;
    EXPECT_EQ(Refusal::fromJson(data->at("refusal")).kind(), c.refusal);
    EXPECT_EQ(commandErrorText(error).find("INSERT"), std::string::npos) << "the server's SQL went to the terminal";
  }
  const auto other = std::make_exception_ptr(sqlite::Exception("constraint failed", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT));
  EXPECT_FALSE(commandErrorData(other).has_value());
}

}  // namespace
}  // namespace tarvex
