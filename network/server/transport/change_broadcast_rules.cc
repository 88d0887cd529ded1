// SPDX-License-Identifier: MIT
#include "network/server/transport/change_broadcast_rules.h"

#include <map>

namespace tarvex {

// Holds two stateless rules for a change on its way out: one strips secret fields from user data,
// working on a copy so the caller's value stays intact, and the other looks up which further
// entity types to refresh.
Json sanitizeChangeData(std::string_view entityType, const Json& data) {
  if (entityType != "user" || !data.is_object()) return data;
  Json copy = data;
  for (const char* key : {"password", "currentPassword", "pin", "token"}) copy.erase(key);
  return copy;
}

const std::vector<EntityType>& changeSideEffects(EntityType type) {
  using E = EntityType;
  // Lookups do not chain, so each row must name everything it affects: sale lists product but not
  // productIngredient, although product's own row has it.
  static const std::map<EntityType, std::vector<EntityType>> table{
      {E::sale, {E::saleItem, E::product, E::ingredient}},
      {E::purchase, {E::purchaseItem, E::product, E::ingredient}},
      {E::purchaseItem, {E::product, E::ingredient}},
      {E::saleReturn, {E::saleReturnItem, E::saleItem, E::sale, E::product, E::ingredient}},
      {E::merma, {E::stockMovement, E::product, E::ingredient}},
      {E::stockMovement, {E::product, E::ingredient}},
      {E::product, {E::productIngredient}},
      {E::ingredient, {E::productIngredient}},
      {E::user, {E::userArea}},
      {E::area, {E::comanda, E::comandaItem, E::userArea, E::product}},
      {E::cartInstance, {E::cartItem, E::preSale}},
      {E::comanda, {E::comandaItem}},
      {E::preSale, {E::comanda, E::comandaItem}},
      {E::workingTurn, {E::comanda, E::comandaItem}},
      {E::currency, {E::exchangeRate}},
  };
  // Shared empty result for types without a row; being static, the returned reference stays valid.
  static const std::vector<EntityType> none;
  auto found = table.find(type);
  return found == table.end() ? none : found->second;
}

}  // namespace tarvex
