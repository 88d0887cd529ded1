// SPDX-License-Identifier: MIT
#include "data/daos/suppliers_dao.h"

#include "data/daos/catalog_dao_steps.h"
#include "data/session/database_session.h"

namespace tarvex {

template class CatalogDao<SuppliersTable>;

Stream<std::vector<Supplier>> SuppliersDao::watchAllSuppliers() {
  return watchQuery<std::vector<Supplier>>(db(), {"suppliers"}, getAllSuppliersOn);
}

Task<std::vector<Supplier>> SuppliersDao::getAllSuppliers() {
  auto read = db().run({}, getAllSuppliersOn);
  co_return co_await std::move(read);
}

std::vector<Supplier> SuppliersDao::getAllSuppliersOn(DatabaseSession& session) {
  return allRowsOn<Supplier>(session, suppliersTableInfo(), kListOrder);
}

}  // namespace tarvex
