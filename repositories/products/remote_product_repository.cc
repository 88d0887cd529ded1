// SPDX-License-Identifier: MIT
#include "repositories/products/remote_product_repository.h"

#include <map>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "repositories/images/image_row_json.h"

namespace tarvex {
namespace {

// Reaches products, recipes and stock through the server: reads are named queries whose JSON rows
// are decoded here, writes are commands. Recipe and stock actions all pass through sendCustom,
// which addresses a custom command to one product. How a failure comes back depends on the return
// type: methods with a CommandResult pass it on, those without a value go through orThrow, and a
// reservation turns it into false.
constexpr const char* kProductEntityType = "product";

// One codec serves both directions, so a row read from the server and a row sent to it follow the
// same JSON form.
RemoteRowCodec<Product> productCodec() {
  return {.fromJson = rowFromServerJson<Product>, .toJson = rowToServerJson<Product>, .registersImageHints = true};
}

// A row whose ingredients are absent or null gives a product with an empty recipe. Once the list
// is there, each line must have both ingredient and quantity: at() throws on a missing key, so a
// malformed line fails the decoding instead of being dropped.
ProductWithRecipe productWithRecipeOf(const Json& row) {
  ProductWithRecipe entry{.product = rowFromServerJson<Product>(row), .ingredients = {}};
  const auto ingredients = row.find("ingredients");
  if (ingredients == row.end() || ingredients->is_null()) return entry;
  for (const Json& line : *ingredients) {
    entry.ingredients.emplace_back(rowFromServerJson<Ingredient>(line.at("ingredient")),
                                   line.at("quantity").get<double>());
  }
  return entry;
}

Task<bool> stockNonNegative(Task<std::vector<Product>> pending) {
  const std::vector<Product> rows = co_await std::move(pending);
  co_return rows.empty() || rows.front().stock >= 0;
}

// Whatever keeps the command from succeeding is a refused reservation.
Task<bool> reserved(Task<CommandResult> pending, std::string productId) {
  // The await stands inside the try because a failed command may surface there as an exception and
  // not as a result.
  try {
    const CommandResult result = co_await std::move(pending);
    co_return result.success;
  } catch (const OperationCancelled&) {
    // Cancellation is caught first and passed on. The catch-all below would otherwise report it as
    // a refused reservation, and the caller would go on as if the stock were short.
    throw;
  } catch (...) {
    logBestEffortFailure("The reservation of " + productId + " failed", LogLevel::warning);
  }
  co_return false;
}

}  // namespace

RemoteProductRepository::RemoteProductRepository(RemoteRepositoryParts parts)
    : BaseRemoteRepository(std::move(parts), kProductEntityType, productCodec()) {}

// Keeps one entry per product id, at the place where the id first appears and with the content of
// its last row. Rows p1, p2, p1 give two entries: p1 from the third row, then p2.
std::vector<ProductWithRecipe> RemoteProductRepository::productsWithRecipes(const QueryRows& rows) {
  std::vector<ProductWithRecipe> entries;
  std::map<std::string, std::size_t> positions;
  for (const Json& row : rows) {
    ProductWithRecipe entry = productWithRecipeOf(row);
    // The id is copied into the map as its key, so the entry can be moved in either branch below.
    const auto [at, added] = positions.try_emplace(entry.product.id, entries.size());
    if (added) {
      entries.push_back(std::move(entry));
    } else {
      entries[at->second] = std::move(entry);
    }
  }
  return entries;
}

Stream<std::vector<ProductWithRecipe>> RemoteProductRepository::watchProducts() {
  return map(queries()->watchQuery("watchProducts:product"), &RemoteProductRepository::productsWithRecipes);
}

Task<std::vector<ProductIngredient>> RemoteProductRepository::getIngredientsForProduct(std::string productId) {
  return queryRemoteRows<ProductIngredient>(queries(), "getIngredientsForProduct:product",
                                            Json{{"productId", std::move(productId)}});
}

// The product id travels as the command's entity id, which is why the data of the single-line and
// stock actions does not repeat it.
Task<CommandResult> RemoteProductRepository::sendCustom(std::string action, std::string productId, Json data) {
  return send(Command::custom(std::move(action), kProductEntityType, std::move(data), std::move(productId)));
}

namespace {

// Puts the product and its recipe into one payload, so that a single command carries both. The
// recipe lines leave out their productId, since the product is named by the command itself. An
// empty recipe is sent as an empty array, not left out.
Json recipeCommandData(const Product& product, const std::vector<ProductIngredient>& recipe) {
  Json lines = Json::array();
  for (const ProductIngredient& line : recipe)
    lines.push_back(Json{{"ingredientId", line.ingredientId}, {"quantity", line.quantity}});
  return Json{{"product", rowToServerJson<Product>(product)}, {"recipe", std::move(lines)}};
}

}  // namespace

Task<CommandResult> RemoteProductRepository::createWithRecipe(Product product, std::vector<ProductIngredient> recipe) {
  // A copy, not a move out of product: the payload built in the same call still needs the product
  // with its id, and the order in which arguments are evaluated is not fixed.
  std::string id = product.id;
  return sendCustom("createWithRecipe", std::move(id), recipeCommandData(product, recipe));
}

Task<CommandResult> RemoteProductRepository::updateWithRecipe(Product product, std::vector<ProductIngredient> recipe) {
  std::string id = product.id;
  return sendCustom("updateWithRecipe", std::move(id), recipeCommandData(product, recipe));
}

Task<void> RemoteProductRepository::addIngredientToProduct(std::string productId, std::string ingredientId,
                                                           double quantity) {
  // The returned task has no value that could show a refused command, so the result goes through
  // orThrow.
  return orThrow(sendCustom("addIngredientToProduct", std::move(productId),
                            Json{{"ingredientId", std::move(ingredientId)}, {"quantity", quantity}}));
}

Task<void> RemoteProductRepository::updateIngredientQuantity(std::string productId, std::string ingredientId,
                                                             double quantity) {
  return orThrow(sendCustom("updateIngredientQuantity", std::move(productId),
                            Json{{"ingredientId", std::move(ingredientId)}, {"quantity", quantity}}));
}

Task<void> RemoteProductRepository::removeIngredientFromProduct(std::string productId, std::string ingredientId) {
  return orThrow(
      sendCustom("removeIngredientFromProduct", std::move(productId), Json{{"ingredientId", std::move(ingredientId)}}));
}

Task<bool> RemoteProductRepository::isStockNonNegative(std::string id) {
  return stockNonNegative(queryRows("isStockNonNegative:product", Json{{"id", std::move(id)}}));
}

Task<bool> RemoteProductRepository::reserveStock(std::string productId, std::int64_t quantity) {
  // productId is moved into the command, so a second copy is kept for the log message of a failed
  // reservation.
  std::string named = productId;
  return reserved(sendCustom("reserveStock", std::move(productId), Json{{"quantity", quantity}}), std::move(named));
}

// Unlike reserveStock, a failure here is not turned into a return value; it reaches the caller
// through orThrow.
Task<void> RemoteProductRepository::restoreStock(std::string productId, std::int64_t quantity) {
  return orThrow(sendCustom("restoreStock", std::move(productId), Json{{"quantity", quantity}}));
}

}  // namespace tarvex
