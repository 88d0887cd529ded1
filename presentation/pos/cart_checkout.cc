// SPDX-License-Identifier: MIT
// CartNotifier's checkout: the active cart becomes a stored sale, its unsent
// lines go to their areas, the sale and its effects are handed to the other
// terminals, and the cart is emptied onto its next pre-sale. A sale whose
// hand-over fails is taken back whole.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/app_logger.h"
#include "data/daos/checkout_undo.h"
#include "data/enums/enum_support.h"
#include "data/providers/database_providers.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/pos/cart_notifier.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository.h"
#include "repositories/products/product_repository.h"
#include "repositories/sales/sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/working_turns/working_turn_repository.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

// The shown total may differ from a fresh one by rounding only.
constexpr double kCheckoutTotalTolerance = 0.005;

// No discount type stays absent instead of becoming a text; otherwise the enum's own name is what
// the sale and the cart rows receive.
std::optional<std::string> checkoutDiscountName(const std::optional<DiscountType>& type) {
  if (!type) return std::nullopt;
  return std::string(enumName(*type));
}

// One sale line per cart line, in cart order: two lines of the same product stay separate, each
// with its own discount. The price is the product's unit price, while the total is the cart line's
// own figure.
std::vector<SaleLineInput> checkoutLines(const std::vector<CartItemViewModel>& items) {
  std::vector<SaleLineInput> lines;
  lines.reserve(items.size());
  for (const CartItemViewModel& item : items) {
    lines.push_back(SaleLineInput{.discountAmount = item.discountAmount(),
                                  .discountType = checkoutDiscountName(item.discountType),
                                  .discountValue = item.discountValue,
                                  .price = item.product.unitaryPriceSell,
                                  .productId = item.product.id,
                                  .quantity = item.quantity,
                                  .total = item.lineTotal()});
  }
  return lines;
}

// A missing and an empty area id both mean the product has no area to send to. Lines already sent
// are left out so that paying does not order them a second time.
bool checkoutLineIsUnsentWithArea(const CartItemViewModel& line) {
  return line.product.areaId && !line.product.areaId->empty() && !line.isSent();
}

}  // namespace

/// A stored sale and what the checkout knew of it.
struct CartNotifier::SoldCart {
  CartInstanceViewModel instance{};  ///< as it was when paid
  // The pre-sale that was paid. The one the cart moves on to is result.preSaleId, and the two must
  // not be mixed up when undoing.
  std::string preSaleId{};
  std::string workingTurnId{};
  NewSale sale{};
  // Besides the sale id, this holds the amounts added to the working turn, which rollBackSale
  // needs to take them off again.
  CheckoutResult result{};
};

Task<std::optional<std::string>> CartNotifier::processPayment(Payment payment) {
  return alive(processPaymentNow(std::move(payment)));
}

// Runs one checkout at a time and turns its failures into notices. An id comes back only when the
// sale stands; none means a payment was already running, a check refused the cart, the sale was
// rolled back or an error was reported. Cancellation is passed on to the caller instead of being
// reported.
Task<std::optional<std::string>> CartNotifier::processPaymentNow(Payment payment) {
  if (paymentInProgress_) co_return std::nullopt;
  paymentInProgress_ = true;
  std::optional<std::string> saleId;
  std::exception_ptr failed;
  try {
    auto checkout = checkoutActiveCart(std::move(payment));
    saleId = co_await std::move(checkout);
  } catch (const OperationCancelled&) {
    // The flag has to drop on this way out too, or later payments would return at the first check
    // without a word.
    paymentInProgress_ = false;
    throw;
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    // Reporting can itself throw, so it has its own guard that lowers the flag before passing the
    // exception on.
    try {
      notifyCaught(failed);
    } catch (...) {
      paymentInProgress_ = false;
      throw;
    }
  }
  paymentInProgress_ = false;
  co_return saleId;
}

