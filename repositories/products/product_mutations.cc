// SPDX-License-Identifier: MIT
#include "repositories/products/product_mutations.h"

#include <map>

#include "core/l10n/refusal.h"
#include "core/l10n/best_effort.h"
#include "core/values/value_type.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/sqlite/taken_code.h"
#include "repositories/lists/products_lists.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {
namespace {

// Each ingredient once, where it is first listed, with its last quantity:
// adding the same ingredient twice would fail on the recipe's key halfway.
std::vector<RecipeLineInput> distinctLines(const std::vector<RecipeLineInput>& lines) {
  std::vector<RecipeLineInput> distinct;
  std::map<std::string, std::size_t> indexById;
  for (const RecipeLineInput& line : lines) {
    // The map holds each ingredient's position in distinct; the size is taken before the push, so
    // it is the index the new line will get. For a:1, b:2, a:3 the positions are a=0 and b=1, the
    // second a finds position 0 and only changes its quantity, and the result is a:3, b:2.
    auto [it, added] = indexById.try_emplace(line.ingredientId, distinct.size());
    if (added) {
      distinct.push_back(line);
    } else {
      distinct[it->second].quantity = line.quantity;
    }
  }
  return distinct;
}

std::vector<ProductIngredient> recipeOf(const std::string& productId, const std::vector<RecipeLineInput>& lines) {
  std::vector<ProductIngredient> recipe;
  for (const RecipeLineInput& line : distinctLines(lines))
    recipe.push_back(ProductIngredient{.productId = productId, .ingredientId = line.ingredientId, .quantity = line.quantity});
  return recipe;
}

Task<void> createProduct(Ref ref, std::shared_ptr<const ProductFormValues> form) {
  // This reference stays valid across the awaits because the coroutine's own form parameter shares
  // ownership of the values.
  const ProductFormValues& values = *form;
  std::shared_ptr<ProductRepository> products = ref.read(productRepositoryProvider);
  const RowStamps& stamps = ref.read(databaseProvider)->stamps();
  // The id is made here and not left to the repository, since the recipe lines must name the
  // product before it is stored.
  const std::string id = stamps.newId();
  const DateTime now = stamps.now();
  Product product{.id = id, .createdAt = now, .updatedAt = now};
  products_lists::applyForm(values, product);
  // A new product without pictures stores none, not an empty list.
  if (product.images && product.images->empty()) product.images.reset();
  // The recipe is built from the separate id, so moving the product in the same call cannot
  // disturb it.
  const CommandResult result = co_await products->createWithRecipe(std::move(product), recipeOf(id, values.ingredients));
  // A repository can also report a failure in its result without throwing; this turns it into an
  // exception, so the mutation does not end as done.
  throwIfFailed(result);
}

Task<void> updateProduct(Ref ref, std::shared_ptr<const UpdateProductArgs> form,
                         std::function<void(const ProductViewModel&)> refreshProductInCart) {
  const UpdateProductArgs& args = *form;
  std::shared_ptr<ProductRepository> products = ref.read(productRepositoryProvider);
  std::optional<Product> stored = co_await products->getById(args.id);
  // Deleted on another terminal meanwhile: an error, not a save that wrote nothing.
  if (!stored) throw Refusal(RefusalKind::productDeleted);
  const ProductFormValues& values = args.values;
  // The stored row is the starting point, so columns the form does not set, such as the creation
  // time, keep their values.
  Product product = std::move(*stored);
  // Given pictures replace the stored ones; an empty list is kept as a list
  // (not none) so that a server, which keeps the pictures of an update
  // without a list, removes them too.
  products_lists::applyForm(values, product);
  product.updatedAt = ref.read(databaseProvider)->stamps().now();
  const CommandResult result = co_await products->updateWithRecipe(std::move(product), recipeOf(args.id, values.ingredients));
  throwIfFailed(result);

  // Read again after the write, so the cart is refreshed from the stored row and not from the
  // form. If the product has vanished by now, or no hook is set, the save still counts and only
  // the refresh is skipped.
  std::optional<Product> updated = co_await products->getById(args.id);
  if (updated && refreshProductInCart) {
    refreshProductInCart(ProductViewModel::fromProduct(*updated, std::nullopt, false));
  }
}

Task<void> deleteProduct(ProviderContainer* container, std::shared_ptr<const std::string> id,
                         std::function<void(const Refusal&)> notifyRefusal) {
  const std::string productId = *id;
  // Both reads happen before the first await, so the container is not touched again once the
  // coroutine has suspended.
  std::shared_ptr<ProductsDao> localProducts = container->read(productsDaoProvider);
  std::shared_ptr<ProductRepository> products = container->read(productRepositoryProvider);
  const std::optional<Refusal> reason = co_await localProducts->getProductInUseReason(productId);
  // The in-use check has to come before the delete, because the repository's deleteById does not
  // make it.
  if (reason) {
    // The hook may be empty. It is called before the throw, which ends the coroutine.
    if (notifyRefusal) notifyRefusal(*reason);
    throw *reason;
  }
  const CommandResult result = co_await products->deleteById(productId);
  throwIfFailed(result);
}

}  // namespace

