// SPDX-License-Identifier: MIT
#pragma once
// How the database worker's one connection is set up beyond SQLite's
// defaults.

namespace tarvex {

/// The connection's page cache, in KiB ("PRAGMA cache_size = -N"): small on
/// purpose. Rows get random ids, so a commit's inserts split index pages
/// anywhere in the id indexes; SQLite renumbers the split neighbours through
/// a page number past the end of a file under 1 GiB, and the end of that
/// transaction then walks every page of the cache and every slot of its hash.
/// With 64 MB that walk cost a checkout over a year's history more than its
/// statements did; with 2 MB it is a few microseconds. Pages that fall out
/// come back from the system's file cache.
inline constexpr int kPageCacheKibibytes = 2 * 1024;

}  // namespace tarvex
