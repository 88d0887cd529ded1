// SPDX-License-Identifier: MIT
#include "data/daos/taxes_dao.h"

#include <utility>

#include "data/daos/catalog_dao_steps.h"
#include "data/daos/whole_table_reads.h"

namespace tarvex {

// Instantiates the shared catalog code for taxes, which the header declares extern, and adds reads
// of its own. Both forms of the active list, one-time and watched, go through getActiveTaxesOn.
template class CatalogDao<TaxesTable>;

std::vector<Tax> TaxesDao::getAllTaxesOn(DatabaseSession& session) {
  return allRowsOn<Tax>(session, taxesTableInfo(), kListOrder);
}

std::optional<Tax> TaxesDao::getTaxByIdOn(DatabaseSession& session, const std::string& id) {
  return rowByIdOn<Tax>(session, taxesTableInfo(), id);
}

std::vector<Tax> TaxesDao::getActiveTaxesOn(DatabaseSession& session, DateTime moment) {
  const std::int64_t seconds = moment.secondsSinceEpoch();
  // One moment is bound to both tests, and both bounds are inclusive: a tax whose end_date equals
  // the moment still counts.
  const sqlite::SqlValue args[] = {seconds, seconds};
  return rowsAs<Tax>(session.select(
      "SELECT * FROM taxes WHERE is_active = 1 AND (start_date IS NULL OR start_date <= ?) "
      "AND (end_date IS NULL OR end_date >= ?) ORDER BY " + std::string(kListOrder),
      args));
}

Task<std::vector<Tax>> TaxesDao::getActiveTaxes() {
  // The moment is fixed when the job is built, not when it gets to run.
  auto read = db().run({}, [moment = DateTime::now()](DatabaseSession& session) {
    return getActiveTaxesOn(session, moment);
  });
  co_return co_await std::move(read);
}

Stream<std::vector<Tax>> TaxesDao::watchActiveTaxes() {
  return watchQuery<std::vector<Tax>>(db(), {"taxes"}, [moment = DateTime::now()](DatabaseSession& session) {
    return getActiveTaxesOn(session, moment);
  });
}

}  // namespace tarvex
