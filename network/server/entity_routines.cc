// SPDX-License-Identifier: MIT
#include "network/server/entity_routines.h"

namespace tarvex {

// The routines, each in the file of its area.
namespace entity_routines {
void customer(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal);  // _people
void supplier(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal);  // _people
void expense(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal);   // _expenses
}  // namespace entity_routines

// Plain-write routines, one per entity type; null where none is built yet.
EntityRoutine entityRoutineFor(EntityType type) {
  switch (type) {
    case EntityType::customer: return entity_routines::customer;
    case EntityType::supplier: return entity_routines::supplier;
    case EntityType::expense: return entity_routines::expense;
    default: return nullptr;
  }
}

CustomRoutine customRoutineFor(std::string_view) { return nullptr; }

}  // namespace tarvex
