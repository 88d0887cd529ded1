// SPDX-License-Identifier: MIT
#include "data/daos/currencies_dao.h"

#include <utility>

#include "data/daos/catalog_dao_steps.h"

namespace tarvex {

template class CatalogDao<CurrenciesTable>;

Task<std::optional<Currency>> CurrenciesDao::getCurrencyByCode(std::string code) {
  auto read = db().currencies().selectWhere("code = ?", {std::move(code)});
  co_return singleRowAs<Currency>(co_await std::move(read));
}

Task<std::string> CurrenciesDao::createCurrencyIfNotExists(CurrenciesCompanion values) {
  if (!values.id.present()) values.id = generateUuid();
  std::string id = values.id.value();
  auto insert = db().currencies().insert(values, InsertMode::ignoreConflict);
  const std::int64_t rowId = co_await std::move(insert);
  co_return rowId != 0 ? id : std::string();
}

}  // namespace tarvex
