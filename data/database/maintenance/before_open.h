// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex {

/// @brief The maintenance run at every opening, after creation or upgrade:
/// connection pragmas (foreign keys on from here), the two tables and the
/// indexes that may be missing (with our own that keep the checkout and a
/// user's audit entries of a day from reading the whole history, and the two
/// covering indexes the reports read the sales and their lines from), the
/// default expense categories only when the file was just created
/// (`seedExpenseCategories`: a default the user deleted or renamed does not
/// come back at the next opening; an upgrade seeds them in its own
/// transaction), default payment methods, the
/// one-time icon repair, the merge of payment methods that share
/// a label, the house account's icon and, in a file that existed before this
/// opening (`previousVersion` given), all modules for administrators without
/// any permission. Every step is safe to repeat; apart from the pragmas it
/// runs in one transaction, so a failure leaves nothing half done.
/// @throw sqlite::Exception from any step but the two that are non-blocking.
void runBeforeOpen(sqlite::Connection& db, std::optional<int> previousVersion, bool seedExpenseCategories = true);

}  // namespace tarvex
