// SPDX-License-Identifier: MIT
#pragma once

#include <variant>

namespace tarvex {

/// The value of a mutation provider or an operation that only completes or
/// fails.
using MutationDone = std::monostate;

}  // namespace tarvex
