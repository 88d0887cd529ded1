// SPDX-License-Identifier: MIT
#include "repositories/sales/local_sales_repository.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/daos/products_dao.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"
#include "repositories/sales/cart_sale_job.h"

namespace tarvex {
namespace {

// What the edit's transaction stored, captured on the worker inside it and
// read on the main thread once the job has completed.
struct EditedSale {
  Sale sale;
  std::vector<SaleItem> lines;
};

// A checkout as stored, with the rows the other terminals take, read back
// once inside its transaction.
struct CheckedOut {
  // The part the caller of checkout gets back; the other fields serve storedCheckout, which builds
  // the hand-over from them.
  CheckoutResult result{};
  std::optional<WorkingTurn> turn{};
  std::optional<PreSale> nextPreSale{};
  std::optional<Sale> sale{};
  std::vector<SaleItem> lines{};
};

// Shared by the plain checkout and the cart sale. It needs done.result.saleId, so it runs after
// the checkout has stored the sale, and in the same session, where the uncommitted rows can be
// read.
void readSoldRowsOn(DatabaseSession& session, CheckedOut& done) {
  done.sale = SalesDao::getSaleByIdOn(session, done.result.saleId);
  done.lines = SalesDao::getSaleItemsOn(session, done.result.saleId);
}

CheckedOut checkOut(DatabaseSession& session, Checkout checkout) {
  // Copied before the checkout is moved away; the turn's row is read by it afterwards, once the
  // sale has changed it.
  const std::string turnId = checkout.sale.workingTurnId;
  CheckedOut done{.result = SalesDao::checkoutOn(session, std::move(checkout))};
  done.turn = rowByIdOn<WorkingTurn>(session, workingTurnsTableInfo(), turnId);
  done.nextPreSale = PreSalesDao::selectPreSaleOn(session, done.result.preSaleId);
  readSoldRowsOn(session, done);
  return done;
}

// What a checkout stored, in an order each replica can apply: the sale with
// its lines first (the paid pre-sale names it), then the turn as the sale
// left it, the paid pre-sale and the cart's next one, the cart's discount
// and customer cleared.
StoredChanges storedCheckout(const Checkout& checkout, const CheckedOut& done) {
  // A copy of the request that takes over the creation time of the stored row, so the sale handed
  // over bears the time this database holds.
  NewSale sale = checkout.sale;
  if (done.sale) sale.createdAt = done.sale->createdAt;
  StoredChanges stored = stored_rows::newSale(done.result.saleId, sale, done.sale, done.lines);
  // The turn and the next pre-sale are optional rows: one that was not found is left out, and the
  // other changes still go.
  if (done.turn) stored.push_back(stored_rows::turnSales(*done.turn));
  stored.push_back(stored_rows::paidPreSale(checkout.preSaleId, done.result.saleId, checkout.cartInstanceId));
  if (done.nextPreSale) stored.push_back(stored_rows::newPreSale(*done.nextPreSale));
  // The update flags mark discount and customer as changed. No customer is named beside its flag,
  // and that is what clears it; without the flag an empty customer could not be told from an
  // untouched one.
  stored.push_back(stored_rows::changedCart(
      checkout.cartInstanceId, CartInstanceChange{.discountValue = 0.0, .updateDiscount = true, .updateCustomer = true}));
  return stored;
}

// A cart sold in one job, with its sale's rows.
struct SoldCart {
  CartSaleResult result{};
  CheckedOut checkedOut{};
};

SoldCart sellOn(DatabaseSession& session, CartSale sale) {
  SoldCart done{.result = sellCartOn(session, std::move(sale))};
  if (done.result.workingTurnId.empty()) return done;  // no open turn: nothing was written
  // sellCartOn has already read the turn and the next pre-sale after its last write, so they are
  // reused here and only the sale and its lines remain to be read.
  done.checkedOut = CheckedOut{.result = done.result.checkout, .turn = done.result.turn,
                               .nextPreSale = done.result.nextPreSale};
  readSoldRowsOn(session, done.checkedOut);
  return done;
}

// What the sold cart stored, then what the kitchen orders it made or sent
// stored; a line it left to the cart goes with the order the cart makes for it.
StoredChanges storedSoldCart(Checkout checkout, const SoldCart& done) {
  const CartSaleResult& sold = done.result;
  if (sold.workingTurnId.empty()) return {};  // no open turn: nothing was written
  // The checkout was copied before the job ran, when its turn id could still be empty. The turn
  // the job sold in is put in its place, so the sale handed over names the same turn as the stored
  // one.
  checkout.sale.workingTurnId = sold.workingTurnId;
  StoredChanges stored = storedCheckout(checkout, done.checkedOut);
  // Only orders made or sent inside the transaction add changes. The fates areaGone, failed and
  // left add none, as the operation stored no order for them.
  for (const CartSaleKitchenOutcome& outcome : sold.kitchen) {
    if (outcome.fate == KitchenLineFate::created && outcome.order) {
      append(stored, stored_rows::newComanda(*outcome.order, outcome.orderItems));
      // The sold pre-sale follows each created order, as its row stood after all kitchen lines
      // were handled; with two created orders it is in the list twice.
      if (sold.soldPreSale) stored.push_back(stored_rows::newPreSale(*sold.soldPreSale));
    } else if (outcome.fate == KitchenLineFate::sent) {
      // One status change per order actually switched: a line with three orders of which one was
      // switched adds one change, and a line whose orders needed no switch adds none.
      for (const std::string& id : outcome.sentOrderIds) {
        stored.push_back(stored_rows::comandaStatus(id, ComandaStatus::pendiente, std::nullopt, true));
      }
    }
  }
  return stored;
}

}  // namespace

// The signed-in user comes as a function, asked anew at each edit rather than fixed when the
// repository is built. It may be empty, which editSale treats as nobody signed in.
LocalSalesRepository::LocalSalesRepository(std::shared_ptr<SalesDao> sales,
                                           std::shared_ptr<SyncInterceptor> interceptor, SignedInUser signedInUser)
    : sales_(std::move(sales)), interceptor_(std::move(interceptor)), signedInUser_(std::move(signedInUser)) {}

// The first function does the writing in the database session, the second turns what it answers
// into the changes for the other terminals. Both keep their own copy of the checkout, because the
// job consumes the one it is given while the hand-over still needs the cart and pre-sale ids.
Task<CheckoutResult> LocalSalesRepository::checkout(Checkout checkout) {
  auto handed = interceptor_->commitWithHandOver<CheckedOut>(
      sales_->attachedDatabase(), {}, [checkout](DatabaseSession& session) { return checkOut(session, checkout); },
      [checkout](const CheckedOut& done) { return storedCheckout(checkout, done); });
  const CheckedOut done = co_await std::move(handed);
  co_return done.result;
}

Task<CartSaleResult> LocalSalesRepository::sellCart(CartSale sale) {
  // Taken apart from the sale because storedSoldCart needs the checkout as it was asked for, after
  // the job has used up its own copy.
  const Checkout checkout = sale.checkout;
  auto handed = interceptor_->commitWithHandOver<SoldCart>(
      sales_->attachedDatabase(), cartSaleWrites(), [sale](DatabaseSession& session) { return sellOn(session, sale); },
      [checkout](const SoldCart& done) { return storedSoldCart(checkout, done); });
  CartSaleResult result = (co_await std::move(handed)).result;
  // A missing open turn is no exception inside the job: it comes back as an empty turn id, with
  // nothing written and no changes to hand over. Only here does it become the refusal the caller
  // sees.
  if (result.workingTurnId.empty()) throw Refusal(RefusalKind::noOpenWorkingTurn);
  co_return result;
}

// Works in three stages. First the refusals, with reads of the stored sale while its old values
// are still there; then one job that writes the edit and collects the new rows; last the changes
// built from both, with the audit values before and after. The order matters: the old lines' text
// and quantities cannot be read any more once the job has replaced them.
Task<void> LocalSalesRepository::editSale(SaleEditRequest edit) {
  // Without a function to ask, or with nobody signed in, the edit is refused just as for a user
  // who is not an administrator.
  const std::optional<UserViewModel> user = signedInUser_ ? signedInUser_() : std::nullopt;
  if (!user || user->role != UserRole::admin) throw Refusal(RefusalKind::saleEditAdminOnly);
  const std::string reason = requiredReason(edit.reason);

  const std::optional<Sale> stored = co_await sales_->getSaleById(edit.saleId);
  if (!stored) throw Refusal(RefusalKind::saleNotFound);
  const std::vector<SaleItem> storedLines = co_await sales_->getSaleItems(edit.saleId);

  const std::optional<WorkingTurn> turn =
      co_await sales_->attachedDatabase().workingTurnsDao().getWorkingTurnById(stored->workingTurnId);
  // Only a turn known to have ended refuses the edit; a turn that is not found does not.
  if (turn && turn->endTime) throw Refusal(RefusalKind::saleTurnClosed);

  // A live kitchen order or pre-sale locks the lines, not the whole sale: an edit that leaves the
  // lines as they are, such as a new payment method, still goes through.
  if (co_await sales_->hasLiveComandaOrPreSale(edit.saleId) &&
      SalesDao::itemsDifferForEdit(storedLines, edit.items, edit.removedItemIds)) {
    throw Refusal(RefusalKind::saleLinesLocked);
  }

  const std::string oldLinesText = co_await sales_->linesSummary(storedLines);
  // Net change in units sold per product, begun here with the old lines taken off and finished in
  // the hand-over with the new ones added. A product going from 3 to 5 units gives -3 + 5 = 2; one
  // removed altogether stays at -3. Several lines of one product add up under one key.
  std::map<std::string, int> quantityChangeByProduct;
  std::vector<std::string> productsBefore;
  for (const SaleItem& line : storedLines) {
    // A line without a product has no key to count under, so it takes no part in the quantities or
    // the recipes.
    if (!line.productId) continue;
    quantityChangeByProduct[*line.productId] -= static_cast<int>(line.quantity);
    productsBefore.push_back(*line.productId);
  }

  // The taxes come from the stored sale, not from the edit; a sale without a breakdown is computed
  // with an empty list.
  const std::vector<SaleTaxBreakdownItem> taxItems =
      stored->taxBreakdown ? stored->taxBreakdown->items : std::vector<SaleTaxBreakdownItem>{};
  // Totals are worked out once, before the job, and the change is derived from the same total, so
  // the amounts written agree with each other.
  const SaleEditTotals totals = computeSaleEditTotals(edit.discountType, edit.items, taxItems, edit.discountValue);

  struct Edited {
    EditedSale now;
    std::string newLinesText;
    std::map<std::string, std::vector<ProductIngredient>> recipes;
  };
  SaleEdit write{.saleId = edit.saleId,
                 .items = edit.items,
                 .removedItemIds = edit.removedItemIds,
                 .paymentMethod = edit.paymentMethod,
                 .amountPaid = edit.amountPaid,
                 .change = saleEditChange(edit.amountPaid, totals.total),
                 .subtotal = totals.subtotal,
                 .discount = totals.discount,
                 .taxAmount = totals.taxAmount,
                 .total = totals.total,
                 .discountType = edit.discountType,
                 .discountValue = edit.discountValue,
                 .taxBreakdown = totals.taxBreakdown,
                 .evidence = edit.evidence,
                 // Absent: the sale keeps its customer.
                 .customerId = {}};
  // A handle of its own in the coroutine's frame keeps the interceptor alive until the write has
  // been awaited.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // The old values as read before the edit, the new ones from its own job.
  auto writing = commitLocalWrite<std::optional<Edited>>(
      interceptor, sales_->attachedDatabase(),
      [write = std::move(write), productsBefore](DatabaseSession& session) mutable -> std::optional<Edited> {
        std::optional<EditedSale> edited;
        // editSaleOn reports the stored sale and lines through this callback, in the session of
        // the edit. It fills the local variable above, so it is set on each run of the job, before
        // the call.
        write.onSaleEdited = [&edited](DatabaseSession&, const Sale& sale, const std::vector<SaleItem>& lines) {
          edited = EditedSale{sale, lines};
        };
        SalesDao::editSaleOn(session, write);
        // No report means no edited sale to describe: the empty answer makes the next function
        // hand over no changes.
        if (!edited) return std::nullopt;
        std::string newLinesText = SalesDao::linesSummaryOn(session, edited->lines);
        // The recipes whose stock the edit moved, read in its own transaction.
        std::map<std::string, std::vector<ProductIngredient>> recipes;
        // Products of the new lines and of the old ones both get a key, since a removed product's
        // stock moves too. emplace leaves an existing key alone, so a product on both sides has
        // its recipe read once.
        for (const SaleItem& line : edited->lines) {
          if (line.productId) recipes.emplace(*line.productId, std::vector<ProductIngredient>{});
        }
        for (const std::string& productId : productsBefore) recipes.emplace(productId, std::vector<ProductIngredient>{});
        for (auto& [productId, recipe] : recipes) recipe = ProductsDao::getIngredientsForProductOn(session, productId);
        return Edited{std::move(*edited), std::move(newLinesText), std::move(recipes)};
      },
      [stored = *stored, oldLinesText, quantityChangeByProduct, reason,
       removedItemIds = edit.removedItemIds](const std::optional<Edited>& edited) {
        if (!edited) return StoredChanges{};
        const EditedSale& now = edited->now;
        // The captured map is constant in this function, so the new quantities are added to a
        // copy.
        std::map<std::string, int> quantityChange = quantityChangeByProduct;
        for (const SaleItem& line : now.lines) {
          if (line.productId) quantityChange[*line.productId] += static_cast<int>(line.quantity);
        }
        // The new audit values go before the old ones. The old text was made before the job and
        // the new one inside it, so each describes the lines of its own moment.
        return stored_rows::editedSale(now.sale, now.lines, SalesDao::saleEditAuditValues(now.sale, edited->newLinesText),
                                       SalesDao::saleEditAuditValues(stored, oldLinesText), quantityChange, reason,
                                       removedItemIds, edited->recipes);
      },
      "Sale edit", {"sales", "sale_items", "products", "ingredients", "working_turns"});
  co_await std::move(writing);
}

// The administrator check comes before the job is made. The reason has no parameter name because
// it is not used on this device.
Task<CommandResult> LocalSalesRepository::deleteById(std::string id, std::optional<std::string>) {
  interceptor_->requireAdmin();
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, sales_->attachedDatabase(),
      [id](DatabaseSession& session) { return SalesDao::deleteSaleOn(session, id); },
      [id](const int&) { return StoredChanges{storedDelete("sale", id)}; }, "Sale delete");
  co_await std::move(writing);
  // Reached only when the awaited write did not throw; a failure goes to the caller as an
  // exception, not as a result.
  co_return CommandResult::localSuccess();
}

