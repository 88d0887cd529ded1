// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace tarvex {

class Clock;

/// A new time-ordered version-7 UUID, 36 lower-case characters in groups of
/// 8-4-4-4-12: the first 48 bits are the milliseconds since the epoch of
/// `clock`'s now() (the system clock's without one), the other 74 free bits
/// come from the kernel's cryptographically secure source (drawn a block at a
/// time per thread; a forked child draws afresh). Ids made in a later
/// millisecond sort after earlier ones, so new rows go in at the right edge
/// of the id indexes. Random ids split pages anywhere in them, between
/// neighbours of scattered page numbers that SQLite renumbers through a
/// temporary one past the file's end; each commit after such a split walks
/// the whole page cache, so a checkout slowed down with the shop's history.
/// Never fails.
std::string generateUuid();
std::string generateUuid(const Clock& clock);

/// What a person tells an id apart by, at most `characters` of it: the end of
/// a time-ordered (version-7) UUID, whose start is the time it was made and
/// the same for every id of a minute; the start of any other id, so that ids
/// made before keep the short form they were shown with.
std::string shortIdText(const std::string& id, std::size_t characters = 8);

/// The name-based version-5 UUID (SHA-1, RFC 4122 section 4.3) of `name` in
/// the namespace `namespaceUuid` (36-character text form), in the same text
/// form: the same pair gives the same UUID everywhere.
/// @throw std::invalid_argument when the namespace is not a UUID text
std::string nameBasedUuid(const std::string& namespaceUuid, const std::string& name);

}  // namespace tarvex