// Checks come first and change nothing, then the sale is stored, kitchen orders are made, the
// hand-over runs and the cart is reset. A refused check notifies and returns none, while
// checkStock throws and leaves the notice to processPaymentNow.
Task<std::optional<std::string>> CartNotifier::checkoutActiveCart(Payment payment) {
  // A copy, not a reference: the cart state may change during the awaits below, and the sale, the
  // kitchen orders and a rollback all have to work from the cart as it was paid.
  const CartInstanceViewModel instance = activeInstance();
  if (instance.items.empty()) {
    notify(AppException::custom(std::string(currentL10n()->sElCarritoEstaVacio())));
    co_return std::nullopt;
  }
  // Guards against a cart that changed after the payment was entered. A total of 116.004 against a
  // payment for 116.00 passes; 116.01 is 0.01 off and is refused.
  if (std::abs(instance.grandTotal() - payment.total) > kCheckoutTotalTolerance) {
    notify(AppException::custom(std::string(currentL10n()->sElTotalDelCarritoCambio())));
    co_return std::nullopt;
  }
  std::shared_ptr<WorkingTurnRepository> turns = ref_.read(workingTurnRepositoryProvider);
  auto readTurn = turns->getOpenTurn();
  const std::optional<WorkingTurn> turn = co_await std::move(readTurn);
  if (!turn) {
    notify(AppException::noOpenWorkingTurn());
    co_return std::nullopt;
  }
  std::vector<SaleLineInput> lines = checkoutLines(instance.items);
  const double total = instance.grandTotal();
  if (!instance.preSaleId || instance.preSaleId->empty()) {
    notify(AppException::custom(std::string(currentL10n()->sNoPreSaleLinkedToCart())));
    co_return std::nullopt;
  }
  const std::string preSaleId = *instance.preSaleId;
  auto readPreSale = preSales()->getById(preSaleId);
  const std::optional<PreSale> preSale = co_await std::move(readPreSale);
  // The cart holds only the pre-sale's id, so its status is read afresh here. A pre-sale that is
  // gone or no longer active cannot be paid.
  if (!preSale || preSale->status != PreSaleStatus::active) {
    notify(AppException::custom(std::string(currentL10n()->sLaPreVentaNoEstaEnEstadoActivo())));
    co_return std::nullopt;
  }
  // Stock is checked before anything is stored, so a shortage needs no rollback.
  auto stock = checkStock(instance.items);
  co_await std::move(stock);

  double taxRate = 0;
  // Rates are added, not compounded: 16 and 8 are stored as 24. The tax amount comes from the cart
  // and is not worked out from this sum.
  for (const Tax& tax : instance.activeTaxes) taxRate += tax.rate;
  SoldCart sold{.instance = instance, .preSaleId = preSaleId, .workingTurnId = turn->id};
  // The amounts are the dialog's, in the base currency, as they came.
  sold.sale = NewSale{.workingTurnId = turn->id,
                      .paymentMethod = payment.method,
                      .total = total,
                      .amountPaid = payment.amountPaid,
                      .change = payment.change,
                      .subtotal = instance.cartSubtotal(),
                      .discount = instance.totalDiscount(),
                      .discountType = checkoutDiscountName(instance.discountType),
                      .discountValue = instance.discountValue,
                      .taxRate = taxRate,
                      .taxAmount = instance.totalTaxAmount(),
                      .taxBreakdown = instance.taxBreakdown(),
                      .currencyId = payment.currencyId,
                      .exchangeRate = payment.exchangeRate,
                      .customerId = payment.customerId,
                      .servedByUserId = requireUser().id,
                      .evidence = payment.evidence,
                      .items = std::move(lines)};
  Checkout checkout{.sale = sold.sale, .cartInstanceId = instance.id, .preSaleId = preSaleId};
  auto store = ref_.read(salesRepositoryProvider)->checkout(std::move(checkout));
  sold.result = co_await std::move(store);
  const std::string saleId = sold.result.saleId;

  // The sale is stored from here on: whatever fails next, the cashier is told
  // so, and a line whose order could not be made can be sent again.
  std::vector<CartItemViewModel> unsentLines;
  std::exception_ptr comandaFailure;
  for (const CartItemViewModel& line : instance.items) {
    // Only the lines that pass this test can end up in unsentLines; the count of a product's lines
    // below still covers the whole cart, sent lines included.
    if (!checkoutLineIsUnsentWithArea(line)) continue;
    try {
      auto ensure = ensureComandaForLine(
          line, ComandaStatus::pendiente,
          EnsureComanda{.linesOfProduct = std::count_if(instance.items.begin(), instance.items.end(),
                                                        [&](const CartItemViewModel& other) {
                                                          return other.product.id == line.product.id;
                                                        }),
                        .preSaleId = preSaleId});
      co_await std::move(ensure);
    } catch (const OperationCancelled&) {
      // Caught ahead of the general handler, which would otherwise log a cancellation as a failed
      // order and carry on with the next line.
      throw;
    } catch (...) {
      AppLogger::error("Kitchen order for sale " + saleId + " not created: " + errorText(std::current_exception()));
      if (!comandaFailure) comandaFailure = std::current_exception();
      // One failed line does not stop the others: if the second of three fails, the third is still
      // tried and only the second is kept for sending again.
      unsentLines.push_back(line);
    }
  }

  if (shouldSync()) {
    // The turn and the pre-sales go out before the sale itself. Of these hand-overs, only a
    // failure of syncSale leads to rollBackSale.
    auto effects = mirrorCheckout(sold);
    co_await std::move(effects);
    std::exception_ptr saleHandOverFailed;
    try {
      // The creation time is set on a copy, so sold.sale stays as it was given to the checkout.
      NewSale mirrored = sold.sale;
      mirrored.createdAt = DateTime::now();
      auto handOver = interceptor()->syncSale(saleId, std::move(mirrored));
      co_await std::move(handOver);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      saleHandOverFailed = std::current_exception();
    }
    // The rollback has to be awaited, and C++ does not allow co_await inside a catch handler, so
    // the exception is carried out here first.
    if (saleHandOverFailed) {
      AppLogger::debug("Sync failed for sale " + saleId + ", rolling back: " + errorText(saleHandOverFailed));
      auto undo = rollBackSale(sold);
      co_await std::move(undo);
      // Looked up again because the instance may have changed or gone during the awaits; one that
      // is gone is not recreated.
      if (std::optional<CartInstanceViewModel> restored = instanceById(instance.id)) {
        restored->items = instance.items;
        restored->discountType = instance.discountType;
        restored->discountValue = instance.discountValue;
        replaceInstance(*restored);
      }
      notify(AppException::custom(std::string(currentL10n()->sErrorDeConexionConElServidor())));
      co_return std::nullopt;
    }
    auto reset = resetActiveInstanceWithNewPreSale(instance.id);
    co_await std::move(reset);
  } else {
    // Without syncing, the pre-sale id returned by the checkout is enough; the other branch clears
    // the cart and asks for a pre-sale through the repositories.
    auto reset = resetActiveInstanceState(instance.id, sold.result.preSaleId);
    co_await std::move(reset);
  }

  // Reached only when the sale stands, since a rolled-back one has returned above. The caller
  // still gets the sale id, and the notice says that the orders are what failed.
  if (comandaFailure) {
    PendingComandas pending{.preSaleId = preSaleId, .lines = std::move(unsentLines)};
    // Counted over the whole cart, not just the unsent lines, so a later attempt passes the same
    // number as the first. With two lines of one product and one of them unsent, the count is
    // still 2.
    for (const CartItemViewModel& line : instance.items) pending.linesOfProduct[line.product.id] += 1;
    pendingComandas_ = std::move(pending);
    notify(AppException::custom(std::string(currentL10n()->sVentaGuardadaLasComandasNoSePudieronEnviar())));
  }
  co_return saleId;
}

