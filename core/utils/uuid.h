// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace tarvex {

/// A new random version-4 UUID, 36 lower-case characters in groups of
/// 8-4-4-4-12: 122 bits from the kernel's cryptographically secure source
/// (drawn a block at a time per thread; a forked child draws afresh), the
/// version nibble 4 and the variant bits 10. Never fails.
std::string generateUuid();

/// What a person tells an id apart by, at most `characters` of it: its start.
/// Ids stored by the builds that made time-ordered (version-7) UUIDs start
/// with the time they were made, alike for every id of a minute: of those,
/// the random end.
std::string shortIdText(const std::string& id, std::size_t characters = 8);

/// The name-based version-5 UUID (SHA-1, RFC 4122 section 4.3) of `name` in
/// the namespace `namespaceUuid` (36-character text form), in the same text
/// form: the same pair gives the same UUID everywhere.
/// @throw std::invalid_argument when the namespace is not a UUID text
std::string nameBasedUuid(const std::string& namespaceUuid, const std::string& name);

}  // namespace tarvex
