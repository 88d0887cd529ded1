// SPDX-License-Identifier: MIT
#include "data/enums/stock_entity_type.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kLabels{{
    {"sProducto", "Producto"},
    {"sIngrediente", "Ingrediente"},
}};

}  // namespace

std::string label(StockEntityType member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(StockEntityType member) { return kLabels[enumIndex(member)].first; }

StockEntityType stockEntityTypeFromDbValue(std::string_view text) {
  if (auto member = enumByName<StockEntityType>(text)) return *member;
  throw UnsupportedOperation("Unknown stock entity type: " + std::string(text));
}

}  // namespace tarvex
