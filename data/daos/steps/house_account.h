// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "data/models/built_in_payment_methods.h"

namespace tarvex {

class DatabaseSession;

/// Worker side: true when the payment method with that id carries the house
/// account's label (kHouseAccount), so the sale is stored with total, amount
/// paid and change 0, at creation and at every edit. An id that names no
/// method is an ordinary payment.
bool isHouseAccountMethod(DatabaseSession& session, const std::string& paymentMethodId);

}  // namespace tarvex
