// SPDX-License-Identifier: MIT
#include "data/daos/suppliers_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {

Stream<std::vector<Supplier>> SuppliersDao::watchAllSuppliers() {
  return watchQuery<std::vector<Supplier>>(db(), {"suppliers"}, [](DatabaseSession& session) {
    return rowsAs<Supplier>(session.select("SELECT * FROM suppliers ORDER BY created_at DESC"));
  });
}

Task<std::vector<Supplier>> SuppliersDao::getAllSuppliers() {
  auto read = db().suppliers().selectWhere({}, {}, "created_at DESC");
  co_return rowsAs<Supplier>(co_await std::move(read));
}

Task<std::optional<Supplier>> SuppliersDao::getSupplierById(std::string id) {
  auto read = selectById(db().suppliers(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::string> SuppliersDao::createSupplier(SuppliersCompanion values) {
  auto insert = insertWithId(db().suppliers(), std::move(values));
  co_return co_await std::move(insert);
}

Task<bool> SuppliersDao::updateSupplier(SuppliersCompanion values) {
  auto update = updateById(db().suppliers(), std::move(values), "updateSupplier");
  co_return co_await std::move(update);
}

Task<int> SuppliersDao::deleteSupplier(std::string id) {
  auto remove = db().suppliers().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
