// SPDX-License-Identifier: MIT
#include "repositories/support/recording_sync_interceptor.h"

#include <stdexcept>

#include "data/enums/enum_support.h"

namespace tarvex::testing {
namespace {

// Turns each stored change into a recorded call, so tests can compare names such as "create
// supplier" and look into the JSON arguments. Absent optional texts become JSON null.
Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

std::vector<std::string> RecordingSyncInterceptor::methods() const {
  std::vector<std::string> names;
  for (const Call& call : calls) names.push_back(call.method);
  return names;
}

void RecordingSyncInterceptor::recordInside(DatabaseSession&, const StoredChanges& changes) {
  for (const StoredChange& change : changes) {
    Json audit = nullptr;
    // Without an audit entry the value stays null; oldValues and newValues appear as keys only
    // when the entry has them.
    if (change.audit) {
      audit = {{"action", std::string(enumName(change.audit->action))},
               {"details", optionalText(change.audit->details)},
               {"reason", optionalText(change.audit->reason)}};
      if (change.audit->oldValues) audit["oldValues"] = *change.audit->oldValues;
      if (change.audit->newValues) audit["newValues"] = *change.audit->newValues;
    }
    calls.push_back({std::string(nameOf(change.kind)) + " " + change.entityType,
                     {{"id", change.entityId},
                      {"row", change.row ? *change.row : Json(nullptr)},
                      {"audit", audit},
                      {"reason", optionalText(change.commandReason)}}});
  }
  // The check comes after the loop, so the calls of a write that is then rolled back remain
  // recorded. An empty change list leaves failNext armed for a later write.
  if (failNext && !changes.empty()) {
    failNext = false;
    throw std::runtime_error("hand-over failed");
  }
}

}  // namespace tarvex::testing
