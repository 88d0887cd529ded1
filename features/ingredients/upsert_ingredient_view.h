// SPDX-License-Identifier: MIT
#pragma once
// The ingredient editor: a dialog that creates an ingredient (no parameter)
// or edits one, with its unit, buying price per unit, stock and pictures.
//
// Widget names: "ingredient-form", "ingredient-form-name", "ingredient-form-code",
// "ingredient-form-description", "ingredient-form-price" (its label
// "ingredient-form-price-title"), "ingredient-form-unit",
// "ingredient-form-stock", "ingredient-form-stock-min",
// "ingredient-form-images", "ingredient-form-cancel", "ingredient-form-save".
#include <optional>
#include <string>

#include "core/async/task.h"
#include "presentation/ingredients/ingredient_form_model.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Opens the editor; `prefillCode` counts only for a new ingredient.
void showUpsertIngredientView(Gtk::Widget& context, ProviderContainer& container,
                              std::optional<UpsertIngredientParam> param = std::nullopt,
                              std::optional<std::string> prefillCode = std::nullopt);

/// What a scanned code does on the ingredients screen: the ingredient that
/// has it opens in its editor, any other code a new one with it.
Task<void> openIngredientForScannedCode(Gtk::Widget& context, ProviderContainer& container, std::string code);

}  // namespace tarvex
