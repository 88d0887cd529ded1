// SPDX-License-Identifier: MIT
#include "presentation/ingredients/ingredient_form_model.h"

#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "data/enums/enum_support.h"
#include "presentation/forms/form_validators.h"
#include "repositories/ingredients/ingredient_mutations.h"

namespace tarvex {
namespace {

using Images = std::vector<PlatformImage>;

// Holds the ingredient editor's form, from the values it starts with to the write that saves them.
// An ingredient or its view model is first copied into an IngredientFormModel, whose fields the
// notifier's constructor spreads over named form controls. Each control change then runs
// refresh(), which publishes the validity and the unit as state. save() relies on that published
// validity, collects the controls through model() and either updates or creates, depending on
// whether the notifier was given a param.
FormValidator<std::string> ingredientRequiredText() {
  return [](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value || trimWhiteSpace(*value).empty()) return Validators::requiredKey;
    return std::nullopt;
  };
}

// The editor's minimum: an empty field fails it too.
FormValidator<double> ingredientMinimum(double bound) {
  return [bound](const std::optional<double>& value) -> std::optional<std::string> {
    // With a bound of 0, a stock of 0 passes, while -1 and an empty field both fail.
    if (!value || *value < bound) return Validators::minKey;
    return std::nullopt;
  };
}

// The price's minimum: an empty field is the required rule's.
FormValidator<double> ingredientPositive() {
  return [](const std::optional<double>& value) -> std::optional<std::string> {
    // 0.001 is the smallest price accepted, so 0 and 0.0005 fail. An empty field passes here, so
    // that it does not report a minimum error beside the required one.
    if (value && *value < 0.001) return Validators::minKey;
    return std::nullopt;
  };
}

}  // namespace

IngredientFormModel IngredientFormModel::fromIngredient(const Ingredient& ingredient) {
  IngredientFormModel model{.name = ingredient.name,
                            .code = ingredient.code.value_or(""),
                            .unitaryPriceBuy = ingredient.unitaryPriceBuy,
                            .stock = ingredient.stock,
                            .stockMin = ingredient.stockMin,
                            .unit = ingredient.unit,
                            .description = ingredient.description};
  // Without pictures the field stays empty as an optional, which is distinct from holding an empty
  // list.
  if (ingredient.images) model.images = PlatformImage::fromBytesList(*ingredient.images);
  return model;
}

IngredientFormModel IngredientFormModel::fromIngredientViewModel(const IngredientViewModel& ingredient) {
  return IngredientFormModel{.name = ingredient.name,
                             .code = ingredient.code,
                             .unitaryPriceBuy = ingredient.unitaryPriceBuy,
                             .stock = ingredient.stock,
                             .stockMin = ingredient.stockMin,
                             .unit = ingredient.unit,
                             .description = ingredient.description,
                             .images = ingredient.images};
}

UpsertIngredientParam UpsertIngredientParam::fromIngredient(const Ingredient& ingredient) {
  return UpsertIngredientParam{.id = ingredient.id, .ingredient = IngredientFormModel::fromIngredient(ingredient)};
}

UpsertIngredientParam UpsertIngredientParam::fromIngredientViewModel(const IngredientViewModel& ingredient) {
  return UpsertIngredientParam{.id = ingredient.id,
                               .ingredient = IngredientFormModel::fromIngredientViewModel(ingredient)};
}

// The fallback matches the one in save(), so the label shown before a choice is made names the
// same unit.
std::string ingredientPriceLabel(std::optional<UnitType> unit) {
  return "Precio por " + label(unit.value_or(UnitType::piece));
}

IngredientFormNotifier::IngredientFormNotifier(ProviderContainer& container, std::optional<UpsertIngredientParam> param,
                                               std::optional<std::string> prefillCode)
    : SavingNotifier(IngredientFormState{}), container_(container), param_(std::move(param)) {
  // An empty start means a new ingredient: name, price, stock, minimum and unit then begin with no
  // value, which their validators refuse until they are filled in.
  const std::optional<IngredientFormModel> start = param_ ? std::optional(param_->ingredient) : std::nullopt;
  std::optional<std::string> unitName;
  // The unit control holds the enum's name as text; unit() turns it back into the enum.
  if (start && start->unit) unitName = std::string(enumName(*start->unit));
  form_ = std::make_shared<FormGroup>();
  form_->add(kName, std::make_shared<FormControl<std::string>>(start ? std::optional(start->name) : std::nullopt,
                                                               std::vector{ingredientRequiredText(), Validators::maxLength()}));
  form_->add(kCode, std::make_shared<FormControl<std::string>>(start ? start->code : std::string()));
  form_->add(kPrice, std::make_shared<FormControl<double>>(
                         start ? std::optional(start->unitaryPriceBuy) : std::nullopt,
                         std::vector{Validators::required<double>(), ingredientPositive()}));
  form_->add(kStock, std::make_shared<FormControl<double>>(start ? start->stock : std::nullopt,
                                                           std::vector{ingredientMinimum(0)}));
  form_->add(kStockMin, std::make_shared<FormControl<double>>(start ? start->stockMin : std::nullopt,
                                                              std::vector{ingredientMinimum(0)}));
  form_->add(kUnit, std::make_shared<FormControl<std::string>>(unitName,
                                                               std::vector{Validators::required<std::string>()}));
  form_->add(kDescription, std::make_shared<FormControl<std::string>>(start ? start->description : std::nullopt));
  form_->add(kImages, std::make_shared<FormControl<Images>>(start ? start->images : std::nullopt));
  // Applies to new ingredients only, so a prefilled code cannot replace the code of one being
  // edited. It is set before the tracker is made, which therefore starts from a form that already
  // holds it.
  if (!param_ && prefillCode && !prefillCode->empty()) control<std::string>(kCode)->setValue(*prefillCode);
  tracker_ = DirtyTracker::forForm(form_);
  for (const auto& [name, item] : form_->controls()) {
    // The listeners capture this, so their subscriptions are kept in a member. It is declared last
    // and so is destroyed before the form and the tracker.
    changes_.add(item->changes().listen([this](const FormControlChange&) { refresh(); }));
  }
  // The listeners report later changes only; this call publishes the state of the starting values.
  refresh();
}

