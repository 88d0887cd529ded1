// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex {

/// A sale line carries its sale's time in a column of our own, "sold_at", so
/// that the lines of a period lie side by side in one index (the sale ids are
/// random, so by sale a month's lines are spread over the whole index). The
/// column is no part of the table's declaration: it travels on no wire and in
/// no backup, and triggers derive it wherever a line or its sale is written
/// (replica, restore, import, an edit), in either order; the checkout writes
/// it with its lines (no second write of each). A file without the
/// column gets it filled from its sales once. Creates the column, its triggers
/// and the lines' index by time where missing; the file's creation and every
/// opening run it.
void addSaleLineTimes(sqlite::Connection& db);

/// The lines' column of their sale's time.
inline constexpr std::string_view kSaleLineTimeColumn = "sold_at";

}  // namespace tarvex
