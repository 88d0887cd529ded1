// SPDX-License-Identifier: MIT
#include "data/models/transaction_item.h"

#include <stdexcept>

#include "core/values/value_type.h"

namespace tarvex {

TransactionItem TransactionItem::fromJson(const nlohmann::ordered_json& json) {
  // The sale is the only required part, checked here because its pointer is dereferenced below
  // without another test.
  if (!json.is_object() || presentMember(json, "sale") == nullptr) {
    throw std::invalid_argument("A transaction entry needs its \"sale\"");
  }
  TransactionItem item{Sale::fromJson(*presentMember(json, "sale")), std::nullopt, std::nullopt, 0};
  if (const auto* user = presentMember(json, "user")) item.user = User::fromJson(*user);
  if (const auto* currency = presentMember(json, "currency")) item.currency = Currency::fromJson(*currency);
  if (const auto* count = presentMember(json, "itemCount")) {
    // The check is on the JSON type, so 2.0 is refused although its value is whole; nothing is
    // rounded or truncated.
    if (!count->is_number_integer()) throw std::invalid_argument("\"itemCount\" must be an integer");
    item.itemCount = count->get<std::int64_t>();
  }
  return item;
}

}  // namespace tarvex
