// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

class DatabaseSession;

/// Empties the change log and skips one sequence number, for data that changed
/// outside it: a terminal's cursor then lies beyond the empty log or before a
/// gap, so its next resynchronisation is a full snapshot, never a delta that
/// would miss the change. Notes "sync_logs".
void restartChangeLog(DatabaseSession& session);

}  // namespace tarvex