std::size_t RecipeLineInput::hash() const noexcept {
  std::size_t seed = valueHash(ingredientId);
  hashCombine(seed, valueHash(quantity));
  return seed;
}

// Must agree with operator==, as these values are used as a provider family's key: equal forms
// have to give equal hashes. The recipe seeds the hash and the form columns are then mixed in.
std::size_t ProductFormValues::hash() const noexcept {
  std::size_t seed = valueHash(ingredients);
  // The comma fold runs from left to right, so the columns are combined in the order formFields
  // lists them.
  std::apply([&](const auto&... field) { (hashCombine(seed, valueHash(field)), ...); },
             products_lists::formFields(*this));
  return seed;
}

std::size_t UpdateProductArgs::hash() const noexcept {
  std::size_t seed = valueHash(id);
  hashCombine(seed, values.hash());
  return seed;
}

const Family<FutureProvider<MutationDone>, ProductFormValues> createProductProvider(
    [](Ref ref, ProductFormValues values) -> Task<MutationDone> {
      // The provider disposes itself when unused; this subscription lives in the coroutine frame
      // and holds it until the mutation has finished, even if nobody listens any more.
      Subscription hold = ref.keepAlive();
      InventoryMutationHooks hooks = ref.read(inventoryMutationHooksProvider);
      Task<void> work = createProduct(ref, std::make_shared<const ProductFormValues>(std::move(values)));
      co_return co_await detail::guardInventoryMutation(std::move(work), std::move(hooks));
    },
    {.autoDispose = true, .name = "createProductProvider"});

const Family<FutureProvider<MutationDone>, UpdateProductArgs> updateProductProvider(
    [](Ref ref, UpdateProductArgs args) -> Task<MutationDone> {
      // Needed here all the more: updateProduct still reads through ref after its first await.
      Subscription hold = ref.keepAlive();
      InventoryMutationHooks hooks = ref.read(inventoryMutationHooksProvider);
      // The refresh hook is copied out for the work before the whole set of hooks is moved into
      // the guard.
      Task<void> work =
          updateProduct(ref, std::make_shared<const UpdateProductArgs>(std::move(args)), hooks.refreshProductInCart);
      co_return co_await detail::guardInventoryMutation(std::move(work), std::move(hooks));
    },
    {.autoDispose = true, .name = "updateProductProvider"});

// Takes the container directly since no provider stands behind this mutation. The container must
// stay valid until deleteProduct has done its reads, and notifyRefusal is copied before the hooks
// are moved away.
Task<void> deleteProductItem(ProviderContainer& container, std::string productId) {
  InventoryMutationHooks hooks = container.read(inventoryMutationHooksProvider);
  Task<void> work = deleteProduct(&container, std::make_shared<const std::string>(std::move(productId)), hooks.notifyRefusal);
  co_await detail::guardInventoryMutation(std::move(work), std::move(hooks));
}

}  // namespace tarvex
