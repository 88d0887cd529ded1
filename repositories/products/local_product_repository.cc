// SPDX-License-Identifier: MIT
#include "repositories/products/local_product_repository.h"

#include <exception>

#include "core/utils/app_logger.h"
#include "core/l10n/app_exception.h"

namespace tarvex {
namespace {

// Every field of the product but its creation and update times.
ProductsCompanion valuesOf(const Product& product) {
  return {.id = product.id,
          .name = product.name,
          .code = product.code,
          .unitaryPriceBuy = product.unitaryPriceBuy,
          .unitaryPriceSell = product.unitaryPriceSell,
          .stock = product.stock,
          .stockMin = product.stockMin,
          .description = product.description,
          .images = product.images,
          .areaId = product.areaId,
          .taxId = product.taxId,
          .categoryId = product.categoryId,
          .active = product.active};
}

}  // namespace

Task<std::vector<Product>> LocalProductRepository::getAll() { return dao_->getAllProducts(); }

Task<std::optional<Product>> LocalProductRepository::getById(std::string id) {
  return dao_->getProductById(std::move(id));
}

Stream<std::vector<Product>> LocalProductRepository::watchAll() { return dao_->watchAllProducts(); }

Stream<std::vector<ProductWithRecipe>> LocalProductRepository::watchProducts() { return dao_->watchProducts(); }

Task<CommandResult> LocalProductRepository::create(Product product) {
  const std::string id = co_await dao_->createProduct(valuesOf(product));
  std::optional<Product> stored = co_await dao_->getProductById(id);
  if (stored) {
    std::exception_ptr handOverFailure;
    try {
      co_await interceptor_->syncProductCreate(*stored);
    } catch (...) {
      handOverFailure = std::current_exception();
    }
    if (handOverFailure) {
      try {
        co_await dao_->deleteProduct(id);
      } catch (...) {
        AppLogger::error("Product " + id + " could not be undone after its hand-over failed: " +
                         errorText(std::current_exception()));
      }
      std::rethrow_exception(handOverFailure);
    }
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalProductRepository::update(Product product) {
  ProductsCompanion values = valuesOf(product);
  values.updatedAt = std::optional<DateTime>(DateTime::now());
  co_await dao_->updateProduct(std::move(values));
  try {
    co_await interceptor_->syncProductUpdate(std::move(product));
  } catch (...) {
    AppLogger::error("Product update hand-over failed: " + errorText(std::current_exception()));
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalProductRepository::deleteById(std::string id) {
  co_await dao_->deleteProduct(id);
  co_await interceptor_->onOperation(Operation::make(OperationType::delete_, "product", id));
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

Task<bool> LocalProductRepository::reserveStock(std::string productId, std::int64_t quantity) {
  const bool reserved = co_await dao_->reserveStock(productId, quantity);
  if (reserved) co_await handOverStockChange(std::move(productId), -static_cast<double>(quantity));
  co_return reserved;
}

Task<void> LocalProductRepository::restoreStock(std::string productId, std::int64_t quantity) {
  co_await dao_->restoreStock(productId, quantity);
  co_await handOverStockChange(std::move(productId), static_cast<double>(quantity));
}

Task<void> LocalProductRepository::handOverStockChange(std::string productId, double delta) {
  co_await interceptor_->syncProductStockDelta(productId, delta);
  const std::vector<ProductIngredient> recipe = co_await dao_->getIngredientsForProduct(productId);
  for (const ProductIngredient& line : recipe) {
    co_await interceptor_->syncIngredientStockDelta(line.ingredientId, line.quantity * delta);
  }
}

}  // namespace tarvex
