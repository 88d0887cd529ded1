// SPDX-License-Identifier: MIT
#pragma once

// The saves and deletes of the ingredient editor, through the repository of
// the current mode; they raise what failed as it came, a Refusal for a rule
// (see InventoryMutationHooks for what they publish).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/enums/unit_type.h"
#include "repositories/images/platform_image.h"
#include "repositories/inventory/inventory_mutation_hooks.h"

namespace tarvex {

/// The ingredient form's values.
struct IngredientFormValues {
  std::string code{};  // blank for none
  std::optional<std::string> description{};
  std::optional<std::vector<PlatformImage>> images{};  // none keeps the stored ones on update
  std::string name{};
  double stock = 0;
  double stockMin = 0;
  UnitType unit{};
  double unitaryPriceBuy = 0;
  bool operator==(const IngredientFormValues&) const = default;
  std::size_t hash() const noexcept;
};

struct UpdateIngredientArgs {
  std::string id;
  IngredientFormValues values;
  bool operator==(const UpdateIngredientArgs&) const = default;
  std::size_t hash() const noexcept;
};

extern const Family<FutureProvider<MutationDone>, IngredientFormValues> createIngredientProvider;
/// An ingredient deleted meanwhile is refused (Refusal ingredientDeleted).
extern const Family<FutureProvider<MutationDone>, UpdateIngredientArgs> updateIngredientProvider;
/// Refuses, published and raised as its in-use Refusal, while a recipe uses
/// the ingredient (asked of this device's database).
extern const Family<FutureProvider<MutationDone>, std::string> deleteIngredientProvider;

}  // namespace tarvex

template <>
struct std::hash<tarvex::IngredientFormValues> {
  std::size_t operator()(const tarvex::IngredientFormValues& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<tarvex::UpdateIngredientArgs> {
  std::size_t operator()(const tarvex::UpdateIngredientArgs& v) const noexcept { return v.hash(); }
};
