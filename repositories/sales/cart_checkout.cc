// SPDX-License-Identifier: MIT
#include "repositories/sales/cart_checkout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/enums/enum_support.h"
#include "network/sync/hand_over_journal.h"
#include "repositories/cart/cart_holder.h"
#include "repositories/cart/cart_kitchen_orders.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/sales/sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

// The shown total may differ from a fresh one by rounding only.
constexpr double kCheckoutTotalTolerance = 0.005;

std::optional<std::string> checkoutDiscountName(const std::optional<DiscountType>& type) {
  if (!type) return std::nullopt;
  return std::string(enumName(*type));
}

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

std::int64_t checkoutLinesOfProduct(const std::vector<CartItemViewModel>& items, const std::string& productId) {
  return std::count_if(items.begin(), items.end(),
                       [&](const CartItemViewModel& line) { return line.product.id == productId; });
}

// The unsent lines with a preparation area, in cart order: they go to the
// kitchen with the sale. Lines already sent have their orders.
std::vector<CartSaleKitchenLine> checkoutKitchenLines(const std::vector<CartItemViewModel>& items) {
  std::vector<CartSaleKitchenLine> lines;
  for (const CartItemViewModel& line : items) {
    if (!line.product.areaId || line.product.areaId->empty() || line.isSent()) continue;
    lines.push_back(CartSaleKitchenLine{.cartItemId = line.id,
                                        .productId = line.product.id,
                                        .quantity = line.quantity,
                                        .notes = line.notes,
                                        .areaId = *line.product.areaId,
                                        .linesOfProduct = checkoutLinesOfProduct(items, line.product.id)});
  }
  return lines;
}

// Publishes the instance emptied, without customer or discount, on `preSaleId`.
void publishEmptied(CartHolder& cart, const std::string& instanceId, const std::string& preSaleId) {
  CartStateViewModel next = cart.requireState();
  for (CartInstanceViewModel& instance : next.instances) {
    if (instance.id != instanceId) continue;
    instance = CartInstanceViewModel{.id = instance.id,
                                     .name = instance.name,
                                     .isActive = instance.isActive,
                                     .preSaleId = preSaleId,
                                     .activeTaxes = instance.activeTaxes};
  }
  cart.publishCart(std::move(next));
}

}  // namespace

/// A stored sale and what the checkout knew of it.
struct CartCheckout::SoldCart {
  CartInstanceViewModel instance{};  ///< as it was when paid
  std::string preSaleId{};
  NewSale sale{};
  CartSaleResult result{};
};

Task<std::optional<std::string>> CartCheckout::processPayment(CartHolder& cart, CartPayment payment) {
  if (inProgress_) co_return std::nullopt;
  inProgress_ = true;
  std::optional<std::string> saleId;
  std::exception_ptr failed;
  try {
    auto selling = sell(cart, std::move(payment));
    saleId = co_await std::move(selling);
  } catch (const OperationCancelled&) {
    inProgress_ = false;
    throw;
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    try {
      cart.tellFailure(failed);
    } catch (...) {
      inProgress_ = false;
      throw;
    }
  }
  inProgress_ = false;
  co_return saleId;
}

