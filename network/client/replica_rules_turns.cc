// SPDX-License-Identifier: MIT
// The replica rules of working turns, settings and the audit log. A turn
// change writes only the columns whose keys it carries (the server sends a
// closing as the closing's columns alone); a setting of the device's own
// (theme, language, printers, ...) is never taken from the server.
#include <optional>
#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/settings.h"
#include "data/session/database_session.h"
#include "data/tables/audit_logs.h"
#include "data/tables/working_turns.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"
#include "network/sync/app_setting_keys.h"

namespace tarvex {
namespace {

using namespace replica_reading;

// A stored turn takes exactly the given columns; a new one is inserted and
// then needs its opening user, start time and initial cash.
void upsertWorkingTurn(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, workingTurnsTableInfo(), workingTurnValues(row, *id, serverRowReading(apply.now)),
                           "upsertWorkingTurn");
}

// A change's data and a snapshot row alike: key and value as optional text;
// a device-local key, or a row without key or value, is skipped.
void upsertSetting(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> key = optionalText(row, "key");
  const std::optional<std::string> value = optionalText(row, "value");
  if (!key || !value || isDeviceLocalSettingKey(*key)) return;
  writeSetting(session, *key, *value);
  session.noteWrites({"app_settings"});
}

// A delete's entity id is the key.
void deleteSetting(DatabaseSession& session, const std::string& key) {
  if (isDeviceLocalSettingKey(key)) return;
  removeSetting(session, key);
  session.noteWrites({"app_settings"});
}

void upsertAuditLog(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  insertCheckedOn(session, auditLogsTableInfo(), auditLogValues(row, *id, serverRowReading(apply.now)),
                  InsertMode::updateOnConflict);
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& turnRules() {
  static const std::vector<ReplicaRule> rules = {
      tableRowRule<workingTurnsTableInfo, upsertWorkingTurn>(EntityType::workingTurn),
      commonRule<deleteSetting, upsertSetting>(EntityType::appSetting),
      tableRowRule<auditLogsTableInfo, upsertAuditLog>(EntityType::auditLog),
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
