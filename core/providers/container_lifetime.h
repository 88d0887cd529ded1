// SPDX-License-Identifier: MIT
#pragma once
// A long operation of a state holder outliving its container: the
// application closing while a run was still on the database worker.
#include <memory>

#include "core/async/cancellation.h"

namespace tarvex {

// Ends the operation once the container behind `lifetime`
// (ProviderContainer::lifetime()) has gone: called after each await, before
// the operation reaches into the container, or into a state holder the
// container owned, again.
// @throw OperationCancelled
inline void throwIfClosed(const std::weak_ptr<const bool>& lifetime) {
  if (lifetime.expired()) throw OperationCancelled();
}

}  // namespace tarvex
