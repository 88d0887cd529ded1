// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex::testing {

/// An interceptor that records, in order, each change a write stored, as a
/// call "<kind> <entityType>" ("create currency") with {"id", "row", "audit":
/// {"action", "details", "reason"[, "oldValues", "newValues"]}, "reason"} (the
/// row's wire form, null for a delete; the command's reason). `failNext`
/// makes the next write that stored something fail after recording it, which
/// rolls that write back.
class RecordingSyncInterceptor final : public SyncInterceptor {
 public:
  struct Call {
    std::string method;
    Json args;
  };

  using SyncInterceptor::SyncInterceptor;

  std::vector<Call> calls;
  bool failNext = false;

  /// The recorded calls' names, in order.
  std::vector<std::string> methods() const;
  void clear() { calls.clear(); }

 protected:
  void recordInside(DatabaseSession& session, const StoredChanges& changes) override;
};

}  // namespace tarvex::testing