// Refuses the sale when a product, or an ingredient of its recipe, has negative stock; exactly
// zero passes. Quantities are not compared here: only the stored stock is looked at. The first
// shortage throws and ends the check.
Task<void> CartNotifier::checkStock(const std::vector<CartItemViewModel>& lines) {
  std::shared_ptr<ProductRepository> productRepository = products();
  std::shared_ptr<IngredientRepository> ingredients = ref_.read(ingredientRepositoryProvider);
  for (const CartItemViewModel& line : lines) {
    auto check = productRepository->isStockNonNegative(line.product.id);
    if (!co_await std::move(check)) throw AppException::noStock();
    auto read = productRepository->getById(line.product.id);
    const std::optional<Product> product = co_await std::move(read);
    // A product that can no longer be read has no recipe to check, so the line is passed over and
    // not refused.
    if (!product) continue;
    auto readRecipe = productRepository->getIngredientsForProduct(line.product.id);
    const std::vector<ProductIngredient> recipe = co_await std::move(readRecipe);
    for (const ProductIngredient& part : recipe) {
      auto checkPart = ingredients->isStockNonNegative(part.ingredientId);
      if (!co_await std::move(checkPart)) throw AppException::noStock();
    }
  }
}

// Hands over what the sale changed around it: the turn's totals, the paid pre-sale and the next
// pre-sale. The first two have a handler each, so a failure in one is logged and does not keep the
// other from being tried.
Task<void> CartNotifier::mirrorCheckout(const SoldCart& sold) {
  std::shared_ptr<SyncInterceptor> handOvers = interceptor();
  // The turn as the checkout left it: other sales may have raised it since
  // the checkout began.
  try {
    auto read = ref_.read(workingTurnRepositoryProvider)->getById(sold.workingTurnId);
    const std::optional<WorkingTurn> turn = co_await std::move(read);
    if (turn) {
      // Sends the turn's accumulated totals as they now stand, not this sale's share of them.
      auto handOver = handOvers->syncWorkingTurnSalesUpdate(turn->id, turn->accumulatedSales, turn->taxAmount);
      co_await std::move(handOver);
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    AppLogger::debug("Sync failed (non-fatal) for working turn sales: " + errorText(std::current_exception()));
  }
  try {
    auto handOver = handOvers->syncPreSalePaid(sold.preSaleId, sold.result.saleId, sold.instance.id);
    co_await std::move(handOver);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    AppLogger::debug("Sync failed (non-fatal) for pre-sale paid: " + errorText(std::current_exception()));
  }
  auto next = syncPreSaleCreate(sold.result.preSaleId, "new pre-sale create");
  co_await std::move(next);
}

// Undoes a stored sale in order: kitchen orders, the sale and its turn amounts, the pre-sale's
// status, then the cart's lines and discounts. Failures are logged and not thrown, except
// cancellation. Only a failed undo of the sale ends the sequence early.
Task<void> CartNotifier::rollBackSale(const SoldCart& sold) {
  const std::string& saleId = sold.result.saleId;
  if (!sold.preSaleId.empty()) {
    // Stays empty when the read below fails, so the cancelling loop does nothing and the undo of
    // the sale still runs.
    std::vector<Comanda> orders;
    try {
      auto read = ref_.read(comandasRepositoryProvider)->getComandasByPreSaleId(sold.preSaleId);
      orders = co_await std::move(read);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      AppLogger::debug("cancelComanda failed (non-fatal): " + errorText(std::current_exception()));
    }
    const std::string reason(currentL10n()->sVentaRevertidaPorFalloDeSync());
    for (const Comanda& order : orders) {
      // Orders in these two states are cancelled; one that has moved on to another state is left
      // as it is.
      if (order.status != ComandaStatus::pendiente && order.status != ComandaStatus::bloqueado) continue;
      try {
        auto cancel = ref_.read(comandaServiceProvider)->cancelComanda(order, reason);
        co_await std::move(cancel);
      } catch (const OperationCancelled&) {
        throw;
      } catch (...) {
        AppLogger::debug("cancelComanda failed (non-fatal): " + errorText(std::current_exception()));
      }
    }
  }
  try {
    std::shared_ptr<AppDatabase> database = ref_.read(databaseProvider);
    // The turn is lowered by the amounts the checkout reported adding, not by figures worked out
    // again from the sale.
    auto undo = undoCheckout(*database, CheckoutUndo{.saleId = saleId,
                                                     .workingTurnId = sold.workingTurnId,
                                                     .turnSalesAdded = sold.result.turnSalesAdded,
                                                     .turnTaxAdded = sold.result.turnTaxAdded,
                                                     .nextPreSaleId = sold.result.preSaleId == sold.preSaleId
                                                                          ? std::string()
                                                                          : sold.result.preSaleId});
    co_await std::move(undo);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    AppLogger::error("Rollback failed for sale " + saleId + ": " + errorText(std::current_exception()));
    // Without the undo the sale may still be stored, so the pre-sale is not reopened and the
    // stored cart is not refilled.
    co_return;
  }
  if (!sold.preSaleId.empty()) {
    try {
      auto reset = preSales()->resetToActive(sold.preSaleId);
      co_await std::move(reset);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      AppLogger::error("Failed to reset pre-sale " + sold.preSaleId + ": " + errorText(std::current_exception()));
    }
  }
  try {
    std::shared_ptr<CartRepository> repository = carts();
    // Each line is added anew and gets a new id, which the discount and notes calls need; the ids
    // in the snapshot would not fit.
    for (const CartItemViewModel& line : sold.instance.items) {
      // The lines come back unsent, holding the units the undo left taken.
      auto add = repository->addItem(sold.instance.id, line.product.id, line.quantity);
      const std::string lineId = co_await std::move(add);
      if (line.discountType && line.discountValue > 0) {
        auto discount = repository->updateItemDiscount(sold.instance.id, lineId, checkoutDiscountName(line.discountType),
                                                       line.discountValue);
        co_await std::move(discount);
      }
      if (line.notes && !line.notes->empty()) {
        auto notes = repository->updateItemNotes(sold.instance.id, lineId, line.notes);
        co_await std::move(notes);
      }
    }
    auto discount = repository->updateInstanceDiscount(sold.instance.id, checkoutDiscountName(sold.instance.discountType),
                                                       sold.instance.discountValue);
    co_await std::move(discount);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    AppLogger::error("Rollback failed for sale " + saleId + ": " + errorText(std::current_exception()));
  }
}

// Leaves the instance with its id, name, active flag and taxes, bound to the given pre-sale;
// items, discount and customer fall back to their defaults. The ids are taken by value so that
// they outlive the suspensions, whatever the caller does with its own strings.
Task<void> CartNotifier::resetActiveInstanceState(std::string instanceId, std::string preSaleId) {
  auto forget = carts()->updateInstanceCustomer(instanceId, std::nullopt, std::nullopt);
  co_await std::move(forget);
  // Read after the await, so that changes made to other instances meanwhile are not overwritten
  // when the state is published.
  CartStateViewModel next = requireState();
  for (CartInstanceViewModel& instance : next.instances) {
    if (instance.id != instanceId) continue;
    instance = CartInstanceViewModel{.id = instance.id,
                                     .name = instance.name,
                                     .isActive = instance.isActive,
                                     .preSaleId = preSaleId,
                                     .activeTaxes = instance.activeTaxes};
  }
  publishCart(std::move(next));
}

// The stored cart is cleared before the new pre-sale is created, and the shown state follows once
// the new id is known. The other terminals are told last, with a zero discount and a customer
// update that names no customer.
Task<void> CartNotifier::resetActiveInstanceWithNewPreSale(std::string instanceId) {
  std::shared_ptr<CartRepository> repository = carts();
  auto clear = repository->clearCart(instanceId);
  co_await std::move(clear);
  auto bind = preSales()->createPreSale(instanceId);
  const std::string preSaleId = co_await std::move(bind);
  auto reset = resetActiveInstanceState(instanceId, preSaleId);
  co_await std::move(reset);
  auto handOver = syncInstanceUpdate(instanceId,
                                     CartInstanceChange{.discountValue = 0.0, .updateDiscount = true, .updateCustomer = true},
                                     "cart instance discount reset");
  co_await std::move(handOver);
}

// ---- Kitchen orders a stored sale could not send -------------------------------------

Task<bool> CartNotifier::sendPendingComandas() { return alive(sendPendingComandasNow()); }

// Tries the lines kept by the last checkout again. True means nothing is left to send, also when
// there was nothing to begin with; false means some lines failed and stay for another call.
Task<bool> CartNotifier::sendPendingComandasNow() {
  if (!pendingComandas_) co_return true;
  // The loop works on a copy, so it does not depend on the member staying unchanged across the
  // awaits.
  PendingComandas pending = *pendingComandas_;
  std::vector<CartItemViewModel> stillUnsent;
  std::exception_ptr failure;
  for (const CartItemViewModel& line : pending.lines) {
    try {
      auto ensure = ensureComandaForLine(
          line, ComandaStatus::pendiente,
          EnsureComanda{.linesOfProduct = pending.linesOfProduct[line.product.id], .preSaleId = pending.preSaleId});
      co_await std::move(ensure);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // Only the first error is published, though each failed line is kept. If two of three lines
      // fail, both remain and one failure is shown.
      if (!failure) failure = std::current_exception();
      stillUnsent.push_back(line);
    }
  }
  if (stillUnsent.empty()) {
    pendingComandas_.reset();
    co_return true;
  }
  // Only the lines shrink; the pre-sale id and the counts per product stay, as the next attempt
  // needs the same values.
  pendingComandas_->lines = std::move(stillUnsent);
  publishFailure(failure);
  co_return false;
}

}  // namespace tarvex
