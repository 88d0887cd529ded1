// SPDX-License-Identifier: MIT
#include "network/providers/replica_change_events.h"

namespace tarvex {

// Gives publishers and listeners the same object; it watches nothing, so session changes leave
// subscriptions alone.
const Provider<std::shared_ptr<ReplicaChangeEvents>> replicaChangeEventsProvider(
    [](Ref&) { return std::make_shared<ReplicaChangeEvents>(); }, {.name = "replicaChangeEventsProvider"});

}  // namespace tarvex
