// SPDX-License-Identifier: MIT
#pragma once
// The inventory tab's stock table without its widgets: one row per product
// and ingredient with its computed stock status, the filter that lives as
// long as the process, the rows it lets through, the table's columns and the
// exports' filter line. Reads only.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/providers/provider.h"
#include "core/values/value_type.h"
#include "data/enums/stock_entity_type.h"
#include "data/enums/unit_type.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

enum class InventoryStockStatus { inStock, lowStock, outOfStock, inactive };
enum class InventoryStockTypeFilter { all, product, ingredient };
enum class InventoryStockStatusFilter { all, inStock, lowStock, outOfStock, inactive };

/// sDisponible, sStockBajo, sSinStock, sInactivo.
std::string inventoryStockStatusLabel(const AppLocalizations& l10n, InventoryStockStatus status);
/// sTodos, sProductos, productIngredients.
std::string inventoryStockTypeFilterLabel(const AppLocalizations& l10n, InventoryStockTypeFilter type);
/// sTodos, then the labels of the four statuses.
std::string inventoryStockStatusFilterLabel(const AppLocalizations& l10n, InventoryStockStatusFilter status);

/// @brief One product or ingredient as the stock table shows it.
struct InventoryStockItem {
  std::string id{};
  StockEntityType entityType = StockEntityType::product;
  std::string name{};
  std::string code{};  ///< "" when the article has none
  double stock = 0.0;
  double minStock = 0.0;  ///< a product's whole minimum, an ingredient's real one
  double unitCost = 0.0;
  bool isActive = true;                ///< always true for an ingredient
  std::optional<UnitType> unit{};      ///< absent for a product

  static InventoryStockItem fromProduct(const Product& product);
  static InventoryStockItem fromIngredient(const Ingredient& ingredient);

  double stockValue() const { return stock * unitCost; }
  /// The unit's label ("kilogramo (kg)"), sUnidad without a unit.
  std::string unitLabel(const AppLocalizations& l10n) const;
  /// Inactive first; then out of stock at 0 or less; then low at or below
  /// the minimum; else in stock.
  InventoryStockStatus status() const;

  bool operator==(const InventoryStockItem&) const = default;
  static constexpr std::string_view typeName = "InventoryStockItem";
  static constexpr auto fields = std::tuple{
      field("id", &InventoryStockItem::id),         field("entityType", &InventoryStockItem::entityType),
      field("name", &InventoryStockItem::name),     field("code", &InventoryStockItem::code),
      field("stock", &InventoryStockItem::stock),   field("minStock", &InventoryStockItem::minStock),
      field("unitCost", &InventoryStockItem::unitCost), field("isActive", &InventoryStockItem::isActive),
      field("unit", &InventoryStockItem::unit)};
};

struct InventoryStockFilterState {
  std::string searchQuery{};  ///< as typed; trimmed only where it is used
  InventoryStockStatusFilter status = InventoryStockStatusFilter::all;
  InventoryStockTypeFilter type = InventoryStockTypeFilter::all;
  bool operator==(const InventoryStockFilterState&) const = default;
};

/// @brief The stock table's filter; kept for the life of the application,
/// so it survives leaving the inventory tab.
class InventoryStockFilter : public ListFilter<InventoryStockFilterState> {
 public:
  void setStatus(InventoryStockStatusFilter status) { setField(&InventoryStockFilterState::status, status); }
  void setType(InventoryStockTypeFilter type) { setField(&InventoryStockFilterState::type, type); }
};

extern const NotifierProvider<InventoryStockFilter> inventoryStockFilterProvider;
/// Every product (active or not) in the repository's order, then every
/// ingredient; nothing until both repositories have given a list, then a
/// new list whenever either changes.
extern const StreamProvider<std::vector<InventoryStockItem>> inventoryStockItemsProvider;
/// The rows the filter lets through, in the same order; loading and failing
/// with the unfiltered list.
extern const Provider<AsyncValue<std::vector<InventoryStockItem>>> filteredInventoryStockItemsProvider;

/// The rows of the type and status chosen whose name, code, type label, unit
/// label or status label holds the trimmed query (accents and case aside).
std::vector<InventoryStockItem> filterInventoryStockItems(const AppLocalizations& l10n,
                                                          const std::vector<InventoryStockItem>& items,
                                                          const InventoryStockFilterState& filter);

/// A whole value without decimals ("12"), any other with two ("2.50").
std::string inventoryQuantityText(double value);

/// A status, a type and a query that is not blank count one each.
int activeInventoryStockFilters(const InventoryStockFilterState& filter);

/// "Búsqueda: … | Tipo: … | Estado: …" of what is set, noFiltersApplied else.
std::string inventoryStockFilterDescription(const AppLocalizations& l10n, const InventoryStockFilterState& filter);

/// Type, code, article, stock, minimum, unit, unit cost, stock value and
/// status; each sorts and exports by its value.
std::vector<SortableColumn<InventoryStockItem>> inventoryStockColumns(const AppLocalizations& l10n);

}  // namespace tarvex

TARVEX_VALUE_HASH(tarvex::InventoryStockItem)
