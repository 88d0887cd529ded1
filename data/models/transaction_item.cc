// SPDX-License-Identifier: MIT
#include "data/models/transaction_item.h"

#include <stdexcept>

namespace tarvex {
namespace {

const nlohmann::ordered_json* entry(const nlohmann::ordered_json& json, const char* key) {
  const auto it = json.find(key);
  return it == json.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

TransactionItem TransactionItem::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object() || entry(json, "sale") == nullptr) {
    throw std::invalid_argument("A transaction entry needs its \"sale\"");
  }
  TransactionItem item{Sale::fromJson(*entry(json, "sale")), std::nullopt, std::nullopt, 0};
  if (const auto* user = entry(json, "user")) item.user = User::fromJson(*user);
  if (const auto* currency = entry(json, "currency")) item.currency = Currency::fromJson(*currency);
  if (const auto* count = entry(json, "itemCount")) {
    if (!count->is_number_integer()) throw std::invalid_argument("\"itemCount\" must be an integer");
    item.itemCount = count->get<std::int64_t>();
  }
  return item;
}

}  // namespace tarvex