// From here on the methods only read: they go straight to the DAO and leave the interceptor out,
// as there is nothing to hand over.
Task<std::optional<Sale>> LocalSalesRepository::getSaleById(std::string id) { return sales_->getSaleById(std::move(id)); }
Task<std::vector<SaleItem>> LocalSalesRepository::getSaleItems(std::string saleId) {
  return sales_->getSaleItems(std::move(saleId));
}
// The same question editSale asks. True rules out changes to the lines, while the other fields of
// the sale can still be edited.
Task<bool> LocalSalesRepository::saleLinesLocked(std::string saleId) {
  return sales_->hasLiveComandaOrPreSale(std::move(saleId));
}
Task<std::optional<TransactionItem>> LocalSalesRepository::getTransactionById(std::string id) {
  return sales_->getTransactionById(std::move(id));
}
Task<std::vector<TransactionItem>> LocalSalesRepository::getTransactions() { return sales_->getTransactions(); }

Stream<std::vector<Sale>> LocalSalesRepository::watchAll() { return sales_->watchAllSales(); }
Stream<std::vector<TransactionItem>> LocalSalesRepository::watchTransactions(TransactionFilter filter) {
  return sales_->watchTransactions(std::move(filter));
}

// The first page is a stream, whereas getTransactionsPage answers once for the page that follows a
// given key.
Stream<TransactionsListPage> LocalSalesRepository::watchTransactionsFirstPage(TransactionFilter filter, std::int64_t size) {
  return sales_->watchTransactionsFirstPage(std::move(filter), size);
}

