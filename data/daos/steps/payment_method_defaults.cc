// SPDX-License-Identifier: MIT
#include "data/daos/steps/payment_method_defaults.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/utils/uuid.h"
#include "data/daos/steps/change_log_restart.h"
#include "data/models/built_in_payment_methods.h"
#include "data/session/database_session.h"
#include "data/tables/payment_methods.h"
#include "data/tables/table_writes.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

// Keeps the payment methods complete and unique by label. Seeding collects the stored labels and
// inserts the built-in methods that are missing among them. Merging loads the methods into these
// records, sorts them so that equal labels stand together with the row to keep in front, and folds
// the others of each group into that row.
struct StoredMethod {
  std::string id;
  std::string label;
  std::int64_t sortOrder;
  std::int64_t createdAt;
};

}  // namespace

void seedDefaultPaymentMethods(DatabaseSession& session) {
  std::set<std::string> labels;
  for (const auto& row : session.select("SELECT label FROM payment_methods")) {
    labels.insert(std::get<std::string>(row.at("label")));
  }
  const DateTime now = DateTime::now();
  for (const BuiltInPaymentMethod& method : kBuiltInPaymentMethods) {
    // The labels were read without a filter on active, so a built-in method that was switched off
    // is not inserted a second time.
    if (labels.contains(std::string(method.label))) continue;
    const PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(
        std::string(method.label), {.id = generateUuid(),
                       .iconCode = method.iconCode,
                       .colorValue = method.colorValue,
                       .requiresEvidence = method.requiresEvidence,
                       .isBuiltIn = true,
                       .active = true,
                       .sortOrder = method.sortOrder,
                       .createdAt = now});
    const ColumnValues columns = values.toColumns();
    checkIntegrity(paymentMethodsTableInfo(), columns, true, [&values] { return values.toString(); });
    insertRow(session, paymentMethodsTableInfo(), columns);
  }
}

void mergePaymentMethodsByLabel(DatabaseSession& session) {
  // Storage order breaks a tie of sort order and creation second.
  std::vector<StoredMethod> methods;
  for (const auto& row :
       session.select("SELECT id, label, sort_order, created_at FROM payment_methods ORDER BY sort_order, rowid")) {
    methods.push_back({std::get<std::string>(row.at("id")), std::get<std::string>(row.at("label")),
                       std::get<std::int64_t>(row.at("sort_order")), std::get<std::int64_t>(row.at("created_at"))});
  }
  // The sort must be stable, or rows equal in all three keys would lose the query's rowid order.
  // For one label with sort orders 2, 1, 1 and creation times 10, 30, 20, the row with order 1 and
  // time 20 comes first and is kept.
  std::stable_sort(methods.begin(), methods.end(), [](const StoredMethod& a, const StoredMethod& b) {
    if (a.label != b.label) return a.label < b.label;
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.createdAt < b.createdAt;
  });
  bool merged = false;
  for (std::size_t first = 0; first < methods.size();) {
    std::size_t end = first + 1;
    while (end < methods.size() && methods[end].label == methods[first].label) ++end;
    // The group runs from first up to but not including end; a label with a single row skips this
    // loop.
    for (std::size_t duplicate = first + 1; duplicate < end; ++duplicate) {
      const sqlite::SqlValue repoint[] = {methods[first].id, methods[duplicate].id};
      // Sales are repointed before the row is deleted, so none is left with the id of a method
      // that is gone.
      session.execute("UPDATE sales SET payment_method = ? WHERE payment_method = ?", repoint);
      const sqlite::SqlValue id[] = {methods[duplicate].id};
      deleteRows(session, paymentMethodsTableInfo(), "id = ?", id);
      merged = true;
    }
    first = end;
  }
  if (merged) restartChangeLog(session);
}

}  // namespace tarvex
