// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// A new random version-4 UUID, 36 lower-case characters in groups of 8-4-4-4-12,
/// from the kernel's cryptographically secure source (drawn a block at a time
/// per thread; a forked child draws afresh). Never fails.
std::string generateUuid();

}  // namespace tarvex