IngredientFormNotifier::~IngredientFormNotifier() = default;

std::optional<UnitType> IngredientFormNotifier::unit() const {
  // No name means that nothing has been chosen yet, and the caller gets an empty optional.
  const auto& name = control<std::string>(kUnit)->value();
  if (!name) return std::nullopt;
  return enumByName<UnitType>(*name);
}

void IngredientFormNotifier::chooseUnit(UnitType unit) {
  auto units = control<std::string>(kUnit);
  units->setValue(std::string(enumName(unit)));
  units->markAsTouched();
}

void IngredientFormNotifier::prefillImages(std::vector<PlatformImage> images) {
  auto pictures = control<Images>(kImages);
  // Pictures already in the form win over the prefill, and an empty prefill leaves the control
  // alone.
  if (images.empty() || (pictures->value() && !pictures->value()->empty())) return;
  // Read before the value is set, because the prefill itself would count as a change. A clean form
  // is reset to clean afterwards; if the user had already typed a name, the reset is skipped so
  // that this edit still counts as unsaved.
  const bool wasDirty = tracker_->isDirty();
  pictures->setValue(std::move(images));
  if (!wasDirty) tracker_->reset();
}

// An empty price reads as 0 here, while stock, minimum and unit stay optional, so a caller can
// still tell an empty field from a zero.
IngredientFormModel IngredientFormNotifier::model() const {
  return IngredientFormModel{.name = control<std::string>(kName)->value().value_or(""),
                             .code = control<std::string>(kCode)->value().value_or(""),
                             .unitaryPriceBuy = control<double>(kPrice)->value().value_or(0),
                             .stock = control<double>(kStock)->value(),
                             .stockMin = control<double>(kStockMin)->value(),
                             .unit = unit(),
                             .description = control<std::string>(kDescription)->value(),
                             .images = control<Images>(kImages)->value()};
}

void IngredientFormNotifier::refresh() {
  // Starting from the current state keeps the saving flag as it is when a control changes during a
  // save.
  IngredientFormState next = state();
  next.valid = form_->valid();
  next.unit = unit();
  setState(next);
}

Task<bool> IngredientFormNotifier::save() {
  // Checked first, so a second call during a running save returns false without marking any field.
  if (state().saving) co_return false;
  if (!state().valid) {
    // Marking the controls as touched covers fields the user never visited, and nothing is
    // written.
    form_->markAllAsTouched();
    co_return false;
  }
  // The guard lives in the coroutine's frame, so it lasts across the awaits below and is released
  // on return as well as on an exception.
  const SavingGuard saving(*this);

  // The values are copied before the first await, so edits made while the write runs do not alter
  // what is written.
  const IngredientFormModel values = model();
  // The validators have already refused an empty stock, minimum or unit, so the fallbacks serve to
  // turn optionals into plain values.
  IngredientFormValues form{.code = values.code,
                            .description = values.description,
                            .images = values.images,
                            .name = values.name,
                            .stock = values.stock.value_or(0),
                            .stockMin = values.stockMin.value_or(0),
                            .unit = values.unit.value_or(UnitType::piece),
                            .unitaryPriceBuy = values.unitaryPriceBuy};
  if (param_) {
    auto update = firstResult(container_, updateIngredientProvider(UpdateIngredientArgs{.id = param_->id, .values = form}));
    co_await std::move(update);
  } else {
    auto create = firstResult(container_, createIngredientProvider(form));
    co_await std::move(create);
  }
  // Reached only when the awaited write did not throw; after a failure the tracker is not reset
  // and the exception goes to the caller.
  tracker_->reset();
  co_return true;
}

}  // namespace tarvex
