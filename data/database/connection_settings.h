// SPDX-License-Identifier: MIT
#pragma once
// How the database worker's one connection is set up beyond SQLite's
// defaults.

namespace tarvex {

/// The connection's page cache, in KiB ("PRAGMA cache_size = -N"). SQLite's
/// 2 MB default holds a few hundred pages: months of sales later, every
/// checkout's inserts into the id indexes and every report's pass over the
/// lines read their pages again from the file. The cache only grows as
/// pages are used, so a small shop never pays for it.
inline constexpr int kPageCacheKibibytes = 64 * 1024;

}  // namespace tarvex
