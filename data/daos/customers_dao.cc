// SPDX-License-Identifier: MIT
#include "data/daos/customers_dao.h"

#include <utility>

#include "core/utils/text_normalizer.h"
#include "data/daos/catalog_dao_steps.h"
#include "data/daos/steps/sql_conditions.h"

namespace tarvex {
namespace {

constexpr const char* kNewestFirst = "created_at DESC";

}  // namespace

template class CatalogDao<CustomersTable>;

Task<std::vector<Customer>> CustomersDao::filterByName(std::string text) {
  auto read = db().customers().selectWhere("lower(name) LIKE ? ESCAPE '\\'", {containsPattern(TextNormalizer::lowerCase(text))}, kNewestFirst);
  co_return rowsAs<Customer>(co_await std::move(read));
}

}  // namespace tarvex
