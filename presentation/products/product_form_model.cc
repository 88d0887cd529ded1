// SPDX-License-Identifier: MIT
#include "presentation/products/product_form_model.h"

#include <map>
#include <utility>

#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "presentation/forms/form_validators.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/lists/products_lists.h"
#include "repositories/products/product_mutations.h"
#include "repositories/products/product_repository.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {
namespace {

using Images = std::vector<PlatformImage>;
using RecipePairs = ProductFormNotifier::RecipePairs;

// A text of blanks only is no value.
FormValidator<std::string> productRequiredText() {
  // An empty result means the text passes; a missing text, "" and "  " all give requiredKey. The
  // trimmed copy serves the test alone.
  return [](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value || trimWhiteSpace(*value).empty()) return Validators::requiredKey;
    return std::nullopt;
  };
}

// The editor's minimum: an empty field fails it too.
template <class T>
FormValidator<T> productMinimum(T bound) {
  // The bound is captured by value, as the validator outlives this call. It is inclusive: with
  // 0.0, 0 passes and -0.01 gives minKey.
  return [bound](const std::optional<T>& value) -> std::optional<std::string> {
    if (!value || *value < bound) return Validators::minKey;
    return std::nullopt;
  };
}

template <class T>
std::shared_ptr<FormControl<T>> productControl(std::optional<T> value, std::vector<FormValidator<T>> validators = {}) {
  return std::make_shared<FormControl<T>>(std::move(value), std::move(validators));
}

}  // namespace

ProductFormModel ProductFormModel::fromProductViewModel(const ProductViewModel& product) {
  ProductFormModel model;
  products_lists::copyFormFields(product, model);
  for (const ProductIngredientsModel& line : product.ingredients.value_or(std::vector<ProductIngredientsModel>{})) {
    model.ingredients.push_back(ProductIngredientFormModel{.ingredient = line.ingredient, .quantity = line.quantity});
  }
  return model;
}

UpsertProductParam UpsertProductParam::fromProductViewModel(const ProductViewModel& product) {
  return UpsertProductParam{.id = product.id, .product = ProductFormModel::fromProductViewModel(product)};
}

// Reads the row, then its recipe, then the ingredients to join to it. Both repositories are taken
// before the first co_await, so later reads do not go back to the container; the id comes by value
// to outlive the suspensions.
Task<UpsertProductParam> loadUpsertProductParam(ProviderContainer& container, std::string productId) {
  std::shared_ptr<ProductRepository> products = container.read(productRepositoryProvider);
  std::shared_ptr<IngredientRepository> ingredients = container.read(ingredientRepositoryProvider);
  auto reading = products->getById(productId);
  std::optional<Product> product = co_await std::move(reading);
  if (!product) throw std::runtime_error("product not found: " + productId);
  auto recipeReading = products->getIngredientsForProduct(productId);
  const std::vector<ProductIngredient> recipe = co_await std::move(recipeReading);
  std::map<std::string, Ingredient> byId;
  // The ingredient list is read once and indexed by id, and not at all for a product without a
  // recipe.
  if (!recipe.empty()) {
    auto all = ingredients->getAll();
    for (Ingredient& ingredient : co_await std::move(all)) byId.emplace(ingredient.id, std::move(ingredient));
  }
  std::vector<ProductIngredientsModel> lines;
  // Walking the recipe rows, not the map, keeps the recipe's order.
  for (const ProductIngredient& row : recipe) {
    auto found = byId.find(row.ingredientId);
    if (found != byId.end()) lines.push_back(ProductIngredientsModel::fromProductIngredient(found->second, row.quantity));
  }
  co_return UpsertProductParam::fromProductViewModel(ProductViewModel::fromProduct(*product, std::move(lines), true));
}

Task<std::optional<std::string>> findProductIdByCode(ProviderContainer& container, std::string code) {
  const std::string wanted = trimWhiteSpace(code);
  // Blank input is answered without a read. Stored codes are compared untrimmed: " 75 " finds
  // "75", not "075".
  if (wanted.empty()) co_return std::nullopt;
  auto reading = container.read(productRepositoryProvider)->getAll();
  for (const Product& product : co_await std::move(reading)) {
    // Products without a code are passed over; if two share a code, the first in the list wins.
    if (product.code && *product.code == wanted) co_return product.id;
  }
  co_return std::nullopt;
}

