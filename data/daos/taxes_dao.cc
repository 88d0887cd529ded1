// SPDX-License-Identifier: MIT
#include "data/daos/taxes_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

constexpr const char* kByName = "name ASC";
constexpr const char* kInForce =
    "SELECT * FROM taxes WHERE is_active = 1 AND (start_date IS NULL OR start_date <= ?) "
    "AND (end_date IS NULL OR end_date >= ?) ORDER BY name ASC";

std::vector<Tax> taxesInForce(DatabaseSession& session, std::int64_t moment) {
  const sqlite::SqlValue args[] = {moment, moment};
  return rowsAs<Tax>(session.select(kInForce, args));
}

}  // namespace

Stream<std::vector<Tax>> TaxesDao::watchAllTaxes() {
  return watchQuery<std::vector<Tax>>(db(), {"taxes"}, [](DatabaseSession& session) {
    return rowsAs<Tax>(session.select("SELECT * FROM taxes ORDER BY name ASC"));
  });
}

Task<std::vector<Tax>> TaxesDao::getAllTaxes() {
  auto read = db().taxes().selectWhere({}, {}, kByName);
  co_return rowsAs<Tax>(co_await std::move(read));
}

Task<std::optional<Tax>> TaxesDao::getTaxById(std::string id) {
  auto read = selectById(db().taxes(), std::move(id));
  co_return co_await std::move(read);
}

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

Task<std::string> TaxesDao::createTax(TaxesCompanion values) {
  auto insert = insertWithId(db().taxes(), std::move(values));
  co_return co_await std::move(insert);
}

Task<bool> TaxesDao::updateTax(TaxesCompanion values) {
  auto update = updateById(db().taxes(), std::move(values), "updateTax");
  co_return co_await std::move(update);
}

Task<int> TaxesDao::deleteTax(std::string id) {
  auto remove = db().taxes().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
