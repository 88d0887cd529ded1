// SPDX-License-Identifier: MIT
// Live queries of products, ingredients, recipes and product categories.
#include "data/daos/ingredients_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/products_dao.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"

namespace tarvex::query_catalogue {
namespace {

// Serves the named queries on products, ingredients, recipe lines and product categories.
// productQueries exposes a table of names, handlers and EntityType sets; a handler reads through a
// DAO on the caller's session and shapes the rows with the converters here. Product and ingredient
// converters are reused by plain lists, single lookups and recipe rows, so these forms stay alike.
Json productJson(const Product& product) { return product.toWire(false); }
Json ingredientJson(const Ingredient& ingredient) { return ingredient.toWire(false); }

Json productsAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(ProductsDao::getAllProductsOn(session), productJson);
}

// Reads every product the DAO returns and filters on the active flag here, so the cost follows the
// whole product list and not the number of active ones. The DAO's order is kept.
Json activeProducts(DatabaseSession& session, const Json&) {
  // Starting from an explicit array makes the answer [] when no product is active.
  Json rows = Json::array();
  for (const Product& product : ProductsDao::getAllProductsOn(session))
    if (product.active) rows.push_back(productJson(product));
  return rows;
}

Json productsByName(DatabaseSession& session, const Json& params) {
  return query_rows::listOf(ProductsDao::filterByNameOn(session, query_params::text(params, "query")), productJson);
}

// Sends the whole product row and compares nothing: the queries named isStockNonNegative get the
// record, and the judgement on its stock is left to the reader of the row.
Json productStock(DatabaseSession& session, const Json& params) {
  return query_rows::lookupOf(ProductsDao::getProductByIdOn(session, query_params::text(params, "id")), productJson);
}

Json productsWithRecipes(DatabaseSession& session, const Json&) {
  return query_rows::listOf(ProductsDao::watchProductsOn(session), [](const ProductWithRecipe& entry) {
    Json row = productJson(entry.product);
    // The reference points at the array inside row, so the loop below fills the row in place. A
    // product without ingredients keeps the empty array.
    Json& ingredients = row["ingredients"] = Json::array();
    // One object per recipe line: two ingredients with quantities 2 and 0.5 give two objects, each
    // pairing the full ingredient with its own quantity.
    for (const auto& [ingredient, quantity] : entry.ingredients)
      ingredients.push_back(Json{{"ingredient", ingredientJson(ingredient)}, {"quantity", quantity}});
    return row;
  });
}

Json recipeLines(DatabaseSession& session, const Json& params) {
  return query_rows::listOf(
      ProductsDao::getIngredientsForProductOn(session, query_params::text(params, "productId")),
      wireOf<ProductIngredient>);
}

Json ingredientsAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(IngredientsDao::getAllOn(session), ingredientJson);
}

Json ingredientStock(DatabaseSession& session, const Json& params) {
  return query_rows::lookupOf(IngredientsDao::getByIdOn(session, query_params::text(params, "id")), ingredientJson);
}

Json productCategoriesAll(DatabaseSession& session, const Json&) {
  return query_rows::listOf(ProductCategoriesDao::getAllCategoriesOn(session),
                            [](const ProductCategory& category) { return category.toWire(); });
}

}  // namespace

const std::vector<CatalogueQuery>& productQueries() {
  using enum EntityType;
  // recipeLines is listed twice on purpose of its sets: only the "productIngredients.byProduct"
  // entry also names ingredient. Keep such entries apart, and keep a handler's set in step with
  // what it reads.
  static const std::vector<CatalogueQuery> queries = {
      {{"products.all", "watchAll:product"}, productsAll, {product, area}},
      {{"products.byName", "filterByName:product"}, productsByName, {product}},
      {{"getActiveProducts:product"}, activeProducts, {product}},
      {{"watchActiveProducts:product"}, activeProducts, {product}},
      {{"isStockNonNegative:product"}, productStock, {product}},
      {{"watchProducts:product"}, productsWithRecipes, {product, ingredient, productIngredient}},
      {{"getIngredientsForProduct:product"}, recipeLines, {product, productIngredient}},
      {{"productIngredients.byProduct"}, recipeLines, {productIngredient, product, ingredient}},
      {{"ingredients.all", "watchAll:ingredient"}, ingredientsAll, {ingredient}},
      {{"isStockNonNegative:ingredient"}, ingredientStock, {ingredient}},
      {{"productCategories.all", "watchAll:productCategory"}, productCategoriesAll, {productCategory}},
  };
  return queries;
}

}  // namespace tarvex::query_catalogue
