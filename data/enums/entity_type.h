// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The kinds of entities that are replicated, logged and addressed by the sync protocol.
enum class EntityType {
  product,
  currency,
  ingredient,
  user,
  sale,
  saleItem,
  workingTurn,
  customer,
  supplier,
  expense,
  purchase,
  purchaseItem,
  saleReturn,
  saleReturnItem,
  stockMovement,
  appSetting,
  area,
  comanda,
  comandaItem,
  userArea,
  preSale,
  merma,
  expenseCategory,
  cartInstance,
  cartItem,
  fixedExpense,
  payrollConfig,
  payrollRun,
  payrollItem,
  paymentMethod,
  tax,
  productCategory,
  exchangeRate,
  auditLog,
  productIngredient,
};

template <>
struct EnumTraits<EntityType> {
  static constexpr std::string_view typeName = "EntityType";
  static constexpr std::array<std::string_view, 35> names{
      "product", "currency", "ingredient", "user", "sale", "saleItem", "workingTurn", "customer", "supplier", "expense", "purchase", "purchaseItem", "saleReturn", "saleReturnItem", "stockMovement", "appSetting", "area", "comanda", "comandaItem", "userArea", "preSale", "merma", "expenseCategory", "cartInstance", "cartItem", "fixedExpense", "payrollConfig", "payrollRun", "payrollItem", "paymentMethod", "tax", "productCategory", "exchangeRate", "auditLog", "productIngredient",
  };
};

/// Case-insensitive name, "return" (any case) read as saleReturn.
/// @throw UnsupportedOperation "Unknown entity type: " + the text as passed
EntityType entityTypeFromName(std::string_view text);
/// As entityTypeFromName, but nullopt where it would fail.
std::optional<EntityType> entityTypeFromNameOrNull(std::string_view text);

}  // namespace tarvex
