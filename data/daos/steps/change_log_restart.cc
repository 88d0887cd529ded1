// SPDX-License-Identifier: MIT
#include "data/daos/steps/change_log_restart.h"

#include "data/session/database_session.h"

namespace tarvex {

void restartChangeLog(DatabaseSession& session) {
  session.execute("DELETE FROM sync_logs");
  // The numbering goes on from its greatest number ever given, plus one.
  session.execute("UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = 'sync_logs'");
  session.noteWrites({"sync_logs"});
}

}  // namespace tarvex
