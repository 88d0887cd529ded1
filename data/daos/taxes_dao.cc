// SPDX-License-Identifier: MIT
#include "data/daos/taxes_dao.h"

#include <utility>

#include "data/daos/catalog_dao_steps.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

constexpr const char* kInForce =
    "SELECT * FROM taxes WHERE is_active = 1 AND (start_date IS NULL OR start_date <= ?) "
    "AND (end_date IS NULL OR end_date >= ?) ORDER BY name ASC";

std::vector<Tax> taxesInForce(DatabaseSession& session, std::int64_t moment) {
  const sqlite::SqlValue args[] = {moment, moment};
  return rowsAs<Tax>(session.select(kInForce, args));
}

}  // namespace

template class CatalogDao<TaxesTable>;

Task<std::vector<Tax>> TaxesDao::getActiveTaxes() {
  auto read = db().run({}, [moment = DateTime::now().secondsSinceEpoch()](DatabaseSession& session) {
    return taxesInForce(session, moment);
  });
  co_return co_await std::move(read);
}

Stream<std::vector<Tax>> TaxesDao::watchActiveTaxes() {
  return watchQuery<std::vector<Tax>>(
      db(), {"taxes"},
      [moment = DateTime::now().secondsSinceEpoch()](DatabaseSession& session) { return taxesInForce(session, moment); });
}

}  // namespace tarvex
