// SPDX-License-Identifier: MIT
#include "network/client/replica_rules.h"

namespace tarvex {

// Holds the change handling most types share and the lookup from an entity type to its rule, which
// the engine uses to pick the function for each change or row.
void applyCommonChange(DatabaseSession& session, const Operation& op, const ReplicaApply& apply,
                       const std::function<void(DatabaseSession&, const std::string&)>& remove, ReplicaRowRule row) {
  if (op.type == OperationType::delete_) {
    remove(session, op.entityId);
    return;
  }
  if (!op.data) return;
  row(session, *op.data, apply);
}

namespace replica_rules {

const std::vector<const std::vector<ReplicaRule>*>& allAreas() {
  static const std::vector<const std::vector<ReplicaRule>*> areas = {
      &saleRules(),    &orderRules(),      &userRules(),    &catalogRules(),
      &stockRules(),   &purchasingRules(), &financeRules(), &turnRules(),
  };
  return areas;
}

const ReplicaRule* find(EntityType type) {
  // A linear search in which the first match wins, so a type listed twice would have its later
  // rule ignored. The pointer stays valid because the lists are static.
  for (const auto* area : allAreas()) {
    for (const ReplicaRule& rule : *area) {
      if (rule.type == type) return &rule;
    }
  }
  return nullptr;
}

}  // namespace replica_rules
}  // namespace tarvex
