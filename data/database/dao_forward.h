// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

// Forward declarations of the data-access classes, so that a header can name them in pointers and
// references without including their definitions; code that calls their members still needs the
// full class.
class AppSettingsDao;
class AreasDao;
class AuditLogsDao;
class CartDao;
class ComandasDao;
class CurrenciesDao;
class CustomersDao;
class ExchangeRatesDao;
class ExpenseCategoriesDao;
class ExpensesDao;
class FixedExpensesDao;
class IngredientsDao;
class MermasDao;
class PaymentMethodsDao;
class PayrollDao;
class PreSalesDao;
class ProductCategoriesDao;
class ProductsDao;
class PurchasesDao;
class ReturnsDao;
class SalesDao;
class StockMovementsDao;
class SuppliersDao;
class SyncLogsDao;
class TaxesDao;
class TurnDetailsDao;
class UsersDao;
class WorkingTurnsDao;

}  // namespace tarvex
