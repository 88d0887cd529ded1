// SPDX-License-Identifier: MIT
#include "data/database/app_database.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/working_turns_dao.h"

namespace tarvex {

ComandasDao& AppDatabase::comandasDao() { return dao<ComandasDao>(); }
ProductsDao& AppDatabase::productsDao() { return dao<ProductsDao>(); }
WorkingTurnsDao& AppDatabase::workingTurnsDao() { return dao<WorkingTurnsDao>(); }

}  // namespace tarvex
