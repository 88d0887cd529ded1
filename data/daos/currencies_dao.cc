// SPDX-License-Identifier: MIT
#include "data/daos/currencies_dao.h"

#include <utility>

#include "core/utils/uuid.h"
#include "data/daos/catalog_dao_steps.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"

namespace tarvex {

template class CatalogDao<CurrenciesTable>;

Task<std::vector<Currency>> CurrenciesDao::getAllCurrencies() {
  auto read = db().run({}, [](DatabaseSession& session) { return getAllCurrenciesOn(session); });
  co_return co_await std::move(read);
}

std::vector<Currency> CurrenciesDao::getAllCurrenciesOn(DatabaseSession& session) {
  return allRowsOn<Currency>(session, currenciesTableInfo(), {});
}

Task<std::optional<Currency>> CurrenciesDao::getCurrencyByCode(std::string code) {
  auto read = db().currencies().selectWhere("code = ?", {std::move(code)});
  co_return singleRowAs<Currency>(co_await std::move(read));
}

Task<std::string> CurrenciesDao::createCurrencyIfNotExists(CurrenciesCompanion values) {
  auto insert = db().run({"currencies"}, [values = std::move(values)](DatabaseSession& session) {
    return createCurrencyIfNotExistsOn(session, values);
  });
  co_return co_await std::move(insert);
}

std::string CurrenciesDao::createCurrencyIfNotExistsOn(DatabaseSession& session, CurrenciesCompanion values) {
  if (!values.id.present()) values.id = generateUuid();
  std::string id = values.id.value();
  const std::int64_t rowId = insertCheckedOn(session, currenciesTableInfo(), values, InsertMode::ignoreConflict);
  return rowId != 0 ? id : std::string();
}

}  // namespace tarvex
