// SPDX-License-Identifier: MIT
#pragma once
// What the details of one shift read: its inventory sheets (stored or
// estimated), the figures per item, its sales, stock movements and returns.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/enums/movement_type.h"
#include "data/enums/stock_entity_type.h"
#include "data/types/date_time.h"

namespace tarvex {

/// One item of a stored (or estimated) sheet.
struct TurnSnapshotItem {
  std::string code = "-";
  std::string id{};
  std::string name = "-";
  double stock = 0;
  std::optional<std::string> unit{};
  bool operator==(const TurnSnapshotItem&) const = default;
};

/// The two sheets of a shift; approximate when one of them was estimated
/// from the stock movements (shifts without stored snapshots).
struct TurnSheets {
  std::vector<TurnSnapshotItem> initial{};
  std::vector<TurnSnapshotItem> finalSnapshot{};
  bool isApproximate = false;
  bool operator==(const TurnSheets&) const = default;
};

/// One waste record of the shift, newest first in its list.
struct TurnWasteEntry {
  DateTime createdAt{};
  std::optional<std::string> desc{};
  std::string entityId{};
  double qty = 0;
  std::string reasonText = "-";
  bool operator==(const TurnWasteEntry&) const = default;
};

/// A stored snapshot whose item has a field of the wrong type.
class TurnSnapshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The items of a stored snapshot text ({"items": [...]}): none for no text,
/// for text that is not JSON or not of that shape; elements that are not
/// objects are skipped. A null field counts as missing.
/// @throw TurnSnapshotError when "id", "name", "code" or "unit" is not a
/// text, or "stock" not a number.
std::vector<TurnSnapshotItem> decodeTurnSnapshot(const std::optional<std::string>& text);

/// Figures of the shift per item id, each 0 where absent.
using TurnQuantities = std::map<std::string, double, std::less<>>;

/// One product the shift sold: its lines added up (a deleted product's
/// lines form one row with "-" for name and code and no id).
struct TurnProductSales {
  std::string code = "-";
  std::string id{};
  std::string name = "-";
  std::int64_t qty = 0;
  std::int64_t returned = 0;
  double total = 0;
  bool operator==(const TurnProductSales&) const = default;
};

/// What the sales of one payment method hold: their line units and their count.
struct TurnMethodCounts {
  std::int64_t items = 0;
  std::int64_t tickets = 0;
  bool operator==(const TurnMethodCounts&) const = default;
};
using TurnCountsByMethod = std::map<std::string, TurnMethodCounts>;

/// One stock movement of the shift with the name of what moved.
struct TurnStockMovementEntry {
  DateTime createdAt{};
  std::string entityId{};
  std::string entityName = "-";
  StockEntityType entityType = StockEntityType::product;
  MovementType movementType = MovementType::in_;
  double qty = 0;
  std::optional<std::string> reason{};
  bool operator==(const TurnStockMovementEntry&) const = default;
};

/// One return of a sale of the shift (whenever it was made), with its lines
/// as (product name, empty when the product is gone; returned units).
struct TurnReturnEntry {
  DateTime createdAt{};
  std::vector<std::pair<std::string, std::int64_t>> items{};
  std::optional<std::string> notes{};
  std::string reason{};
  double total = 0;
  bool operator==(const TurnReturnEntry&) const = default;
};

}  // namespace tarvex
