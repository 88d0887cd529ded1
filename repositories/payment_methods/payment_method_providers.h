// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/providers/provider.h"
#include "data/models/payment_method_model.h"

namespace tarvex {

/// Every payment method, active or not, by sort order, again after each
/// change of the methods or of the repository.
extern const StreamProvider<std::vector<PaymentMethodModel>> watchPaymentMethodsProvider;

}  // namespace tarvex
