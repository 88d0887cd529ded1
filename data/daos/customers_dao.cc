// SPDX-License-Identifier: MIT
#include "data/daos/customers_dao.h"

#include <utility>

#include "core/utils/text_normalizer.h"
#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {
namespace {

constexpr const char* kNewestFirst = "created_at DESC";

}  // namespace

Stream<std::vector<Customer>> CustomersDao::watchAllCustomers() {
  return watchQuery<std::vector<Customer>>(db(), {"customers"}, [](DatabaseSession& session) {
    return rowsAs<Customer>(session.select("SELECT * FROM customers ORDER BY created_at DESC"));
  });
}

Task<std::vector<Customer>> CustomersDao::getAllCustomers() {
  auto read = db().customers().selectWhere({}, {}, kNewestFirst);
  co_return rowsAs<Customer>(co_await std::move(read));
}

Task<std::optional<Customer>> CustomersDao::getCustomerById(std::string id) {
  auto read = selectById(db().customers(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::vector<Customer>> CustomersDao::filterByName(std::string text) {
  auto read = db().customers().selectWhere("lower(name) LIKE ?", {"%" + TextNormalizer::lowerCase(text) + "%"}, kNewestFirst);
  co_return rowsAs<Customer>(co_await std::move(read));
}

Task<std::string> CustomersDao::createCustomer(CustomersCompanion values) {
  auto insert = insertWithId(db().customers(), std::move(values));
  co_return co_await std::move(insert);
}

Task<bool> CustomersDao::updateCustomer(CustomersCompanion values) {
  auto update = updateById(db().customers(), std::move(values), "updateCustomer");
  co_return co_await std::move(update);
}

Task<int> CustomersDao::deleteCustomer(std::string id) {
  auto remove = db().customers().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
