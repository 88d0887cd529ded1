// SPDX-License-Identifier: MIT
#pragma once

// The immutable snapshots in which screens show products and ingredients.
// A value is never changed: a new one is built instead. Their columns are
// the "view" lists of the table declarations (data/tables/*.json).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/daos/products_dao.h"
#include "data/enums/unit_type.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "data/types/date_time.h"
#include "repositories/images/platform_image.h"

namespace tarvex {

struct IngredientViewModel {
#include "repositories/lists/ingredients_view_members.inc"

  static IngredientViewModel fromIngredient(const Ingredient& ingredient, bool includeImages = true);

  /// Strictly below the minimum stock.
  bool isStockMin() const noexcept { return stock < stockMin; }

  bool operator==(const IngredientViewModel&) const = default;
  std::size_t hash() const noexcept;
};

/// One recipe line: the ingredient (without images) and what one unit of the
/// product consumes of it.
struct ProductIngredientsModel {
  IngredientViewModel ingredient;
  double quantity = 0;

  static ProductIngredientsModel fromProductIngredient(const Ingredient& ingredient, double quantity);

  bool operator==(const ProductIngredientsModel&) const = default;
  std::size_t hash() const noexcept;
};

/// The product's declared view columns (data/tables/products.json), then its recipe.
struct ProductViewModel {
#include "repositories/lists/products_view_members.inc"
  std::optional<std::vector<ProductIngredientsModel>> ingredients;

  /// The product's tax is not carried.
  static ProductViewModel fromProduct(const Product& product,
                                      std::optional<std::vector<ProductIngredientsModel>> ingredients,
                                      bool includeImages);
  static ProductViewModel fromEntity(const Product& product, bool includeImages = true);
  /// With its recipe, one line per (ingredient, quantity) pair; without images.
  static ProductViewModel fromProductWithRecipe(const ProductWithRecipe& product);

  /// Strictly below the minimum stock.
  bool isStockMin() const noexcept { return stock < static_cast<double>(stockMin); }
  /// "Activo" or "Inactivo" in the current language.
  std::string activeText() const;

  bool operator==(const ProductViewModel&) const = default;
  std::size_t hash() const noexcept;
};

/// A product or an ingredient, for the views that show both alike.
using InventoryItemViewModel = std::variant<ProductViewModel, IngredientViewModel>;

const std::string& itemId(const InventoryItemViewModel& item);
const std::string& itemName(const InventoryItemViewModel& item);
bool isStockMin(const InventoryItemViewModel& item);

}  // namespace tarvex

template <>
struct std::hash<tarvex::IngredientViewModel> {
  std::size_t operator()(const tarvex::IngredientViewModel& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<tarvex::ProductIngredientsModel> {
  std::size_t operator()(const tarvex::ProductIngredientsModel& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<tarvex::ProductViewModel> {
  std::size_t operator()(const tarvex::ProductViewModel& v) const noexcept { return v.hash(); }
};
