// SPDX-License-Identifier: MIT
#include "repositories/inventory/inventory_item_view_model.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Checks how products and ingredients become view models: the low-stock flag, which fields and
// images are carried over, equality, and the translated active text. The two helpers build
// entities that differ only in the figures a test cares about.
Product row(double stock, std::int64_t stockMin) {
  return {.id = "p", .name = "Latte", .stock = stock, .stockMin = stockMin, .taxId = std::string("iva"),
          .active = true, .createdAt = DateTime::fromSeconds(1'700'000'000)};
}

Ingredient milk(double stock, double stockMin = 0) {
  return {.id = "milk", .name = "Leche", .stock = stock, .stockMin = stockMin, .unit = UnitType::l};
}

TEST(InventoryItemViewModelTest, LowStockIsStrictlyBelowTheMinimum) {
  EXPECT_FALSE(ProductViewModel::fromEntity(row(5, 5)).isStockMin());
  EXPECT_TRUE(ProductViewModel::fromEntity(row(4.5, 5)).isStockMin());
  EXPECT_FALSE(IngredientViewModel::fromIngredient(milk(0)).isStockMin());
  EXPECT_TRUE(IngredientViewModel::fromIngredient(milk(-0.1)).isStockMin());
  // The free functions take the variant-like item type, so one call serves both ingredients and
  // products.
  EXPECT_TRUE(isStockMin(InventoryItemViewModel(IngredientViewModel::fromIngredient(milk(-1)))));
  EXPECT_EQ(itemName(InventoryItemViewModel(ProductViewModel::fromEntity(row(1, 0)))), "Latte");
}

TEST(InventoryItemViewModelTest, FieldsImagesAndEquality) {
  Product p = row(1, 0);
  const ProductViewModel noCode = ProductViewModel::fromEntity(p);
  // A product without a code gives an empty string, while absent images stay nullopt.
  EXPECT_EQ(noCode.code, "");
  EXPECT_EQ(noCode.images, std::nullopt);

  p.images = ImageList(std::vector<Bytes>{{1}, {2}});
  // Passing false leaves the images out although the product has two.
  EXPECT_EQ(ProductViewModel::fromEntity(p, false).images, std::nullopt);
  ASSERT_TRUE(ProductViewModel::fromEntity(p).images.has_value());
  EXPECT_EQ(ProductViewModel::fromEntity(p).images->size(), 2u);
  EXPECT_EQ(ProductViewModel::fromEntity(p), ProductViewModel::fromEntity(p));

  const ProductWithRecipe withRecipe{p, {{milk(3), 0.2}}};
  const ProductViewModel a = ProductViewModel::fromProductWithRecipe(withRecipe);
  ProductWithRecipe other = withRecipe;
  // Only the recipe quantity changes, from 0.2 to 0.3, and that alone must break equality.
  other.ingredients[0].second = 0.3;
  EXPECT_EQ(a, ProductViewModel::fromProductWithRecipe(withRecipe));
  EXPECT_EQ(a.hash(), ProductViewModel::fromProductWithRecipe(withRecipe).hash());
  EXPECT_NE(a, ProductViewModel::fromProductWithRecipe(other));
  // The product still has two images, but the recipe path does not carry them.
  EXPECT_EQ(a.images, std::nullopt);
  EXPECT_EQ(a.ingredients->at(0).ingredient.unit, UnitType::l);
}

TEST(InventoryItemViewModelTest, TheActiveTextFollowsTheLanguage) {
  setDefaultLocaleName("en");
  Product p = row(1, 0);
  EXPECT_EQ(ProductViewModel::fromEntity(p).activeText(), "Active");
  p.active = false;
  EXPECT_EQ(ProductViewModel::fromEntity(p).activeText(), "Inactive");
  setDefaultLocaleName("es");
  // The product is still inactive, so only the locale differs from the check before.
  EXPECT_EQ(ProductViewModel::fromEntity(p).activeText(), "Inactivo");
}

}  // namespace
}  // namespace tarvex
