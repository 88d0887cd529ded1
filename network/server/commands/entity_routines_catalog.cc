// SPDX-License-Identifier: MIT
// The plain writes of the catalog: products, ingredients, recipe lines and
// product categories.
//
// A product or ingredient update is a whole-row write of what the sender
// gave (missing keys take their defaults), except two columns: the stock,
// which only deltas and movements change (a client's copy of it may be stale
// and would undo another terminal's sale), and the images, which stay as
// stored unless the update carries a list.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/steps/entity_stock.h"
#include "data/session/database_session.h"
#include "data/utils/base64.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/commands/stock_refusals.h"

namespace tarvex {

using namespace command_data;

std::optional<std::pair<std::string, std::string>> recipeLineKeyOf(const Operation& op) {
  std::optional<std::string> productId;
  std::optional<std::string> ingredientId;
  if (op.data) {
    productId = optionalText(*op.data, "productId");
    ingredientId = optionalText(*op.data, "ingredientId");
  }
  if (!productId || !ingredientId) {
    const std::size_t bar = op.entityId.find('|');
    if (bar != std::string::npos && op.entityId.find('|', bar + 1) == std::string::npos) {
      if (!productId) productId = op.entityId.substr(0, bar);
      if (!ingredientId) ingredientId = op.entityId.substr(bar + 1);
    }
  }
  if (!productId || !ingredientId) return std::nullopt;
  return std::pair{std::move(*productId), std::move(*ingredientId)};
}

namespace entity_routines {
namespace {

using namespace entity_data;

// A list of standard Base64 texts, one image each, in display order; none
// when missing or null.
std::optional<ImageList> parseImages(const Json& data) {
  const auto found = data.find("images");
  if (found == data.end() || found->is_null()) return std::nullopt;
  if (!found->is_array()) throw std::invalid_argument("\"images\" must be a list of texts");
  std::vector<Bytes> images;
  images.reserve(found->size());
  for (const Json& image : *found) {
    if (!image.is_string()) throw std::invalid_argument("\"images\" must be a list of texts");
    images.push_back(base64Decode(image.get<std::string>()));
  }
  return ImageList(std::move(images));
}

// On update the stored images stay unless a list (even an empty one) is sent.
ColumnValue<std::optional<ImageList>> imagesFromUpdate(const Json& data) {
  std::optional<ImageList> images = parseImages(data);
  if (!images) return ColumnValue<std::optional<ImageList>>::absent();
  return ColumnValue<std::optional<ImageList>>(std::move(images));
}

// The "stockDelta" of an update, when it carries one: then nothing else of
// the data is written.
std::optional<double> stockDeltaOf(const Json& data) { return optionalNumber(data, "stockDelta"); }

void applyStockDelta(DatabaseSession& session, StockEntityType type, const std::string& id, double delta) {
  const bool applied = applyEntityStockDelta(session, type, id, delta);
  session.noteWrites({std::string(stockTableName(type))});
  if (!applied) throw refusedStockDelta(type, id, delta);
}

// What the plain writes of a product and of an ingredient differ in.
template <class Companion>
struct StockedRowWrites {
  StockEntityType type;
  const TableInfo& (*table)();
  Companion (*valuesOf)(const Json& data, std::string id, const EntityReading& reading);
  void (*insert)(DatabaseSession& session, Companion values, CodeClash clash);
  bool (*update)(DatabaseSession& session, Companion values, CodeClash clash);
};

// The plain write of a product or an ingredient (see the top of the file);
// a delete takes the row's recipe lines with it.
template <class Companion>
void writeStockedRow(DatabaseSession& session, const Operation& op, DateTime now,
                     const StockedRowWrites<Companion>& writes) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, writes.table(), op.entityId);
    session.noteWrites({"product_ingredients"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  if (op.type == OperationType::create) {
    Companion values = writes.valuesOf(data, requiredText(data, "id"), commandReadingAt(session.stamps().now()));
    values.stock = numberOr(data, "stock", 0);
    values.images = parseImages(data);
    writes.insert(session, std::move(values), CodeClash::refuse);
    return;
  }
  if (const std::optional<double> delta = stockDeltaOf(data)) {
    return applyStockDelta(session, writes.type, op.entityId, *delta);
  }
  Companion values = writes.valuesOf(data, op.entityId, commandReadingAt(session.stamps().now()));
  values.images = imagesFromUpdate(data);
  values.updatedAt = std::optional<DateTime>(now);
  writes.update(session, std::move(values), CodeClash::refuse);
}

}  // namespace

void product(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime now) {
  writeStockedRow<ProductsCompanion>(session, op, now,
                                     {StockEntityType::product, productsTableInfo, productValues,
                                      ProductsDao::insertProductOn, ProductsDao::updateProductOn});
}

void ingredient(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime now) {
  writeStockedRow<IngredientsCompanion>(session, op, now,
                                        {StockEntityType::ingredient, ingredientsTableInfo, ingredientValues,
                                         IngredientsDao::insertIngredientOn, IngredientsDao::updateIngredientOn});
}

void productIngredient(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  if (op.type != OperationType::delete_ && !op.data) return;
  const std::optional<std::pair<std::string, std::string>> line = recipeLineKeyOf(op);
  if (!line) return;
  const TableInfo& table = productIngredientsTableInfo();
  session.noteWrites({"product_ingredients"});
  if (op.type == OperationType::delete_) {
    const sqlite::SqlValue key[] = {line->first, line->second};
    deleteRows(session, table, "product_id = ? AND ingredient_id = ?", key);
    return;
  }
  const ProductIngredientsCompanion values =
      ProductIngredientsCompanion::insert(line->first, line->second, numberOr(*op.data, "quantity", 0));
  const ColumnValues columns = values.toColumns();
  checkIntegrity(table, columns, /*inserting=*/true, [&] { return values.toString(); });
  insertRow(session, table, columns, InsertMode::updateOnConflict);
}

void productCategory(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { ProductCategoriesDao::deleteCategoryOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        ProductCategoriesCompanion values = productCategoryValues(data, id, commandReadingAt(session.stamps().now()));
        if (selectByIdOn<ProductCategory>(session, productCategoriesTableInfo(), id)) {
          values.createdAt = ColumnValue<DateTime>::absent();  // an edit keeps the stored creation time
        }
        upsertByIdOn(session, productCategoriesTableInfo(), values, "upsertCategory");
      });
}

}  // namespace entity_routines
}  // namespace tarvex
