// SPDX-License-Identifier: MIT
#include "presentation/pos/payment_checkout.h"

#include "core/providers/provider_container.h"
#include "presentation/pos/cart_providers.h"

namespace tarvex {

// Carries the confirmed payment, the customer and the total over to the cart notifier's
// processPayment and passes its result on as this task's own. The local shared pointer keeps the
// notifier object alive until the checkout ends, even if its provider is disposed of meanwhile.
Task<std::optional<std::string>> checkoutActiveCart(ProviderContainer& container, SalePayment sale) {
  std::shared_ptr<CartNotifier> cart = container.read(cartProvider.notifier());
  CartNotifier::Payment payment{.method = std::move(sale.payment.method),
                                .amountPaid = sale.payment.amountPaid,
                                .change = sale.payment.change,
                                .currencyId = std::move(sale.payment.currencyId),
                                .customerId = std::move(sale.customerId),
                                .evidence = std::move(sale.payment.evidence),
                                .exchangeRate = sale.payment.exchangeRate,
                                .total = sale.total};
  auto checkout = cart->processPayment(std::move(payment));
  co_return co_await std::move(checkout);
}

}  // namespace tarvex
