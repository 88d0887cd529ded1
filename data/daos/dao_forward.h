// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

// Declares data-access classes by name alone, enough to pass references and pointers around;
// calling their members takes the class's own header.
class AppSettingsDao;
class AreasDao;
class CartDao;
class ComandasDao;
class CurrenciesDao;
class CustomersDao;
class ExchangeRatesDao;
class ExpenseCategoriesDao;
class IngredientsDao;
class MermasDao;
class PaymentMethodsDao;
class PreSalesDao;
class ProductCategoriesDao;
class ProductsDao;
class PurchasesDao;
class SalesDao;
class StockMovementsDao;
class SuppliersDao;
class TaxesDao;
class WorkingTurnsDao;

}  // namespace tarvex
