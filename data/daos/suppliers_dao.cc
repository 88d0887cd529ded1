// SPDX-License-Identifier: MIT
#include "data/daos/suppliers_dao.h"

#include "data/daos/catalog_dao_steps.h"
#include "data/session/database_session.h"

namespace tarvex {

// Instantiates the shared catalog code for suppliers, which the header declares extern, and adds
// the worker-side list read.
template class CatalogDao<SuppliersTable>;

std::vector<Supplier> SuppliersDao::getAllSuppliersOn(DatabaseSession& session) {
  return allRowsOn<Supplier>(session, suppliersTableInfo(), kListOrder);
}

}  // namespace tarvex
