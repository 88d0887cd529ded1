// SPDX-License-Identifier: MIT
#pragma once
// The product editor's state holder: the form's controls with the editor's
// validators, the recipe lines, the production cost that follows the recipe,
// the selling price it proposes for a new product, and the save, which runs
// once at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/saving_notifier.h"
#include "presentation/products/product_pricing.h"
#include "repositories/images/platform_image.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

class ProviderContainer;

/// One recipe line: what one unit of the product consumes, in the
/// ingredient's own unit.
struct ProductIngredientFormModel {
  IngredientViewModel ingredient;
  double quantity = 0;
  bool operator==(const ProductIngredientFormModel&) const = default;
};

/// The form's values: the declared form columns (data/tables/products.json),
/// then the recipe lines.
struct ProductFormModel {
#include "repositories/lists/products_form_members.inc"
  std::vector<ProductIngredientFormModel> ingredients{};

  static ProductFormModel fromProductViewModel(const ProductViewModel& product);
  bool operator==(const ProductFormModel&) const = default;
};

/// A stored product to edit; no parameter means a new one.
struct UpsertProductParam {
  std::string id;
  ProductFormModel product;

  static UpsertProductParam fromProductViewModel(const ProductViewModel& product);
  bool operator==(const UpsertProductParam&) const = default;
};

/// The recipe of a stored product as the editor needs it (the row alone does
/// not carry it): its lines with their ingredients, read through the
/// repositories of the current mode. Lines of deleted ingredients are left out.
Task<UpsertProductParam> loadUpsertProductParam(ProviderContainer& container, std::string productId);

/// The id of the product whose code is exactly `code` (trimmed), through the
/// repository of the current mode; none when no product has it.
Task<std::optional<std::string>> findProductIdByCode(ProviderContainer& container, std::string code);

struct ProductFormState {
  bool valid = false;
  /// A save is running: the save action is busy and a second press does nothing.
  bool saving = false;
  /// The buying price is the production cost (labelled so) while true.
  bool hasIngredients = false;
  /// Bumped whenever a line is added or removed (the line rows are rebuilt).
  int recipeVersion = 0;
  bool operator==(const ProductFormState&) const = default;
};

/// One recipe line of the form: the ingredient and its quantity control.
struct RecipeLine {
  IngredientViewModel ingredient;
  std::shared_ptr<FormControl<double>> quantity;
};

class ProductFormNotifier : public SavingNotifier<ProductFormState> {
 public:
  // The controls of the declared form columns (kName, kPriceBuy, ...).
#include "repositories/lists/products_form_keys.inc"
  /// The recipe as (ingredient id, quantity) pairs, in line order: every
  /// change of a line is a change of the form.
  static constexpr const char* kIngredients = "ingredients";

  using RecipePairs = std::vector<std::pair<std::string, double>>;

  /// `prefillCode` (when not empty) and `initialCategoryId` count only for a
  /// new product; none of the starting values counts as a change.
  ProductFormNotifier(ProviderContainer& container, std::optional<UpsertProductParam> param,
                      std::optional<std::string> prefillCode = std::nullopt,
                      std::optional<std::string> initialCategoryId = std::nullopt);
  ~ProductFormNotifier() override;

  bool editing() const { return param_.has_value(); }
  const std::shared_ptr<FormGroup>& form() const { return form_; }
  const std::shared_ptr<DirtyTracker>& tracker() const { return tracker_; }
  template <class T>
  std::shared_ptr<FormControl<T>> control(const char* name) const {
    return form_->controlAs<T>(name);
  }
  const std::vector<RecipeLine>& lines() const { return lines_; }

  /// A picked ingredient: a line already holding it gains 1, else a line
  /// with quantity 0 is appended.
  void addIngredient(const IngredientViewModel& ingredient);
  void removeLine(std::size_t index);

  /// The pricing basis arrived: a new product's selling price follows it.
  void setPriceData(SuggestedPriceData data);
  bool userEditedPriceSell() const { return userEditedPriceSell_; }

  /// The stored pictures arrived (editing): they fill an empty picture list
  /// without counting as a change.
  void prefillImages(std::vector<PlatformImage> images);

  /// The form's values as the save hands them over; read after validation.
  ProductFormModel model() const;

  /// Writes the product and its recipe. An invalid form is marked touched and
  /// refused (false), as is a press while a save runs. On success the tracker
  /// is reset and true given; failures arrive as AppException.
  Task<bool> save();

 private:
  void appendLine(const IngredientViewModel& ingredient, std::optional<double> quantity);
  void recipeChanged(bool linesChanged);
  void recalculateSuggestedPrice();
  void refresh();

  ProviderContainer& container_;
  std::optional<UpsertProductParam> param_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  std::vector<RecipeLine> lines_;
  std::optional<SuggestedPriceData> priceData_;
  bool userEditedPriceSell_ = false;
  bool applyingSuggestion_ = false;
  SubscriptionBag changes_;
  std::vector<Subscription> lineChanges_;  // one per line, in line order
  bool starting_ = true;
};

}  // namespace tarvex
