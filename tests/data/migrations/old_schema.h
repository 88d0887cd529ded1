// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace tarvex::testing {

// The schema that a database file recorded at `version` (23 to 56) held, as
// the statements that create it. Written by hand from the history of each
// table so that the upgrade is tested against files it did not make itself.
// Version 23 stands for any file older than the step-by-step upgrades: the
// version 24 layout without kitchen orders, plus a table of its own
// ("legacy_notes") that is not one of ours.
std::vector<std::string> oldSchemaStatements(int version);

// A few rows for a file at `version`, inserted over oldSchemaStatements:
// user "admin" (role admin, no permissions) and "cashier", area "a1", turn
// "t1" (and "t2", which no sale names), product "p1" (code '' before codes
// became optional, stock 5) and "p2" (code "P-2"), ingredient "i1" (code ''),
// sale "s1" in turn t1 paid "cash" (a method key before methods had ids),
// sale "s2" paid "efectivo-viejo" (matches no key), sale item "si1" of s1,
// kitchen order "c1" of s1 with item "ci1", and kitchen order "c2" with no
// sale and item "ci2" (both dropped by the upgrade). From version 36 on,
// payment methods "pm-cash"/"pm-card"; from version 26 the pre-sale "ps1"
// of s1.
std::vector<std::string> oldRowsStatements(int version);

}  // namespace tarvex::testing
