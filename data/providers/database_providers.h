// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/providers/provider.h"
#include "data/database/dao_forward.h"

namespace tarvex {

class AppDatabase;

/// The process's one database, opened at the first read and kept until the
/// container goes (which closes it). Tests override it with a temporary file.
extern const Provider<std::shared_ptr<AppDatabase>> databaseProvider;

// Each gives the database's own data-access object of its kind (the same
// object on every read), holding the database alive while it is held. They
// read the database once and are disposed when nothing listens any more.
extern const Provider<std::shared_ptr<AppSettingsDao>> appSettingsDaoProvider;
extern const Provider<std::shared_ptr<AuditLogsDao>> auditLogsDaoProvider;
extern const Provider<std::shared_ptr<CurrenciesDao>> currenciesDaoProvider;
extern const Provider<std::shared_ptr<IngredientsDao>> ingredientsDaoProvider;
extern const Provider<std::shared_ptr<PayrollDao>> payrollDaoProvider;
extern const Provider<std::shared_ptr<ProductsDao>> productsDaoProvider;
extern const Provider<std::shared_ptr<SalesDao>> salesDaoProvider;
extern const Provider<std::shared_ptr<UsersDao>> usersDaoProvider;
extern const Provider<std::shared_ptr<WorkingTurnsDao>> workingTurnsDaoProvider;

}  // namespace tarvex
