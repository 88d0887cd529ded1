// SPDX-License-Identifier: MIT
#include "data/models/turn_details.h"

#include <nlohmann/json.hpp>

namespace tarvex {
namespace {

// A present, non-null field of the wrong type spoils the whole sheet.
std::optional<std::string> turnSnapshotField(const nlohmann::json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw TurnSnapshotError(std::string("Snapshot item field \"") + key + "\" is not a text");
  return found->get<std::string>();
}

}  // namespace

std::vector<TurnSnapshotItem> decodeTurnSnapshot(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line turns into an empty sheet.
  const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return {};
  const auto list = document.find("items");
  if (list == document.end() || !list->is_array()) return {};
  std::vector<TurnSnapshotItem> items;
  for (const nlohmann::json& element : *list) {
    if (!element.is_object()) continue;
    TurnSnapshotItem item;
    item.id = turnSnapshotField(element, "id").value_or("");
    item.name = turnSnapshotField(element, "name").value_or("-");
    item.code = turnSnapshotField(element, "code").value_or("-");
    item.unit = turnSnapshotField(element, "unit");
    if (const auto stock = element.find("stock"); stock != element.end() && !stock->is_null()) {
      // One bad field discards the items already read, since the exception leaves before the list
      // is returned. A missing or null stock is no error and keeps the default 0.
      if (!stock->is_number()) throw TurnSnapshotError("Snapshot item field \"stock\" is not a number");
      item.stock = stock->get<double>();
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace tarvex
