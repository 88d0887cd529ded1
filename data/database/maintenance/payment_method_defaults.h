// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex {

/// Inserts each built-in payment method ("Efectivo", "Tarjeta",
/// "Transferencia", "Cuenta casa") whose exact label no row has, active or not.
/// Existing rows are left untouched. @throw sqlite::Exception
void seedDefaultPaymentMethods(sqlite::Connection& db);

/// Merges payment methods that share a label: keeps the one with the lowest
/// sort order (then the earliest creation), points the sales of the others at
/// it and deletes the others. @throw sqlite::Exception
void deduplicatePaymentMethodsByLabel(sqlite::Connection& db);

}  // namespace tarvex
