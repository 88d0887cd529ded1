// SPDX-License-Identifier: MIT
#pragma once
// What each kind of local write stored, as the journal takes it
// (StoredChange, network/sync/stored_change.h): the row's wire form as the
// other terminals read it and the audit entry that goes with it. A write job
// returns these; nothing here writes, reads the mode or sends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/sales_dao.h"
#include "data/enums/comanda_status.h"
#include "data/enums/stock_entity_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/mermas.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/purchase_items.h"
#include "data/tables/pre_sales.h"
#include "data/tables/purchases.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/stock_movements.h"
#include "data/tables/suppliers.h"
#include "data/tables/taxes.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "network/sync/hand_over_values.h"
#include "network/sync/stored_change.h"

namespace tarvex::stored_rows {

// ---- Master data (stored_rows_master_data.cc) -------------------------------------
StoredChange of(const Product& product, bool isUpdate);
StoredChange of(const Ingredient& ingredient, bool isUpdate);
StoredChange of(const ProductCategory& category, bool isUpdate);
StoredChange of(const Supplier& supplier, bool isUpdate);
StoredChange of(const Currency& currency, bool isUpdate);
StoredChange of(const Tax& tax, bool isUpdate);
StoredChange of(const Customer& customer, bool isUpdate);
StoredChange of(const ExpenseCategory& category, bool isUpdate);
StoredChange of(const FixedExpense& fixedExpense, bool isUpdate);
/// An expense; a protected edit's `reason` goes into its audit entry and command.
StoredChange of(const Expense& expense, bool isUpdate, std::optional<std::string> reason = std::nullopt);
/// A user as it travels, with its modules: never a password, PIN or hash.
StoredChange of(const User& user, const std::vector<TarvexModules>& modules, bool isUpdate);
/// The whole list of a user's areas, always an update of "userArea".
StoredChange userAreas(const std::string& userId, const std::vector<std::string>& areaIds);
/// The run, then a delete of each line taken off it since it was last
/// stored, then every line it has now, each carrying the run's reason.
StoredChanges payrollRun(const PayrollRun& run, const std::vector<PayrollItem>& items, bool isUpdate,
                         const std::optional<std::string>& reason, const std::vector<std::string>& removedItemIds);
/// A user's payroll settings, always an update: every receiver upserts them.
StoredChange of(const EmployeePayrollConfigData& config);
/// A setting: the operation carries the whole value, its audit entry at most
/// 200 characters of it and never a logo or the access point's password.
StoredChange appSetting(const std::string& key, const std::string& value);

// ---- Sales, returns, pre-sales, turns (stored_rows_sales.cc) ----------------------
/// A checkout's sale as stored and its lines, each in its wire form: the
/// change log holds a sale alike whichever device sold it. Without a stored
/// row the sale as `sale` passed it (createdAt none: now), without stored
/// lines the cart's lines under composed ids. Stock went as each unit
/// entered the cart.
StoredChanges newSale(const std::string& saleId, const NewSale& sale, const std::optional<Sale>& stored,
                      const std::vector<SaleItem>& storedLines);
/// An edited sale (committed by its job): the audit difference of
/// `oldValues` and `newValues` (SalesDao::saleEditAuditValues), the sale, its
/// removed and current lines, each with the reason, then the stock change of
/// each product (new minus old quantity) with its recipe's (`recipes` by product).
StoredChanges editedSale(const Sale& sale, const std::vector<SaleItem>& lines, const Json& newValues,
                         const Json& oldValues, const std::map<std::string, int>& quantityChangeByProduct,
                         const std::string& reason, const std::vector<std::string>& removedLineIds,
                         const std::map<std::string, std::vector<ProductIngredient>>& recipes);
/// A returned line as its return's transaction left it: the line, the sale
/// line as stored now (none when gone) and its product's recipe.
struct StoredReturnLine {
  ReturnedLine line{};
  std::optional<SaleItem> saleItem{};
  std::vector<ProductIngredient> recipe{};
};
/// A return: the return as stored, then per line its returned item, the
/// stock it gives back (product and recipe) and the sale line as stored,
/// then the sale as stored; the replicas read whole rows.
StoredChanges newReturn(const SaleReturn& stored, const std::vector<StoredReturnLine>& lines,
                        const std::optional<Sale>& sale);
/// A new pre-sale: its wire form without an update time.
StoredChange newPreSale(const PreSale& preSale);
StoredChange paidPreSale(const std::string& preSaleId, const std::string& saleId, const std::string& cartId);
/// An opened turn; its start is the moment it is journalled.
StoredChange openedTurn(const WorkingTurn& turn);
/// A closed turn as stored: its closer, declared cash, end and the tax its
/// sales accumulated; `reason` the audit's.
StoredChange closedTurn(const WorkingTurn& turn, const std::optional<std::string>& reason);
/// The turn's new totals, not increments; no audit entry.
StoredChange turnSales(const WorkingTurn& turn);

// ---- Carts and kitchen orders (stored_rows_orders.cc) ------------------------------
/// A new open cart, which creates its pre-sale on every receiver.
StoredChange newCart(const std::string& cartId, const std::string& name, const std::string& userId,
                     std::optional<bool> isActive = {}, std::optional<std::string> discountType = {},
                     std::optional<double> discountValue = {});
StoredChange changedCart(const std::string& cartId, const CartInstanceChange& change);
StoredChange deletedCart(const std::string& cartId);
/// A cart line's whole state, also for a new line and a removed one (quantity 0).
StoredChange cartLine(const CartLineState& line);
/// A new kitchen order, then each of its lines.
StoredChanges newComanda(const Comanda& comanda, const std::vector<ComandaItem>& items);
/// With `updateDependency` the order's parent product is carried too (none clears it).
StoredChange comandaStatus(const std::string& comandaId, ComandaStatus status,
                           const std::optional<std::string>& dependsOnProductId = {}, bool updateDependency = false);
StoredChange cancelledComanda(const std::string& comandaId, const std::string& reason);
StoredChange comandaPriority(const std::string& comandaId, std::int64_t priority);
/// The notes of a kitchen-order line; without a line id the line is named by
/// its order and product. No audit entry.
StoredChange comandaLine(const std::string& comandaId, const std::optional<std::string>& lineId,
                         const std::string& productId, std::int64_t quantity, const std::optional<std::string>& notes,
                         const std::optional<std::string>& cartItemId);

// ---- Purchases and waste (stored_rows_orders.cc) ------------------------------------
/// A new purchase, then each line with the stock it brings in.
StoredChanges newPurchase(const Purchase& purchase, const std::vector<PurchaseItem>& items);
/// An edited purchase: the purchase, a delete of each replaced line (whose
/// receiver takes its stock back out), then each new line with its stock.
StoredChanges editedPurchase(const Purchase& purchase, const std::vector<PurchaseItem>& newItems,
                             const std::vector<PurchaseItem>& oldItems, const std::optional<std::string>& reason);
/// A new waste record, the stock it takes out and its own ledger movement (under
/// the record's id; none when the ledger has none).
StoredChanges newMerma(const Merma& record, const std::optional<StockMovement>& movement);
/// An edited waste record: as it stands now, the old quantity given back, the
/// new one taken out and its rewritten movement.
StoredChanges editedMerma(const Merma& before, const std::optional<std::string>& reason, const Merma& record,
                          const std::optional<StockMovement>& movement);
/// A deleted waste record as it stood, with the administrator's reason; a
/// receiver's delete gives its quantity back and drops its own movement.
StoredChange deletedMerma(const Merma& record, const std::string& reason);

// ---- Stock (stored_rows_stock.cc) ------------------------------------------------
/// The stock change of one product or ingredient, a consequence the server
/// works out itself from a client's write ("stockDelta"); no audit entry.
StoredChange stockDelta(StockEntityType type, const std::string& id, double delta);
/// A product's stock change, then each recipe ingredient's (line quantity × delta).
StoredChanges stockChange(const std::string& productId, double delta, const std::vector<ProductIngredient>& recipe);
/// The recipe ingredients' changes alone, each `factor` × its line quantity, zeros skipped.
StoredChanges recipeDeltas(const std::vector<ProductIngredient>& recipe, double factor);
/// A delete without an audit entry of its own (a product, an ingredient).
StoredChange unauditedDelete(std::string entityType, std::string id);

}  // namespace tarvex::stored_rows