Task<std::optional<std::string>> CartCheckout::sell(CartHolder& cart, CartPayment payment) {
  const CartInstanceViewModel instance = cart.activeInstance();
  if (instance.items.empty()) {
    cart.tell(std::string(currentL10n()->sElCarritoEstaVacio()));
    co_return std::nullopt;
  }
  // The cart's amounts once: the total the dialog showed is checked against
  // them, and they are what the sale stores.
  const CartAmounts amounts = instance.amounts();
  if (std::abs(amounts.total - payment.total) > kCheckoutTotalTolerance) {
    cart.tell(std::string(currentL10n()->sElTotalDelCarritoCambio()));
    co_return std::nullopt;
  }
  if (!instance.preSaleId || instance.preSaleId->empty()) {
    cart.tell(std::string(currentL10n()->sNoPreSaleLinkedToCart()));
    co_return std::nullopt;
  }

  SoldCart sold{.instance = instance, .preSaleId = *instance.preSaleId};
  // The amounts in the base currency, the paid ones the dialog's as they
  // came; the turn is the open one, found by the operation.
  sold.sale = NewSale{.paymentMethod = payment.method,
                      .total = amounts.total,
                      .amountPaid = payment.amountPaid,
                      .change = payment.change,
                      .subtotal = amounts.subtotal,
                      .discount = amounts.discount,
                      .discountType = checkoutDiscountName(instance.discountType),
                      .discountValue = instance.discountValue,
                      .taxRate = amounts.taxRate,
                      .taxAmount = amounts.taxAmount,
                      .taxBreakdown = amounts.taxBreakdown,
                      .currencyId = payment.currencyId,
                      .exchangeRate = payment.exchangeRate,
                      .customerId = payment.customerId,
                      .servedByUserId = requireCartUser(container_).id,
                      .evidence = payment.evidence,
                      .items = checkoutLines(instance.items)};
  CartSale sale{.checkout = Checkout{.sale = sold.sale, .cartInstanceId = instance.id, .preSaleId = sold.preSaleId},
                .kitchenLines = checkoutKitchenLines(instance.items)};
  // On this device's own database the sale is handed over inside its own
  // transaction: a failed hand-over stored nothing.
  try {
    auto store = container_.read(salesRepositoryProvider)->sellCart(std::move(sale));
    sold.result = co_await std::move(store);
  } catch (const HandOverFailed& failed) {
    AppLogger::debug(std::string("Sync failed for the sale, nothing stored: ") + failed.what());
    cart.tell(std::string(currentL10n()->sErrorDeConexionConElServidor()));
    co_return std::nullopt;
  } catch (const Refusal& refusal) {
    if (refusal.kind() != RefusalKind::preSaleNotFound && refusal.kind() != RefusalKind::preSaleNotPayable) throw;
    cart.tell(std::string(currentL10n()->sLaPreVentaNoEstaEnEstadoActivo()));
    co_return std::nullopt;
  }
  sold.sale.workingTurnId = sold.result.workingTurnId;
  const std::string saleId = sold.result.checkout.saleId;

  // The sale is stored from here on: whatever fails next, the cashier is told
  // so, and a line whose order could not be made can be sent again.
  auto kitchen = sendKitchenLines(cart, sold);
  std::vector<CartItemViewModel> unsentLines = co_await std::move(kitchen);

  if (cartOnOwnDatabase(container_)) {
    // The operation handed the sale, the turn, the pre-sales and the emptied
    // cart over with its commit.
    publishEmptied(cart, instance.id, sold.result.checkout.preSaleId);
  } else {
    // The server's checkout emptied the cart; its customer is forgotten by a
    // command of its own, only when there is one.
    if (instance.selectedCustomerId) {
      auto forget =
          container_.read(cartRepositoryProvider)->updateInstanceCustomer(instance.id, std::nullopt, std::nullopt);
      co_await std::move(forget);
    }
    publishEmptied(cart, instance.id, sold.result.checkout.preSaleId);
  }

  if (!unsentLines.empty()) {
    PendingComandas pending{.preSaleId = sold.preSaleId, .lines = std::move(unsentLines)};
    for (const CartItemViewModel& line : instance.items) pending.linesOfProduct[line.product.id] += 1;
    pending_ = std::move(pending);
    cart.tell(std::string(currentL10n()->sVentaGuardadaLasComandasNoSePudieronEnviar()));
  }
  co_return saleId;
}

Task<std::vector<CartItemViewModel>> CartCheckout::sendKitchenLines(CartHolder& cart, const SoldCart& sold) {
  const std::string& saleId = sold.result.checkout.saleId;
  auto lineOf = [&](const CartSaleKitchenLine& kitchenLine) {
    const auto found = std::find_if(sold.instance.items.begin(), sold.instance.items.end(),
                                    [&](const CartItemViewModel& line) { return line.id == kitchenLine.cartItemId; });
    return *found;
  };
  std::vector<CartItemViewModel> unsent;
  for (const CartSaleKitchenOutcome& outcome : sold.result.kitchen) {
    switch (outcome.fate) {
      case KitchenLineFate::created:
      case KitchenLineFate::sent:
        // Handed over with the sale, in its transaction.
        break;
      case KitchenLineFate::areaGone:
        cart.tell(std::string(currentL10n()->sElAreaDePreparacionYaNoExisteAsigne()));
        break;
      case KitchenLineFate::failed:
        AppLogger::error("Kitchen order for sale " + saleId + " not created: " + outcome.error);
        unsent.push_back(lineOf(outcome.line));
        break;
      case KitchenLineFate::left: {
        std::exception_ptr failure;
        try {
          auto ensure = container_.read(cartKitchenOrdersProvider)->ensureComandaForLine(
              cart, lineOf(outcome.line), ComandaStatus::pendiente,
              CartKitchenOrders::EnsureComanda{.linesOfProduct = outcome.line.linesOfProduct,
                                          .preSaleId = sold.preSaleId,
                                          .workingTurnId = sold.result.workingTurnId});
          co_await std::move(ensure);
        } catch (const OperationCancelled&) {
          throw;
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure) {
          AppLogger::error("Kitchen order for sale " + saleId + " not created: " + errorText(failure));
          unsent.push_back(lineOf(outcome.line));
        }
        break;
      }
    }
  }
  co_return unsent;
}

// ---- Kitchen orders a stored sale could not send -------------------------------------

Task<bool> CartCheckout::sendPendingComandas(CartHolder& cart) {
  if (!pending_) co_return true;
  PendingComandas pending = *pending_;
  std::vector<CartItemViewModel> stillUnsent;
  std::exception_ptr failure;
  for (const CartItemViewModel& line : pending.lines) {
    try {
      auto ensure = container_.read(cartKitchenOrdersProvider)->ensureComandaForLine(
          cart, line, ComandaStatus::pendiente,
          CartKitchenOrders::EnsureComanda{.linesOfProduct = pending.linesOfProduct[line.product.id],
                                      .preSaleId = pending.preSaleId});
      co_await std::move(ensure);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      if (!failure) failure = std::current_exception();
      stillUnsent.push_back(line);
    }
  }
  if (stillUnsent.empty()) {
    pending_.reset();
    co_return true;
  }
  pending_->lines = std::move(stillUnsent);
  cart.tellFailure(failure);
  co_return false;
}

}  // namespace tarvex
