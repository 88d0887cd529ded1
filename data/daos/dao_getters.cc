// SPDX-License-Identifier: MIT
#include "data/database/app_database.h"
#include "data/daos/app_settings_dao.h"
#include "data/daos/areas_dao.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/cart_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/currencies_dao.h"
#include "data/daos/customers_dao.h"
#include "data/daos/exchange_rates_dao.h"
#include "data/daos/expense_categories_dao.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/payment_methods_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/daos/suppliers_dao.h"
#include "data/daos/sync_logs_dao.h"
#include "data/daos/taxes_dao.h"
#include "data/daos/turn_details_dao.h"
#include "data/daos/users_dao.h"
#include "data/daos/working_turns_dao.h"

namespace tarvex {

// Defines the accessors through which an `AppDatabase` hands out its data-access objects. Every
// one passes its class to the member template `dao`, so whatever that template does about the
// object's creation and lifetime holds alike for all of them. Each class's full header is included
// here, while code that merely names a returned reference can do with a forward declaration. A
// further accessor needs its header above, a definition here and a declaration in `AppDatabase`.
AppSettingsDao& AppDatabase::appSettingsDao() { return dao<AppSettingsDao>(); }
AreasDao& AppDatabase::areasDao() { return dao<AreasDao>(); }
AuditLogsDao& AppDatabase::auditLogsDao() { return dao<AuditLogsDao>(); }
CartDao& AppDatabase::cartDao() { return dao<CartDao>(); }
ComandasDao& AppDatabase::comandasDao() { return dao<ComandasDao>(); }
CurrenciesDao& AppDatabase::currenciesDao() { return dao<CurrenciesDao>(); }
CustomersDao& AppDatabase::customersDao() { return dao<CustomersDao>(); }
// This class inherits `Dao`'s constructor, so the database reference is all that building one
// takes.
ExchangeRatesDao& AppDatabase::exchangeRatesDao() { return dao<ExchangeRatesDao>(); }
// The constructor of this class also takes just the database: it passes its own order, `name ASC`,
// to the `CatalogDao` base, so no accessor argument is needed for it.
ExpenseCategoriesDao& AppDatabase::expenseCategoriesDao() { return dao<ExpenseCategoriesDao>(); }
// The object is for the main thread; worker-side jobs call the class's static steps with their
// session and need no object from here.
ExpensesDao& AppDatabase::expensesDao() { return dao<ExpensesDao>(); }
FixedExpensesDao& AppDatabase::fixedExpensesDao() { return dao<FixedExpensesDao>(); }
IngredientsDao& AppDatabase::ingredientsDao() { return dao<IngredientsDao>(); }
MermasDao& AppDatabase::mermasDao() { return dao<MermasDao>(); }
PaymentMethodsDao& AppDatabase::paymentMethodsDao() { return dao<PaymentMethodsDao>(); }
PayrollDao& AppDatabase::payrollDao() { return dao<PayrollDao>(); }
PreSalesDao& AppDatabase::preSalesDao() { return dao<PreSalesDao>(); }
ProductCategoriesDao& AppDatabase::productCategoriesDao() { return dao<ProductCategoriesDao>(); }
ProductsDao& AppDatabase::productsDao() { return dao<ProductsDao>(); }
PurchasesDao& AppDatabase::purchasesDao() { return dao<PurchasesDao>(); }
ReturnsDao& AppDatabase::returnsDao() { return dao<ReturnsDao>(); }
SalesDao& AppDatabase::salesDao() { return dao<SalesDao>(); }
StockMovementsDao& AppDatabase::stockMovementsDao() { return dao<StockMovementsDao>(); }
SuppliersDao& AppDatabase::suppliersDao() { return dao<SuppliersDao>(); }
SyncLogsDao& AppDatabase::syncLogsDao() { return dao<SyncLogsDao>(); }
TaxesDao& AppDatabase::taxesDao() { return dao<TaxesDao>(); }
TurnDetailsDao& AppDatabase::turnDetailsDao() { return dao<TurnDetailsDao>(); }
UsersDao& AppDatabase::usersDao() { return dao<UsersDao>(); }
WorkingTurnsDao& AppDatabase::workingTurnsDao() { return dao<WorkingTurnsDao>(); }

}  // namespace tarvex
