// SPDX-License-Identifier: MIT
// The replica rules of the catalog: products, ingredients, recipe lines,
// product and expense categories, taxes, areas, currencies, exchange rates
// and payment methods. A product or ingredient change that carries a
// "stockDelta" is a stock increment, not a row.
#include <optional>
#include <string>
#include <vector>

#include "data/daos/areas_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/payment_methods_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/taxes_dao.h"
#include "data/session/database_session.h"
#include "data/tables/areas.h"
#include "data/tables/currencies.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/expense_categories.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/taxes.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"

namespace tarvex {
namespace {

using namespace replica_reading;

// A create or update whose data holds a non-null "stockDelta" adds it to the
// stock of the row named by "id" (else the change's entity id). Only a
// decrease is refused for leaving the stock negative: an increase always
// lands, or a terminal's stock below zero could never be brought back.
bool appliedAsStockDelta(DatabaseSession& session, const Operation& op, StockEntityType type) {
  if (op.type == OperationType::delete_ || !op.data || !holdsValue(*op.data, "stockDelta")) return false;
  const std::string id = optionalText(*op.data, "id").value_or(op.entityId);
  const double delta = numberOr(*op.data, "stockDelta", 0);
  if (!applyEntityStockDelta(session, type, id, delta)) {
    throw insufficientStockError(type, id);
  }
  session.noteWrites({std::string(stockTableName(type))});
  return true;
}

void upsertProduct(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  ProductsCompanion values = productValues(row, *id, serverRowReading(apply.now));
  // Rows the server (or a backup) already holds: a code clash is a conflict
  // of the apply, not a user's code refused.
  if (ProductsDao::getProductByIdOn(session, *id)) {
    ProductsDao::updateProductOn(session, std::move(values), CodeClash::keepSqliteError);
  } else {
    ProductsDao::insertProductOn(session, std::move(values), CodeClash::keepSqliteError);
  }
}

void applyProduct(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  if (appliedAsStockDelta(session, op, StockEntityType::product)) return;
  applyCommonChange(session, op, apply, deleteTableRow<productsTableInfo>, upsertProduct);
}

void upsertIngredient(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  IngredientsCompanion values = ingredientValues(row, *id, serverRowReading(apply.now));
  if (IngredientsDao::getByIdOn(session, *id)) {
    IngredientsDao::updateIngredientOn(session, std::move(values), CodeClash::keepSqliteError);
  } else {
    IngredientsDao::insertIngredientOn(session, std::move(values), CodeClash::keepSqliteError);
  }
}

void applyIngredient(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  if (appliedAsStockDelta(session, op, StockEntityType::ingredient)) return;
  applyCommonChange(session, op, apply, deleteTableRow<ingredientsTableInfo>, upsertIngredient);
}

// A recipe line has no id of its own: it is the product and ingredient pair.
void upsertProductIngredient(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> productId = optionalText(row, "productId");
  const std::optional<std::string> ingredientId = optionalText(row, "ingredientId");
  if (!productId || !ingredientId) return;
  const ProductIngredientsCompanion values{
      .productId = *productId, .ingredientId = *ingredientId, .quantity = numberOr(row, "quantity", 0)};
  insertCheckedOn(session, productIngredientsTableInfo(), values, InsertMode::updateOnConflict);
}

// The entity id of a delete is "<product id>|<ingredient id>"; any other
// shape names no line.
void deleteProductIngredient(DatabaseSession& session, const std::string& entityId) {
  const auto bar = entityId.find('|');
  if (bar == std::string::npos || entityId.find('|', bar + 1) != std::string::npos) return;
  ProductsDao::removeIngredientFromProductOn(session, entityId.substr(0, bar), entityId.substr(bar + 1));
}

void upsertProductCategory(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  insertCheckedOn(session, productCategoriesTableInfo(), productCategoryValues(row, *id, serverRowReading(apply.now)),
                  InsertMode::updateOnConflict);
}

void upsertExpenseCategory(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  insertCheckedOn(session, expenseCategoriesTableInfo(), expenseCategoryValues(row, *id, serverRowReading(apply.now)),
                  InsertMode::updateOnConflict);
}

void upsertTax(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, taxesTableInfo(), taxValues(row, *id, serverRowReading(apply.now)), "upsertTax");
}

void upsertArea(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, areasTableInfo(), areaValues(row, *id, serverRowReading(apply.now)), "upsertArea");
}

// Refused while kitchen orders name the area.
void deleteArea(DatabaseSession& session, const std::string& id) {
  AreasDao::deleteAreaOn(session, id);
  session.noteWrites({"areas", "user_areas", "products"});
}

void upsertCurrency(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, currenciesTableInfo(), currencyValues(row, *id, serverRowReading(apply.now)),
                           "upsertCurrency");
}

void upsertExchangeRate(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  insertCheckedOn(session, exchangeRatesTableInfo(), exchangeRateValues(row, *id, serverRowReading(apply.now)),
                  InsertMode::updateOnConflict);
}

void upsertPaymentMethod(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  PaymentMethodsDao::upsertPaymentMethodOn(session, paymentMethodValues(row, *id, serverRowReading(apply.now)));
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& catalogRules() {
  static const std::vector<ReplicaRule> rules = {
      {EntityType::product, applyProduct, upsertProduct},
      {EntityType::ingredient, applyIngredient, upsertIngredient},
      commonRule<deleteProductIngredient, upsertProductIngredient>(EntityType::productIngredient),
      commonRule<ProductCategoriesDao::deleteCategoryOn, upsertProductCategory>(EntityType::productCategory),
      // Expenses keep the category's name, so a delete changes nothing else.
      tableRowRule<expenseCategoriesTableInfo, upsertExpenseCategory>(EntityType::expenseCategory),
      tableRowRule<taxesTableInfo, upsertTax>(EntityType::tax),
      commonRule<deleteArea, upsertArea>(EntityType::area),
      tableRowRule<currenciesTableInfo, upsertCurrency>(EntityType::currency),
      tableRowRule<exchangeRatesTableInfo, upsertExchangeRate>(EntityType::exchangeRate),
      tableRowRule<paymentMethodsTableInfo, upsertPaymentMethod>(EntityType::paymentMethod),
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
