// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

class DatabaseSession;

/// The label of the house-account payment method, compared exactly (case and
/// spaces count). A sale paid with it is stored with total, amount paid and
/// change 0, at creation and at every edit.
inline constexpr std::string_view kHouseAccountLabel = "Cuenta casa";

/// Worker side: true when the payment method with that id is the house
/// account. An id that names no method is an ordinary payment.
bool isHouseAccountMethod(DatabaseSession& session, const std::string& paymentMethodId);

}  // namespace tarvex
