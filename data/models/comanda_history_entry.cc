// SPDX-License-Identifier: MIT
#include "data/models/comanda_history_entry.h"

#include <stdexcept>

#include "core/values/value_type.h"

namespace tarvex {
namespace {

// Rebuilds a kitchen order and the rows around it from one JSON object. The order itself is
// required, the single rows around it stay empty when presentMember finds nothing, and the lines
// are appended last to a list that starts empty.
template <class Row>
std::optional<Row> optionalRow(const nlohmann::ordered_json& json, const char* key) {
  if (const auto* value = presentMember(json, key)) return Row::fromJson(*value);
  return std::nullopt;
}

}  // namespace

ComandaHistoryEntry ComandaHistoryEntry::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object() || presentMember(json, "comanda") == nullptr) {
    throw std::invalid_argument("A kitchen-order history entry needs its \"comanda\"");
  }
  // The values are matched to the fields by position, so they must follow the declaration order;
  // the bare braces are the items.
  ComandaHistoryEntry result{Comanda::fromJson(*presentMember(json, "comanda")),
                             optionalRow<Area>(json, "area"),
                             {},
                             optionalRow<CartInstance>(json, "cartInstance"),
                             optionalRow<User>(json, "user"),
                             optionalRow<WorkingTurn>(json, "workingTurn")};
  if (const auto* items = presentMember(json, "items")) {
    if (!items->is_array()) throw std::invalid_argument("\"items\" must be a list");
    for (const auto& element : *items) {
      const auto* item = element.is_object() ? presentMember(element, "item") : nullptr;
      // Checked before the product, so an element without its item fails the whole entry even when
      // its product is missing too.
      if (item == nullptr) throw std::invalid_argument("Each element of \"items\" needs its \"item\"");
      // As in the local query: a line whose product row is missing is left out.
      if (const auto* product = presentMember(element, "product")) {
        result.items.emplace_back(ComandaItem::fromJson(*item), Product::fromJson(*product));
      }
    }
  }
  return result;
}

}  // namespace tarvex