Task<TransactionsListPage> LocalSalesRepository::getTransactionsPage(TransactionFilter filter, TransactionsPageKey after,
                                                                 std::int64_t size) {
  return sales_->getTransactionsPage(std::move(filter), after, size);
}
Stream<SalesSummary> LocalSalesRepository::watchTransactionsSummary(TransactionFilter filter) {
  return sales_->watchTransactionsSummary(std::move(filter));
}
// Here and in the reports below, an absent date is passed on as absent; no default period is
// filled in.
Stream<SalesSummary> LocalSalesRepository::watchSalesSummary(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) {
  return sales_->watchSalesSummary(startDate, endDate);
}
Stream<std::vector<SalesDayTotal>> LocalSalesRepository::watchSalesByDay(std::optional<DateTime> startDate,
                                                                         std::optional<DateTime> endDate) {
  return sales_->watchSalesByDay(startDate, endDate);
}
Stream<std::vector<SalesUserTotal>> LocalSalesRepository::watchSalesByTurn(std::optional<DateTime> startDate,
                                                                           std::optional<DateTime> endDate) {
  return sales_->watchSalesByTurn(startDate, endDate);
}
Stream<std::vector<SalesWeekdayTotal>> LocalSalesRepository::watchSalesByWeekday(std::optional<DateTime> startDate,
                                                                                 std::optional<DateTime> endDate) {
  return sales_->watchSalesByWeekday(startDate, endDate);
}
Stream<SalesGrowth> LocalSalesRepository::watchSalesGrowth(std::optional<DateTime> startDate,
                                                           std::optional<DateTime> endDate,
                                                           std::optional<SalesGrowthWindow> previous) {
  return sales_->watchSalesGrowth(startDate, endDate, previous);
}
Stream<CustomerStats> LocalSalesRepository::watchCustomerStats(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  return sales_->watchCustomerStats(startDate, endDate);
}
Stream<std::vector<TopCustomer>> LocalSalesRepository::watchTopCustomers(std::optional<DateTime> startDate,
                                                                         std::optional<DateTime> endDate, int limit) {
  return sales_->watchTopCustomers(startDate, endDate, limit);
}
Stream<std::vector<TopProduct>> LocalSalesRepository::watchTopProducts(std::optional<DateTime> startDate,
                                                                       std::optional<DateTime> endDate, int limit) {
  return sales_->watchTopProducts(startDate, endDate, limit);
}
Stream<ProfitReport> LocalSalesRepository::watchProfitReport(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) {
  return sales_->watchProfitReport(startDate, endDate);
}
Stream<std::vector<ProfitDayTotal>> LocalSalesRepository::watchProfitByDay(std::optional<DateTime> startDate,
                                                                           std::optional<DateTime> endDate) {
  return sales_->watchProfitByDay(startDate, endDate);
}
Stream<std::vector<DeadStockProduct>> LocalSalesRepository::watchDeadStock(std::optional<DateTime> startDate,
                                                                           std::optional<DateTime> endDate) {
  return sales_->watchDeadStock(startDate, endDate);
}
// Takes no period, unlike the reports around it.
Stream<InventoryValuation> LocalSalesRepository::watchInventoryValuation() {
  return sales_->watchInventoryValuation();
}
// Bound to one working turn by its id rather than to a range of dates.
Stream<ZReport> LocalSalesRepository::watchZReport(std::string workingTurnId) {
  return sales_->watchZReport(std::move(workingTurnId));
}

}  // namespace tarvex
