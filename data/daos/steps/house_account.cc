// SPDX-License-Identifier: MIT
#include "data/daos/steps/house_account.h"

#include <variant>

#include "data/session/database_session.h"

namespace tarvex {

bool isHouseAccountMethod(DatabaseSession& session, const std::string& paymentMethodId) {
  const sqlite::SqlValue args[] = {paymentMethodId};
  const auto rows = session.select("SELECT label FROM payment_methods WHERE id = ?", args);
  if (rows.empty()) return false;
  const auto* label = std::get_if<std::string>(&rows.front().at(0));
  return label != nullptr && *label == kHouseAccountLabel;
}

}  // namespace tarvex
