// SPDX-License-Identifier: MIT
#include "repositories/ingredients/ingredient_mutations.h"

#include "core/l10n/refusal.h"
#include "core/values/value_type.h"
#include "data/daos/ingredients_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/sqlite/taken_code.h"
#include "data/utils/optional_code.h"
#include "repositories/ingredients/ingredient_repository_provider.h"

namespace tarvex {
namespace {

// Runs the ingredient editor's create, update and delete as provider families keyed by the form's
// values or the id. Each provider body keeps itself alive, reads the mutation hooks and awaits its
// worker coroutine through the shared guard. The workers take the repository of the current mode,
// build the row or check the rule, and turn a failed command result into an exception.
std::optional<ImageList> imagesOf(const std::optional<std::vector<PlatformImage>>& images) {
  if (!images || images->empty()) return std::nullopt;
  return imageListOf(*images);
}

// The form comes in a shared pointer that the coroutine frame owns, so the reference taken from it
// stays valid across the await. An empty picture list is stored as none here, unlike in an update.
Task<void> createIngredient(Ref ref, std::shared_ptr<const IngredientFormValues> form) {
  const IngredientFormValues& values = *form;
  std::shared_ptr<IngredientRepository> ingredients = ref.read(ingredientRepositoryProvider);
  const RowStamps& stamps = ref.read(databaseProvider)->stamps();
  // Read once and used for both times, so a new row starts with createdAt equal to updatedAt.
  const DateTime now = stamps.now();
  Ingredient ingredient{.id = stamps.newId(),
                        .name = values.name,
                        .code = normalizeOptionalCode(values.code),
                        .unitaryPriceBuy = values.unitaryPriceBuy,
                        .stock = values.stock,
                        .stockMin = values.stockMin,
                        .description = values.description,
                        .images = imagesOf(values.images),
                        .unit = values.unit,
                        .createdAt = now,
                        .updatedAt = now};
  const CommandResult result = co_await ingredients->create(std::move(ingredient));
  throwIfFailed(result);
}

// Loads the stored row, lays the form's fields over it and writes the whole row back. What the
// form does not carry, such as createdAt, therefore keeps its stored value.
Task<void> updateIngredient(Ref ref, std::shared_ptr<const UpdateIngredientArgs> form) {
  const UpdateIngredientArgs& args = *form;
  std::shared_ptr<IngredientRepository> ingredients = ref.read(ingredientRepositoryProvider);
  std::optional<Ingredient> stored = co_await ingredients->getById(args.id);
  // Deleted on another terminal meanwhile: an error, not a save that wrote nothing.
  if (!stored) throw Refusal(RefusalKind::ingredientDeleted);
  const IngredientFormValues& values = args.values;
  Ingredient ingredient = std::move(*stored);
  ingredient.code = normalizeOptionalCode(values.code);
  ingredient.description = values.description;
  ingredient.name = values.name;
  ingredient.unit = values.unit;
  ingredient.stock = values.stock;
  ingredient.stockMin = values.stockMin;
  ingredient.unitaryPriceBuy = values.unitaryPriceBuy;
  ingredient.updatedAt = ref.read(databaseProvider)->stamps().now();
  // Given pictures replace the stored ones; an empty list is kept as a list
  // (not none) so that a server, which keeps the pictures of an update
  // without a list, removes them too.
  if (values.images) ingredient.images = imageListOf(*values.images);
  const CommandResult result = co_await ingredients->update(std::move(ingredient));
  throwIfFailed(result);
}

// Asks the local database for an in-use reason first and reaches the repository only when there is
// none, because deleteById leaves that decision to its caller.
Task<void> deleteIngredient(Ref ref, std::shared_ptr<const std::string> ingredientId,
                            std::function<void(const Refusal&)> notifyRefusal) {
  const std::string id = *ingredientId;
  std::shared_ptr<IngredientsDao> localIngredients = ref.read(ingredientsDaoProvider);
  std::shared_ptr<IngredientRepository> ingredients = ref.read(ingredientRepositoryProvider);
  const std::optional<Refusal> reason = co_await localIngredients->getIngredientInUseReason(id);
  if (reason) {
    // The hook may be empty, and calling an empty std::function would throw std::bad_function_call
    // in place of the refusal.
    if (notifyRefusal) notifyRefusal(*reason);
    throw *reason;
  }
  const CommandResult result = co_await ingredients->deleteById(id);
  throwIfFailed(result);
}

}  // namespace

// Takes in every field that the defaulted equality compares, so equal forms hash alike. A field
// added to the struct belongs here too, or forms that differ only in it will collide.
std::size_t IngredientFormValues::hash() const noexcept {
  std::size_t seed = valueHash(code);
  for (std::size_t part : {valueHash(description), valueHash(images), valueHash(name), valueHash(stock),
                           valueHash(stockMin), valueHash(static_cast<int>(unit)), valueHash(unitaryPriceBuy)}) {
    hashCombine(seed, part);
  }
  return seed;
}

std::size_t UpdateIngredientArgs::hash() const noexcept {
  std::size_t seed = valueHash(id);
  hashCombine(seed, values.hash());
  return seed;
}

const Family<FutureProvider<MutationDone>, IngredientFormValues> createIngredientProvider(
    [](Ref ref, IngredientFormValues values) -> Task<MutationDone> {
      // The provider disposes itself when unused, so this hold keeps it in place if the editor
      // stops listening during the save. It sits in the coroutine frame, which lasts until the
      // awaited work below has ended.
      Subscription hold = ref.keepAlive();
      InventoryMutationHooks hooks = ref.read(inventoryMutationHooksProvider);
      // The values move into shared ownership, so the worker does not depend on this lambda's
      // parameter.
      Task<void> work = createIngredient(ref, std::make_shared<const IngredientFormValues>(std::move(values)));
      co_return co_await detail::guardInventoryMutation(std::move(work), std::move(hooks));
    },
    {.autoDispose = true, .name = "createIngredientProvider"});

const Family<FutureProvider<MutationDone>, UpdateIngredientArgs> updateIngredientProvider(
    [](Ref ref, UpdateIngredientArgs args) -> Task<MutationDone> {
      Subscription hold = ref.keepAlive();
      InventoryMutationHooks hooks = ref.read(inventoryMutationHooksProvider);
      Task<void> work = updateIngredient(ref, std::make_shared<const UpdateIngredientArgs>(std::move(args)));
      co_return co_await detail::guardInventoryMutation(std::move(work), std::move(hooks));
    },
    {.autoDispose = true, .name = "updateIngredientProvider"});

const Family<FutureProvider<MutationDone>, std::string> deleteIngredientProvider(
    [](Ref ref, std::string id) -> Task<MutationDone> {
      Subscription hold = ref.keepAlive();
      InventoryMutationHooks hooks = ref.read(inventoryMutationHooksProvider);
      // The refusal hook is copied into the worker here, which has to come before the next line
      // moves the hooks into the guard.
      Task<void> work = deleteIngredient(ref, std::make_shared<const std::string>(std::move(id)), hooks.notifyRefusal);
      co_return co_await detail::guardInventoryMutation(std::move(work), std::move(hooks));
    },
    {.autoDispose = true, .name = "deleteIngredientProvider"});

}  // namespace tarvex
