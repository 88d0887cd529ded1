// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// A new random version-4 UUID, 36 lower-case characters in groups of 8-4-4-4-12,
/// from the kernel's cryptographically secure source (drawn a block at a time
/// per thread; a forked child draws afresh). Never fails.
std::string generateUuid();

/// The name-based version-5 UUID (SHA-1, RFC 4122 section 4.3) of `name` in
/// the namespace `namespaceUuid` (36-character text form), in the same text
/// form: the same pair gives the same UUID everywhere.
/// @throw std::invalid_argument when the namespace is not a UUID text
std::string nameBasedUuid(const std::string& namespaceUuid, const std::string& name);

}  // namespace tarvex
