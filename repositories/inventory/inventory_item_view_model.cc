// SPDX-License-Identifier: MIT
#include "repositories/inventory/inventory_item_view_model.h"

#include "core/l10n/app_localizations.h"
#include "core/values/value_type.h"

namespace tarvex {
namespace {

std::optional<std::vector<PlatformImage>> imagesOf(const std::optional<ImageList>& stored, bool includeImages) {
  if (!includeImages || !stored || stored->empty()) return std::nullopt;
  return PlatformImage::fromBytesList(*stored);
}

std::size_t dateHash(const DateTime& time) { return std::hash<std::int64_t>()(time.microsecondsSinceEpoch()); }

std::size_t dateHash(const std::optional<DateTime>& time) { return time ? dateHash(*time) + 1 : 0; }

template <class... T>
std::size_t combined(const T&... parts) {
  std::size_t seed = 0;
  (hashCombine(seed, valueHash(parts)), ...);
  return seed;
}

}  // namespace

IngredientViewModel IngredientViewModel::fromIngredient(const Ingredient& ingredient, bool includeImages) {
  return {.id = ingredient.id,
          .name = ingredient.name,
          .code = ingredient.code.value_or(""),
          .unitaryPriceBuy = ingredient.unitaryPriceBuy,
          .unit = ingredient.unit,
          .stock = ingredient.stock,
          .stockMin = ingredient.stockMin,
          .description = ingredient.description,
          .images = imagesOf(ingredient.images, includeImages),
          .createdAt = ingredient.createdAt,
          .updatedAt = ingredient.updatedAt};
}

std::size_t IngredientViewModel::hash() const noexcept {
  return combined(id, name, code, unitaryPriceBuy, static_cast<int>(unit), stock, stockMin, description, images,
                  dateHash(createdAt), dateHash(updatedAt));
}

ProductIngredientsModel ProductIngredientsModel::fromProductIngredient(const Ingredient& ingredient, double quantity) {
  return {.ingredient = IngredientViewModel::fromIngredient(ingredient, false), .quantity = quantity};
}

std::size_t ProductIngredientsModel::hash() const noexcept { return combined(ingredient, quantity); }

ProductViewModel ProductViewModel::fromProduct(const Product& product,
                                               std::optional<std::vector<ProductIngredientsModel>> ingredients,
                                               bool includeImages) {
  return {.id = product.id,
          .name = product.name,
          .code = product.code.value_or(""),
          .unitaryPriceBuy = product.unitaryPriceBuy,
          .unitaryPriceSell = product.unitaryPriceSell,
          .stock = product.stock,
          .stockMin = product.stockMin,
          .description = product.description,
          .images = imagesOf(product.images, includeImages),
          .areaId = product.areaId,
          .categoryId = product.categoryId,
          .active = product.active,
          .createdAt = product.createdAt,
          .updatedAt = product.updatedAt,
          .ingredients = std::move(ingredients)};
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

std::string ProductViewModel::activeText() const {
  auto l10n = currentL10n();
  return std::string(active ? l10n->sActivo() : l10n->sInactivo());
}

std::size_t ProductViewModel::hash() const noexcept {
  return combined(id, name, code, unitaryPriceBuy, unitaryPriceSell, stock, stockMin, description, images, areaId,
                  categoryId, active, dateHash(createdAt), dateHash(updatedAt), ingredients);
}

const std::string& itemId(const InventoryItemViewModel& item) {
  return std::visit([](const auto& v) -> const std::string& { return v.id; }, item);
}

const std::string& itemName(const InventoryItemViewModel& item) {
  return std::visit([](const auto& v) -> const std::string& { return v.name; }, item);
}

bool isStockMin(const InventoryItemViewModel& item) {
  return std::visit([](const auto& v) { return v.isStockMin(); }, item);
}

}  // namespace tarvex
