// SPDX-License-Identifier: MIT
#include "data/daos/payment_methods_dao.h"

#include <stdexcept>
#include <utility>

#include "core/utils/uuid.h"
#include "data/daos/catalog_dao_steps.h"
#include "data/daos/steps/payment_method_defaults.h"
#include "data/tables/table_writes.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

// Runs the payment method reads and writes that go beyond the shared catalog code, each as a job
// on the database. The member functions name the tables a job concerns and await it, while the SQL
// runs on the session the job receives. An upsert is validated twice, before its job is handed
// over and again in the worker-side form, which other jobs can call directly.
constexpr const char* kActive = "SELECT * FROM payment_methods WHERE active = 1 ORDER BY sort_order";

std::vector<PaymentMethod> readMethods(DatabaseSession& session, const char* sql) {
  return rowsAs<PaymentMethod>(session.select(sql));
}

// Passing true asks for the insert rules, so a value set without a label fails even when its row
// exists and would only be updated.
void checkAsInsert(const PaymentMethodsCompanion& values, const ColumnValues& columns) {
  checkIntegrity(paymentMethodsTableInfo(), columns, true, [&values] { return values.toString(); });
}

}  // namespace

// Supplies the instantiation that the header's extern template declaration promises; without it
// the shared catalog members would not link.
template class CatalogDao<PaymentMethodsTable>;

Stream<std::vector<PaymentMethod>> PaymentMethodsDao::watchActivePaymentMethods() {
  return watchQuery<std::vector<PaymentMethod>>(
      db(), {"payment_methods"}, [](DatabaseSession& session) { return readMethods(session, kActive); });
}

Task<std::int64_t> PaymentMethodsDao::upsertPaymentMethod(PaymentMethodsCompanion values) {
  if (!values.id.present()) throw std::invalid_argument("upsertPaymentMethod needs the method's id");
  checkAsInsert(values, values.toColumns());
  auto job = [values = std::move(values)](DatabaseSession& session) { return upsertPaymentMethodOn(session, values); };
  auto upsert = db().run({"payment_methods"}, std::move(job));
  co_return co_await std::move(upsert);
}

std::int64_t PaymentMethodsDao::upsertPaymentMethodOn(DatabaseSession& session, const PaymentMethodsCompanion& values) {
  if (!values.id.present()) throw std::invalid_argument("upsertPaymentMethod needs the method's id");
  const ColumnValues columns = values.toColumns();
  checkAsInsert(values, columns);
  insertRow(session, paymentMethodsTableInfo(), columns, InsertMode::updateOnConflict);
  // Noted here as well, since a job that calls this form directly may not have named the table
  // itself.
  session.noteWrites({"payment_methods"});
  // After an update the connection's last insert row id is some earlier
  // insert's: read the row's own.
  const sqlite::SqlValue args[] = {values.id.value()};
  return std::get<std::int64_t>(session.select("SELECT rowid FROM payment_methods WHERE id = ?", args).at(0).at(0));
}

Task<void> PaymentMethodsDao::seedDefaults() {
  auto seed = db().run({"payment_methods"}, [](DatabaseSession& session) { seedDefaultPaymentMethods(session); });
  co_await std::move(seed);
}

Task<void> PaymentMethodsDao::deduplicateByLabel() {
  auto merge = db().run({"payment_methods", "sync_logs"},
                        [](DatabaseSession& session) { mergePaymentMethodsByLabel(session); });
  co_await std::move(merge);
}

}  // namespace tarvex