// The order matters: controls with their starting values, then the recipe, then the tracker, and
// the form's listeners last, so that filling the form neither triggers a suggestion nor marks the
// selling price as typed.
ProductFormNotifier::ProductFormNotifier(ProviderContainer& container, std::optional<UpsertProductParam> param,
                                         std::optional<std::string> prefillCode,
                                         std::optional<std::string> initialCategoryId)
    : SavingNotifier(ProductFormState{}), container_(container), param_(std::move(param)) {
  const std::optional<ProductFormModel> start = param_ ? std::optional(param_->product) : std::nullopt;
  form_ = std::make_shared<FormGroup>();
  form_->add(kName, productControl<std::string>(start ? std::optional(start->name) : std::nullopt,
                                                {productRequiredText(), Validators::maxLength()}));
  form_->add(kCode, productControl<std::string>(start ? start->code : std::string()));
  form_->add(kPriceBuy, productControl<double>(start ? std::optional(start->unitaryPriceBuy) : std::nullopt,
                                               {Validators::required<double>(), productMinimum(0.0)}));
  form_->add(kPriceSell, productControl<double>(start ? std::optional(start->unitaryPriceSell) : std::nullopt,
                                                {Validators::required<double>(), productMinimum(0.0)}));
  // There is no required validator here, yet an empty stock still fails, since productMinimum
  // rejects a missing value.
  form_->add(kStock, productControl<double>(start ? std::optional(start->stock) : std::nullopt, {productMinimum(0.0)}));
  form_->add(kStockMin, productControl<long long>(start ? std::optional<long long>(start->stockMin) : std::nullopt,
                                                  {productMinimum(0LL)}));
  form_->add(kDescription, productControl<std::string>(start ? start->description : std::nullopt));
  form_->add(kImages, productControl<Images>(start ? start->images : std::nullopt));
  form_->add(kAreaId, productControl<std::string>(start ? start->areaId : std::nullopt));
  form_->add(kCategoryId, productControl<std::string>(start ? start->categoryId : std::nullopt));
  form_->add(kActive, productControl<bool>(start ? start->active : true));
  form_->add(kIngredients, productControl<RecipePairs>(RecipePairs{}));
  if (start) {
    for (const ProductIngredientFormModel& line : start->ingredients) appendLine(line.ingredient, line.quantity);
  } else {
    if (prefillCode && !prefillCode->empty()) control<std::string>(kCode)->setValue(*prefillCode);
    if (initialCategoryId) control<std::string>(kCategoryId)->setValue(*initialCategoryId);
  }
  recipeChanged(true);
  starting_ = false;
  // A stored product keeps its selling price: no suggestion replaces it.
  userEditedPriceSell_ = editing();
  // Made after recipeChanged has written the pairs, so a loaded recipe belongs to the clean
  // starting point.
  tracker_ = DirtyTracker::forForm(form_);

  changes_.add(control<double>(kPriceBuy)->changes().listen([this](const FormControlChange& change) {
    if (change == FormControlChange::value) recalculateSuggestedPrice();
  }));
  changes_.add(control<double>(kPriceSell)->changes().listen([this](const FormControlChange& change) {
    // Clearing the field does not count as typing a price, nor does a suggestion being written.
    // Once set, the flag stays and suggestions stop.
    if (change == FormControlChange::value && !applyingSuggestion_ && control<double>(kPriceSell)->value()) {
      userEditedPriceSell_ = true;
    }
  }));
  for (const auto& [name, item] : form_->controls()) {
    changes_.add(item->changes().listen([this](const FormControlChange&) { refresh(); }));
  }
  // The starting values went in before the listeners, so the first validity has to be computed
  // here.
  refresh();
}

ProductFormNotifier::~ProductFormNotifier() = default;

void ProductFormNotifier::appendLine(const IngredientViewModel& ingredient, std::optional<double> quantity) {
  auto line = productControl<double>(quantity, {Validators::required<double>()});
  // A new quantity updates the cost without bumping recipeVersion, so typing does not rebuild the
  // line rows. refresh follows any change, because this control is not part of form_.
  lineChanges_.push_back(line->changes().listen([this](const FormControlChange& change) {
    if (change == FormControlChange::value) recipeChanged(false);
    refresh();
  }));
  lines_.push_back(RecipeLine{.ingredient = ingredient, .quantity = std::move(line)});
}

void ProductFormNotifier::addIngredient(const IngredientViewModel& ingredient) {
  for (RecipeLine& line : lines_) {
    if (line.ingredient.id != ingredient.id) continue;
    // The control's listener carries this on to recipeChanged: 2 becomes 3, an empty quantity
    // becomes 1.
    line.quantity->setValue(line.quantity->value().value_or(0) + 1);
    return;
  }
  appendLine(ingredient, 0.0);
  // Appending a control fires no listener, so the pairs and the cost are updated here.
  recipeChanged(true);
}

void ProductFormNotifier::removeLine(std::size_t index) {
  if (index >= lines_.size()) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  // Both vectors must lose the same index, or later lines would be paired with the wrong
  // subscription.
  lineChanges_.erase(lineChanges_.begin() + static_cast<std::ptrdiff_t>(index));
  recipeChanged(true);
}

