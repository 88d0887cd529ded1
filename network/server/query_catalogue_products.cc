// SPDX-License-Identifier: MIT
// Live queries of products, ingredients, recipes and product categories.
#include "core/utils/text_normalizer.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/session/database_session.h"
#include "network/server/database_operations.h"
#include "network/server/entity_serializers.h"
#include "network/server/query_catalogue.h"
#include "network/server/query_params.h"

namespace tarvex::query_catalogue {
namespace {

// Answers queries about products, ingredients, recipes and product categories with JSON arrays
// built from database rows. The table in productQueries ties one or two query names to a function
// and to the entity types whose changes concern it. Each function takes the session and the
// parameters, reads through SQL or a shared helper and serialises row by row. The product lists
// all go through productRows, and both stock queries through lookup.
Json productRows(const std::vector<Product>& products, bool activeOnly = false) {
  Json rows = Json::array();
  for (const Product& product : products)
    if (!activeOnly || product.active) rows.push_back(productToJson(product, false));
  return rows;
}

std::vector<Product> allProducts(DatabaseSession& session) {
  return rowsAs<Product>(session.select("SELECT * FROM products ORDER BY created_at DESC"));
}

// Finds one entity by the "id" parameter. A missing one gives the empty list and no error, so the
// receiver gets an array either way.
Json lookup(DatabaseSession& session, EntityType type, const Json& params) {
  Json rows = Json::array();
  if (auto row = database_operations::fetchEntityJson(session, type, query_params::text(params, "id"), false))
    rows.push_back(std::move(*row));
  return rows;
}

Json productsAll(DatabaseSession& session, const Json&) { return productRows(allProducts(session)); }

// Reads all products and leaves the inactive ones out afterwards: of three with the middle one
// inactive, the first and third remain, newest first.
Json activeProducts(DatabaseSession& session, const Json&) { return productRows(allProducts(session), true); }

Json productsByName(DatabaseSession& session, const Json& params) {
  // Both sides are lower-cased, the text here and the column in SQL. The text is bound as an
  // argument and never becomes part of the statement; the '\\' below reaches SQL as one backslash,
  // the pattern's escape character.
  const std::vector<sqlite::SqlValue> args{containsPattern(TextNormalizer::lowerCase(query_params::text(params, "query")))};
  return productRows(rowsAs<Product>(
      session.select("SELECT * FROM products WHERE lower(name) LIKE ? ESCAPE '\\' ORDER BY created_at DESC", args)));
}

// Sends the product itself as a list of one, not a yes or no.
Json productStock(DatabaseSession& session, const Json& params) { return lookup(session, EntityType::product, params); }

// The parameter is "productId" here, not the "id" that lookup reads. A product without recipe
// lines gives the empty list.
Json recipeLines(DatabaseSession& session, const Json& params) {
  Json rows = Json::array();
  for (const ProductIngredient& line : recipeOf(session, query_params::text(params, "productId")))
    rows.push_back(productIngredientToJson(line));
  return rows;
}

Json ingredientsAll(DatabaseSession& session, const Json&) {
  Json rows = Json::array();
  for (const Ingredient& row : rowsAs<Ingredient>(session.select("SELECT * FROM ingredients ORDER BY created_at DESC")))
    rows.push_back(ingredientToJson(row, false));
  return rows;
}

Json ingredientStock(DatabaseSession& session, const Json& params) {
  return lookup(session, EntityType::ingredient, params);
}

Json productCategoriesAll(DatabaseSession& session, const Json&) {
  Json rows = Json::array();
  // Sorted by name, unlike the other SELECTs here, which put the newest first.
  for (const ProductCategory& row :
       rowsAs<ProductCategory>(session.select("SELECT * FROM product_categories ORDER BY name ASC")))
    rows.push_back(expenseCategoryToJson(row));
  return rows;
}

}  // namespace

const std::vector<CatalogueQuery>& productQueries() {
  using enum EntityType;
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Names in one row are aliases. The two recipeLines rows differ in their dependencies:
  // only productIngredients.byProduct also lists ingredient.
  static const std::vector<CatalogueQuery> queries = {
      {{"products.all", "watchAll:product"}, productsAll, {product, area}},
      {{"products.byName", "filterByName:product"}, productsByName, {product}},
      {{"getActiveProducts:product"}, activeProducts, {product}},
      {{"watchActiveProducts:product"}, activeProducts, {product}},
      {{"isStockNonNegative:product"}, productStock, {product}},
      {{"getIngredientsForProduct:product"}, recipeLines, {product, productIngredient}},
      {{"productIngredients.byProduct"}, recipeLines, {productIngredient, product, ingredient}},
      {{"ingredients.all", "watchAll:ingredient"}, ingredientsAll, {ingredient}},
      {{"isStockNonNegative:ingredient"}, ingredientStock, {ingredient}},
      {{"productCategories.all", "watchAll:productCategory"}, productCategoriesAll, {productCategory}},
  };
  return queries;
}

}  // namespace tarvex::query_catalogue
