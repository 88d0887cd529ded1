// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/payment_method_providers.h"

#include "repositories/payment_methods/payment_method_repository_provider.h"

namespace tarvex {

// Republishes the current repository's watchAll stream; ref.watch restarts it when that repository
// is replaced, and autoDispose lets it end once nobody listens.
const StreamProvider<std::vector<PaymentMethodModel>> watchPaymentMethodsProvider(
    [](Ref& ref) { return ref.watch(paymentMethodRepositoryProvider)->watchAll(); },
    {.autoDispose = true, .name = "watchPaymentMethodsProvider"});

}  // namespace tarvex
