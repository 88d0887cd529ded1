// SPDX-License-Identifier: MIT
#pragma once
// The process's limit on open file descriptors. A server that many clients
// connect to needs more than the usual soft limit of 1,024: the process
// raises it to the hard limit once at start, before anything listens.
#include <cstddef>

namespace tarvex {

/// Raises the soft limit to the hard one (never lowers it); the soft limit
/// in force afterwards.
std::size_t raiseDescriptorLimit() noexcept;

/// The soft limit in force.
std::size_t descriptorLimit() noexcept;

}  // namespace tarvex
