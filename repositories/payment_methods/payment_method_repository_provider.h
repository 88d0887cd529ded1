// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/payment_methods/payment_method_repository.h"

namespace tarvex {

/// LocalPaymentMethodRepository in local and server mode. The local one is
/// built first in every mode (a client reads its replica through it); the
/// client-mode wrapper that writes by command comes with the sync client.
extern const RepositoryProvider<PaymentMethodRepository> paymentMethodRepositoryProvider;

}  // namespace tarvex
