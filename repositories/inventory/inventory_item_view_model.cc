// SPDX-License-Identifier: MIT
#include "repositories/inventory/inventory_item_view_model.h"

#include "core/l10n/app_localizations.h"
#include "core/values/value_type.h"
#include "repositories/lists/ingredients_lists.h"
#include "repositories/lists/products_lists.h"

namespace tarvex {
namespace {

// Builds the view snapshots of products and ingredients from their rows, and computes the hashes
// that go with their equality. The declared columns are copied by fillView and hashed through
// viewFields, both from the table's list, while a product's recipe is set and hashed by hand
// beside them. The partHash overloads choose how one field is hashed, and combined folds the
// fields into one seed. The free functions at the end read either kind of item through the
// variant.
std::size_t partHash(const DateTime& time) { return std::hash<std::int64_t>()(time.microsecondsSinceEpoch()); }

// The added 1 keeps a time whose own hash is 0 apart from an absent time, which gives 0.
std::size_t partHash(const std::optional<DateTime>& time) { return time ? partHash(*time) + 1 : 0; }

std::size_t partHash(UnitType unit) { return valueHash(static_cast<int>(unit)); }

// Takes the types without an overload of their own. For a time, an optional time or a unit the
// plain functions above win over this template.
template <class T>
std::size_t partHash(const T& value) {
  return valueHash(value);
}

template <class... T>
std::size_t combined(const T&... parts) {
  // The fold adds the parts from left to right, starting at 0.
  std::size_t seed = 0;
  (hashCombine(seed, partHash(parts)), ...);
  return seed;
}

// The tuple holds references into the view, so it must be used while that view is alive; nothing
// is copied.
template <class... T>
std::size_t combinedTuple(const std::tuple<const T&...>& parts) {
  return std::apply([](const T&... part) { return combined(part...); }, parts);
}

}  // namespace

IngredientViewModel IngredientViewModel::fromIngredient(const Ingredient& ingredient, bool includeImages) {
  IngredientViewModel view;
  ingredients_lists::fillView(ingredient, view, includeImages);
  return view;
}

std::size_t IngredientViewModel::hash() const noexcept { return combinedTuple(ingredients_lists::viewFields(*this)); }

ProductIngredientsModel ProductIngredientsModel::fromProductIngredient(const Ingredient& ingredient, double quantity) {
  return {.ingredient = IngredientViewModel::fromIngredient(ingredient, false), .quantity = quantity};
}

std::size_t ProductIngredientsModel::hash() const noexcept { return combined(ingredient, quantity); }

// An absent recipe and an empty one are different values: fromEntity passes nullopt, while
// fromProductWithRecipe passes a list even when the product has no lines.
ProductViewModel ProductViewModel::fromProduct(const Product& product,
                                               std::optional<std::vector<ProductIngredientsModel>> ingredients,
                                               bool includeImages) {
  ProductViewModel view;
  products_lists::fillView(product, view, includeImages);
  view.ingredients = std::move(ingredients);
  return view;
}

ProductViewModel ProductViewModel::fromEntity(const Product& product, bool includeImages) {
  return fromProduct(product, std::nullopt, includeImages);
}

ProductViewModel ProductViewModel::fromProductWithRecipe(const ProductWithRecipe& product) {
  std::vector<ProductIngredientsModel> lines;
  lines.reserve(product.ingredients.size());
  for (const auto& [ingredient, quantity] : product.ingredients) {
    lines.push_back(ProductIngredientsModel::fromProductIngredient(ingredient, quantity));
  }
  return fromProduct(product.product, std::move(lines), false);
}

// The catalogue is asked for on each call and the text is copied out, so the result does not
// depend on the local l10n.
std::string ProductViewModel::activeText() const {
  auto l10n = currentL10n();
  return std::string(active ? l10n->sActivo() : l10n->sInactivo());
}

// The recipe is not among viewFields, so it is mixed in after them.
std::size_t ProductViewModel::hash() const noexcept {
  std::size_t seed = combinedTuple(products_lists::viewFields(*this));
  hashCombine(seed, valueHash(ingredients));
  return seed;
}

// The reference points into the item, so it must not outlive it. The lambda spells out its return
// type because a deduced one would be a copy, leaving the reference dangling.
const std::string& itemId(const InventoryItemViewModel& item) {
  return std::visit([](const auto& v) -> const std::string& { return v.id; }, item);
}

const std::string& itemName(const InventoryItemViewModel& item) {
  return std::visit([](const auto& v) -> const std::string& { return v.name; }, item);
}

// Each kind applies its own comparison: with a minimum of 5, a stock of 5 gives false and 4 gives
// true.
bool isStockMin(const InventoryItemViewModel& item) {
  return std::visit([](const auto& v) { return v.isStockMin(); }, item);
}

}  // namespace tarvex
