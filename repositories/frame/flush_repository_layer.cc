// SPDX-License-Identifier: MIT
#include "repositories/frame/flush_repository_layer.h"

#include "core/providers/provider.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/product_categories/product_category_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/purchases/purchase_repository_provider.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/stock_movements/stock_movement_repository_provider.h"
#include "repositories/suppliers/supplier_repository_provider.h"
#include "repositories/taxes/tax_repository_provider.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

// Reads the operation mode and then a fixed list of repository providers, one after another. The
// list is written once, as a template over the reading function, and the two flushRepositoryLayer
// overloads supply that function for a container or for a Ref. The values read are dropped, so the
// calls matter only for what reading does to the providers. An error from one read ends the run,
// and the providers after it are not read.
template <class Read>
void readInOrder(Read&& read) {
  // The mode is read ahead of the repositories because their form can depend on it: the fixed
  // expense repository, for one, has a local and a remote builder.
  read(syncModeProvider);
  read(productRepositoryProvider);
  read(ingredientRepositoryProvider);
  read(areasRepositoryProvider);
  read(customerRepositoryProvider);
  read(supplierRepositoryProvider);
  read(currencyRepositoryProvider);
  read(usersRepositoryProvider);
  read(expenseRepositoryProvider);
  read(expenseCategoryRepositoryProvider);
  read(productCategoryRepositoryProvider);
  read(exchangeRateRepositoryProvider);
  read(stockMovementRepositoryProvider);
  read(mermaRepositoryProvider);
  read(auditLogRepositoryProvider);
  read(salesRepositoryProvider);
  read(purchaseRepositoryProvider);
  read(returnRepositoryProvider);
  read(cartRepositoryProvider);
  read(preSaleRepositoryProvider);
  read(comandasRepositoryProvider);
  read(workingTurnRepositoryProvider);
  read(appSettingRepositoryProvider);
  read(fixedExpenseRepositoryProvider);
  read(paymentMethodRepositoryProvider);
  // Nothing collects the providers by itself: a new repository is covered only once its header is
  // included above and it has a line in this list.
  read(taxRepositoryProvider);
}

}  // namespace

void flushRepositoryLayer(ProviderContainer& container) {
  // The parameter is auto because each provider has its own type, so the lambda is instantiated
  // once per type. Capturing the container by reference is enough, as every read ends before this
  // function returns.
  readInOrder([&container](const auto& provider) { container.read(provider); });
}

void flushRepositoryLayer(Ref& ref) {
  // Uses read and not watch, so the provider that owns this Ref does not come to depend on the
  // whole list and is not rebuilt when one of the repositories changes.
  readInOrder([&ref](const auto& provider) { ref.read(provider); });
}

}  // namespace tarvex
