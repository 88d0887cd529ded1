// SPDX-License-Identifier: MIT
#include "network/server/entity_routines.h"

namespace tarvex {

// Plain-write routines, one per entity type; null where none is built yet.
EntityRoutine entityRoutineFor(EntityType type) {
  switch (type) {
    default: return nullptr;
  }
}

CustomRoutine customRoutineFor(std::string_view) { return nullptr; }

}  // namespace tarvex
