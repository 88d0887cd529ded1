// SPDX-License-Identifier: MIT
#pragma once
// The ingredient editor's state holder: its controls with the editor's
// validators, the picture prefill, and the save, which runs once at a time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"
#include "data/enums/unit_type.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/saving_notifier.h"
#include "repositories/images/platform_image.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

class ProviderContainer;

struct IngredientFormModel {
  std::string name;
  std::string code;  // "" for none
  double unitaryPriceBuy = 0;
  std::optional<double> stock{};
  std::optional<double> stockMin{};
  std::optional<UnitType> unit{};
  std::optional<std::string> description{};
  std::optional<std::vector<PlatformImage>> images{};

  static IngredientFormModel fromIngredient(const Ingredient& ingredient);
  static IngredientFormModel fromIngredientViewModel(const IngredientViewModel& ingredient);
  bool operator==(const IngredientFormModel&) const = default;
};

struct UpsertIngredientParam {
  std::string id;
  IngredientFormModel ingredient;

  static UpsertIngredientParam fromIngredient(const Ingredient& ingredient);
  static UpsertIngredientParam fromIngredientViewModel(const IngredientViewModel& ingredient);
  bool operator==(const UpsertIngredientParam&) const = default;
};

struct IngredientFormState {
  bool valid = false;
  bool saving = false;
  std::optional<UnitType> unit{};
  bool operator==(const IngredientFormState&) const = default;
};

/// "Precio por " and the chosen unit's label (the piece's while none).
std::string ingredientPriceLabel(std::optional<UnitType> unit);

class IngredientFormNotifier : public SavingNotifier<IngredientFormState> {
 public:
  static constexpr const char* kName = "name";
  static constexpr const char* kCode = "code";
  static constexpr const char* kPrice = "unitaryPriceBuy";
  static constexpr const char* kStock = "stock";
  static constexpr const char* kStockMin = "stockMin";
  static constexpr const char* kUnit = "unit";  ///< the unit's stored name
  static constexpr const char* kDescription = "description";
  static constexpr const char* kImages = "images";

  IngredientFormNotifier(ProviderContainer& container, std::optional<UpsertIngredientParam> param,
                         std::optional<std::string> prefillCode = std::nullopt);
  ~IngredientFormNotifier() override;

  bool editing() const { return param_.has_value(); }
  const std::shared_ptr<FormGroup>& form() const { return form_; }
  const std::shared_ptr<DirtyTracker>& tracker() const { return tracker_; }
  template <class T>
  std::shared_ptr<FormControl<T>> control(const char* name) const {
    return form_->controlAs<T>(name);
  }
  std::optional<UnitType> unit() const;
  void chooseUnit(UnitType unit);

  void prefillImages(std::vector<PlatformImage> images);
  IngredientFormModel model() const;

  /// As the product form's save: refused while invalid (all marked touched)
  /// or while a save runs; true once written.
  Task<bool> save();

 private:
  void refresh();

  ProviderContainer& container_;
  std::optional<UpsertIngredientParam> param_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  SubscriptionBag changes_;
};

}  // namespace tarvex
