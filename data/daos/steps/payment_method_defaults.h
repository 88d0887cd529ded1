// SPDX-License-Identifier: MIT
#pragma once
// The built-in payment methods and the merge of methods that share a label, on
// the database worker: run by PaymentMethodsDao's jobs and by the open-time
// maintenance inside the opening sequence. Neither is a transaction of its own.

namespace tarvex {

class DatabaseSession;

/// Inserts each built-in method whose exact label (case and accents count)
/// no row has, active or not; rows with a built-in label are never changed.
void seedDefaultPaymentMethods(DatabaseSession& session);

/// Merges methods that share an exact label: keeps the one with the lowest
/// sort order (then the earliest `created_at`, then the first stored), points
/// the others' sales at it and deletes the others. Those rows change outside
/// the change log, so when anything merged the log restarts and connected
/// terminals resynchronise in full instead of keeping the deleted methods.
void mergePaymentMethodsByLabel(DatabaseSession& session);

}  // namespace tarvex