// The production cost: the sum of each ingredient's buying price times its
// quantity, unrounded. Without lines the buying price keeps its value.
void ProductFormNotifier::recipeChanged(bool linesChanged) {
  RecipePairs pairs;
  double cost = 0;
  for (const RecipeLine& line : lines_) {
    const double quantity = line.quantity->value().value_or(0);
    pairs.emplace_back(line.ingredient.id, quantity);
    // Two units at 1.50 and half a unit at 4.00 give 3.00 + 2.00 = 5.00; an empty quantity adds 0.
    cost += line.ingredient.unitaryPriceBuy * quantity;
  }
  ProductFormState next = state();
  next.hasIngredients = !lines_.empty();
  if (linesChanged) ++next.recipeVersion;
  // The state goes out before the controls are written: those writes lead to refresh, which copies
  // the current state and sets valid. Publishing next afterwards would put back the older valid
  // flag.
  setState(next);
  // The tracker is made from form_, which does not hold the line controls; this write is how a
  // line change reaches it.
  control<RecipePairs>(kIngredients)->setValue(pairs);
  // A stored product opens with its stored buying price; only a change of
  // its recipe recomputes it.
  if (!lines_.empty() && !starting_) control<double>(kPriceBuy)->setValue(cost);
}

void ProductFormNotifier::setPriceData(SuggestedPriceData data) {
  if (priceData_ == data) return;
  priceData_ = data;
  recalculateSuggestedPrice();
}

// Runs when the buying price changes or new price data arrives. An empty buying price counts as 0,
// and without a suggestion the selling price stays as it is.
void ProductFormNotifier::recalculateSuggestedPrice() {
  if (userEditedPriceSell_ || !priceData_) return;
  const std::optional<double> price = suggestedSellPrice(control<double>(kPriceBuy)->value().value_or(0), *priceData_);
  if (!price) return;
  // A suggestion alone is never an unsaved change.
  const bool wasDirty = tracker_ && tracker_->isDirty();
  // The flag covers just this write, so the selling price listener does not take the suggestion
  // for a typed price and block the next ones.
  applyingSuggestion_ = true;
  control<double>(kPriceSell)->setValue(*price);
  applyingSuggestion_ = false;
  // Reset only if the form was clean before; otherwise earlier edits would no longer count as
  // unsaved.
  if (tracker_ && !wasDirty) tracker_->reset();
}

void ProductFormNotifier::prefillImages(std::vector<PlatformImage> images) {
  auto pictures = control<Images>(kImages);
  // Pictures already in the control win over those arriving later.
  if (images.empty() || (pictures->value() && !pictures->value()->empty())) return;
  const bool wasDirty = tracker_->isDirty();
  pictures->setValue(std::move(images));
  if (!wasDirty) tracker_->reset();
}

ProductFormModel ProductFormNotifier::model() const {
  ProductFormModel model;
  products_lists::readFormControls(*form_, model);
  // The recipe comes from lines_, since the kIngredients pairs carry ids and quantities but not
  // the ingredients themselves.
  for (const RecipeLine& line : lines_) {
    model.ingredients.push_back(
        ProductIngredientFormModel{.ingredient = line.ingredient, .quantity = line.quantity->value().value_or(0)});
  }
  return model;
}

void ProductFormNotifier::refresh() {
  ProductFormState next = state();
  bool valid = form_->valid();
  // The quantity controls live outside form_, so form_->valid() does not cover them.
  for (const RecipeLine& line : lines_) valid = valid && line.quantity->valid();
  next.valid = valid;
  setState(next);
}

Task<bool> ProductFormNotifier::save() {
  if (state().saving) co_return false;
  if (!state().valid) {
    form_->markAllAsTouched();
    for (const RecipeLine& line : lines_) line.quantity->markAsTouched();
    co_return false;
  }
  // A local of the coroutine: it lasts across the awaits below and is destroyed on return and on
  // an exception alike.
  const SavingGuard saving(*this);

  const ProductFormModel values = model();
  ProductFormValues form;
  products_lists::copyFormFields(values, form);
  for (const ProductIngredientFormModel& line : values.ingredients) {
    form.ingredients.push_back(RecipeLineInput{.ingredientId = line.ingredient.id, .quantity = line.quantity});
  }
  if (param_) {
    auto update = firstResult(container_, updateProductProvider(UpdateProductArgs{.id = param_->id, .values = form}));
    co_await std::move(update);
  } else {
    auto create = firstResult(container_, createProductProvider(form));
    co_await std::move(create);
  }
  // Reached when the write did not throw; after a failure the tracker is left as it was.
  tracker_->reset();
  co_return true;
}

}  // namespace tarvex
