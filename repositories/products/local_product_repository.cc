// SPDX-License-Identifier: MIT
#include "repositories/products/local_product_repository.h"

#include <exception>

#include "core/l10n/best_effort.h"
#include "data/session/database_session.h"
#include "core/utils/app_logger.h"
#include "core/l10n/refusal.h"
#include "data/daos/steps/product_stock.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {
namespace {

// Runs product writes and stock changes on the device's database and passes what they stored to
// the interceptor. Each such write supplies two lambdas: the first works on the session and
// returns a result, the second turns that result into the StoredChanges to hand over. An empty
// StoredChanges means there is nothing to pass on, as when no row was found. Reads, watches and
// edits of a single recipe line go straight to the dao. Each writing coroutine copies interceptor_
// into a local, so its own frame keeps the interceptor alive while the write is pending.
StoredChanges storedProduct(const std::optional<Product>& stored, bool isUpdate) {
  return stored ? StoredChanges{stored_rows::of(*stored, isUpdate)} : StoredChanges{};
}

}  // namespace

// The product must arrive with its id: values.id.value() is read without a check, and the recipe
// is stored under that same id. Only create fills in a missing id.
Task<CommandResult> LocalProductRepository::createWithRecipe(Product product, std::vector<ProductIngredient> recipe) {
  const ProductsCompanion values = fieldsBesideTimes<ProductsCompanion>(product);
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<std::optional<Product>>(
      dao_->attachedDatabase(), {},
      [values, recipe](DatabaseSession& session) {
        ProductsDao::insertProductOn(session, values);
        ProductsDao::replaceRecipeOn(session, values.id.value(), recipe);
        // Read back in the same session, so the hand-over carries the row as the database now
        // holds it instead of the caller's copy.
        return ProductsDao::getProductByIdOn(session, values.id.value());
      },
      [](const std::optional<Product>& stored) { return storedProduct(stored, false); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalProductRepository::updateWithRecipe(Product product, std::vector<ProductIngredient> recipe) {
  ProductsCompanion values = fieldsBesideTimes<ProductsCompanion>(product);
  // Overrides whatever updatedAt the caller's product carried; the time of an update comes from
  // the database's own stamps.
  values.updatedAt = std::optional<DateTime>(dao_->attachedDatabase().stamps().now());
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<std::optional<Product>>(
      dao_->attachedDatabase(), {},
      [values, recipe](DatabaseSession& session) -> std::optional<Product> {
        // Asked inside the writing session, before anything is changed. For a missing product the
        // lambda ends here with nullopt, so neither the product nor its recipe is written,
        // storedProduct yields an empty hand-over, and the caller gets the refusal once the await
        // is over.
        if (!ProductsDao::getProductByIdOn(session, values.id.value())) return std::nullopt;
        ProductsDao::updateProductOn(session, values);
        ProductsDao::replaceRecipeOn(session, values.id.value(), recipe);
        return ProductsDao::getProductByIdOn(session, values.id.value());
      },
      [](const std::optional<Product>& stored) { return storedProduct(stored, true); });
  const std::optional<Product> stored = co_await std::move(writing);
  // Deleted on another terminal meanwhile: an error, not a save that wrote nothing.
  if (!stored) throw Refusal(RefusalKind::productDeleted);
  co_return CommandResult::localSuccess();
}

Task<std::vector<Product>> LocalProductRepository::getAll() { return dao_->getAllProducts(); }

Task<std::optional<Product>> LocalProductRepository::getById(std::string id) {
  return dao_->getProductById(std::move(id));
}

Stream<std::vector<Product>> LocalProductRepository::watchAll() { return dao_->watchAllProducts(); }

Stream<std::vector<ProductWithRecipe>> LocalProductRepository::watchProducts() { return dao_->watchProducts(); }
Stream<ProductChanges> LocalProductRepository::watchProductChanges() { return dao_->watchProductChanges(); }

Task<CommandResult> LocalProductRepository::create(Product product) {
  ProductsCompanion values = fieldsBesideTimes<ProductsCompanion>(product);
  // A given id is kept. A missing one is settled before the write starts, because the insert and
  // the read back in the lambda both need the same value.
  if (!values.id.present()) values.id = dao_->attachedDatabase().stamps().newId();
  const std::string id = values.id.value();
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<std::optional<Product>>(
      dao_->attachedDatabase(), {},
      [values = std::move(values)](DatabaseSession& session) {
        ProductsDao::insertProductOn(session, values);
        return ProductsDao::getProductByIdOn(session, values.id.value());
      },
      [](const std::optional<Product>& stored) { return storedProduct(stored, false); });
  // A failed hand-over went with the write: nothing to take back.
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalProductRepository::update(Product product) {
  ProductsCompanion values = fieldsBesideTimes<ProductsCompanion>(product);
  // As in updateWithRecipe, the caller's updatedAt does not count.
  values.updatedAt = std::optional<DateTime>(dao_->attachedDatabase().stamps().now());
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) { return ProductsDao::updateProductOn(session, values); },
      [product](const bool&) { return StoredChanges{stored_rows::of(product, true)}; }, "Product update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

// Deletes without asking whether the product is in use. The change handed over is built from the
// id alone, so it does not need the row that has just been removed.
Task<CommandResult> LocalProductRepository::deleteById(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, dao_->attachedDatabase(),
      [id](DatabaseSession& session) { return deleteByIdOn(session, productsTableInfo(), id); },
      [id](const int&) { return StoredChanges{stored_rows::unauditedDelete("product", id)}; },
      "Product delete");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<std::vector<ProductIngredient>> LocalProductRepository::getIngredientsForProduct(std::string productId) {
  return dao_->getIngredientsForProduct(std::move(productId));
}

Task<void> LocalProductRepository::addIngredientToProduct(std::string productId, std::string ingredientId,
                                                          double quantity) {
  co_await dao_->addIngredientToProduct(std::move(productId), std::move(ingredientId), quantity);
}

Task<void> LocalProductRepository::updateIngredientQuantity(std::string productId, std::string ingredientId,
                                                            double quantity) {
  co_await dao_->updateIngredientQuantity(std::move(productId), std::move(ingredientId), quantity);
}

Task<void> LocalProductRepository::removeIngredientFromProduct(std::string productId, std::string ingredientId) {
  co_await dao_->removeIngredientFromProduct(std::move(productId), std::move(ingredientId));
}

Task<bool> LocalProductRepository::isStockNonNegative(std::string id) {
  return dao_->isStockNonNegative(std::move(id));
}

// The optional recipe tells two outcomes apart: nullopt is a refused reservation, while an empty
// vector is a successful one for a product without ingredients. A test for emptiness instead of
// has_value would report such a product as not reserved.
Task<bool> LocalProductRepository::reserveStock(std::string productId, std::int64_t quantity) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<std::vector<ProductIngredient>>>(
      interceptor, dao_->attachedDatabase(),
      [productId, quantity](DatabaseSession& session) -> std::optional<std::vector<ProductIngredient>> {
        // A refusal ends the work before the recipe is read. After a success the recipe comes from
        // the same session, so the ingredient changes handed over rest on the recipe as it stood
        // when the stock was taken.
        if (!reserveProductStock(session, productId, quantity)) return std::nullopt;
        return ProductsDao::getIngredientsForProductOn(session, productId);
      },
      [productId, quantity](const std::optional<std::vector<ProductIngredient>>& recipe) {
        // What is handed over is a signed change, not the new stock level: reserving 3 units
        // passes -3.0 with the recipe, and a refused reservation passes nothing.
        return recipe ? stored_rows::stockChange(productId, -static_cast<double>(quantity), *recipe) : StoredChanges{};
      },
      "Stock reservation", {"products", "ingredients"});
  const std::optional<std::vector<ProductIngredient>> reserved = co_await std::move(writing);
  co_return reserved.has_value();
}

// The counterpart of reserveStock, with the opposite sign: restoring 3 units hands over 3.0. There
// is no refusal to report, so the recipe is returned plainly and the hand-over is always built.
// The quantity is expected as a positive number of units, as in reserveStock.
Task<void> LocalProductRepository::restoreStock(std::string productId, std::int64_t quantity) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::vector<ProductIngredient>>(
      interceptor, dao_->attachedDatabase(),
      [productId, quantity](DatabaseSession& session) {
        restoreProductStock(session, productId, quantity);
        return ProductsDao::getIngredientsForProductOn(session, productId);
      },
      [productId, quantity](const std::vector<ProductIngredient>& recipe) {
        return stored_rows::stockChange(productId, static_cast<double>(quantity), recipe);
      },
      "Stock restore", {"products", "ingredients"});
  co_await std::move(writing);
}

}  // namespace tarvex
