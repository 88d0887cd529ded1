// SPDX-License-Identifier: MIT
#include "data/daos/steps/house_account.h"

#include <variant>

#include "data/session/database_session.h"
#include "data/sqlite/statement.h"

namespace tarvex {

// Reads the label stored under a payment method's id and compares it with the house account's; a
// label that is not text counts as no match.
bool isHouseAccountMethod(DatabaseSession& session, const std::string& paymentMethodId) {
  sqlite::Statement& label = session.prepare("SELECT label FROM payment_methods WHERE id = ?");
  // The statement belongs to the session, so it must not stay mid-step after either return.
  const sqlite::ResetOnExit done(label);
  label.bind(1, paymentMethodId);
  if (!label.step()) return false;
  const sqlite::SqlValue value = label.columnValue(0);
  const auto* text = std::get_if<std::string>(&value);
  return text != nullptr && isHouseAccountLabel(*text);
}

}  // namespace tarvex
