// SPDX-License-Identifier: MIT
#include "data/daos/suppliers_dao.h"

#include "data/daos/catalog_dao_steps.h"

namespace tarvex {

template class CatalogDao<SuppliersTable>;

}  // namespace tarvex
